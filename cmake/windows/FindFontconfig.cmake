# The Windows build has no fontconfig: GDI finds fonts (see VorlikLinuxOnly).
include(${CMAKE_CURRENT_LIST_DIR}/VorlikLinuxOnly.cmake)
vorlik_linux_only_targets(Fontconfig::Fontconfig)
set(Fontconfig_FOUND TRUE)
set(Fontconfig_LIBRARIES Fontconfig::Fontconfig)
