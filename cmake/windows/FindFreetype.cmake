# The Windows build has no FreeType: GDI stands in for it (see VorlikLinuxOnly).
include(${CMAKE_CURRENT_LIST_DIR}/VorlikLinuxOnly.cmake)
vorlik_linux_only_targets(Freetype::Freetype)
set(Freetype_FOUND TRUE)
set(FREETYPE_FOUND TRUE)
set(FREETYPE_LIBRARIES Freetype::Freetype)
