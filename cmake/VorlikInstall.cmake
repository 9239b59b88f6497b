# Installs the headers, the two libraries, a CMake package with a version
# file, vorlik.pc and vorlik-core.pc. Consumers: find_package(vorlik CONFIG
# REQUIRED), then target_link_libraries(app PRIVATE vorlik::console), or
# vorlik::core for a console with no window.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VORLIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vorlik)

install(TARGETS vorlik_core vorlik_console EXPORT vorlikTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/source/console/include/vorlik
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT vorlikTargets NAMESPACE vorlik:: DESTINATION ${VORLIK_CMAKE_DIR})
# The build tree as a package too, for consumers that point at a build directory.
export(EXPORT vorlikTargets NAMESPACE vorlik::
  FILE ${PROJECT_BINARY_DIR}/vorlikTargets.cmake)

# The Vulkan renderer, where it was built: a file of its own, which the
# package's config reads when it is there (and then finds Vulkan).
if(TARGET vorlik_vulkan)
  install(TARGETS vorlik_vulkan EXPORT vorlikVulkanTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT vorlikVulkanTargets NAMESPACE vorlik:: DESTINATION ${VORLIK_CMAKE_DIR})
  export(EXPORT vorlikVulkanTargets NAMESPACE vorlik::
    FILE ${PROJECT_BINARY_DIR}/vorlikVulkanTargets.cmake)
endif()

# The Direct3D 11 renderer, in the Windows build, the same way.
if(TARGET vorlik_d3d11)
  install(TARGETS vorlik_d3d11 EXPORT vorlikD3D11Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT vorlikD3D11Targets NAMESPACE vorlik:: DESTINATION ${VORLIK_CMAKE_DIR})
  export(EXPORT vorlikD3D11Targets NAMESPACE vorlik::
    FILE ${PROJECT_BINARY_DIR}/vorlikD3D11Targets.cmake)
endif()

# The backends' toolkits, looked up as the build looked them up (quietly: a
# program that links no backend needs none of them).
get_property(VORLIK_BACKEND_FINDS GLOBAL PROPERTY VORLIK_BACKEND_FIND)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vorlikConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vorlikConfig.cmake INSTALL_DESTINATION ${VORLIK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vorlikConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vorlikConfig.cmake
  ${PROJECT_BINARY_DIR}/vorlikConfigVersion.cmake DESTINATION ${VORLIK_CMAKE_DIR})

# What each library links: the core only the system's threads, the console
# library GL and the glyph source.
if(WIN32)
  set(vorlik_pc_requires "")
  set(vorlik_pc_libs "-lopengl32 -lgdi32 -luser32")
  set(vorlik_core_pc_libs "")
else()
  set(vorlik_pc_requires "gl freetype2 fontconfig")
  set(vorlik_pc_libs "")
  set(vorlik_core_pc_libs "-pthread")
endif()
# The display registers itself from a file a program names nothing of
# (display/FrameDisplay.cpp): the linker is asked to keep it.
set(VORLIK_PC_KEEP_DISPLAY "-Wl,-u,vorlik_console_display")
# A static library carries none of its dependencies, so plain
# `pkg-config --libs vorlik` must name them; a shared one links them itself.
# (--static is for programs linked fully static, and would also ask for the
# static builds of FreeType and the C++ runtime.)
get_target_property(vorlik_console_type vorlik_console TYPE)
if(vorlik_console_type STREQUAL "STATIC_LIBRARY")
  set(VORLIK_PC_REQUIRES_PUBLIC "${vorlik_pc_requires}")
  set(VORLIK_PC_LIBS_PUBLIC "${vorlik_pc_libs}")
  set(VORLIK_PC_REQUIRES_PRIVATE "")
  set(VORLIK_PC_LIBS_PRIVATE "")
  set(VORLIK_CORE_PC_LIBS_PUBLIC "${vorlik_core_pc_libs}")
  set(VORLIK_CORE_PC_LIBS_PRIVATE "")
else()
  set(VORLIK_PC_REQUIRES_PUBLIC "")
  set(VORLIK_PC_LIBS_PUBLIC "")
  set(VORLIK_PC_REQUIRES_PRIVATE "${vorlik_pc_requires}")
  set(VORLIK_PC_LIBS_PRIVATE "${vorlik_pc_libs}")
  set(VORLIK_CORE_PC_LIBS_PUBLIC "")
  set(VORLIK_CORE_PC_LIBS_PRIVATE "${vorlik_core_pc_libs}")
endif()
# vorlik.pc finds its prefix from where it lies, so an installation made with
# `cmake --install --prefix` or moved elsewhere still gives the right paths.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VORLIK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH VORLIK_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" VORLIK_PC_UP "${VORLIK_PC_UP}")
  set(VORLIK_PC_PREFIX "\${pcfiledir}/${VORLIK_PC_UP}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vorlik.pc.in ${PROJECT_BINARY_DIR}/vorlik.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/vorlik-core.pc.in ${PROJECT_BINARY_DIR}/vorlik-core.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vorlik.pc ${PROJECT_BINARY_DIR}/vorlik-core.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# One vorlik-<name>.pc for each backend built (cmake/VorlikBackend.cmake).
get_property(vorlik_backend_pcs GLOBAL PROPERTY VORLIK_BACKEND_PC)
foreach(entry ${vorlik_backend_pcs})
  string(REGEX REPLACE "=.*" "" VORLIK_BACKEND "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" VORLIK_BACKEND_REQUIRES "${entry}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vorlik-backend.pc.in
    ${PROJECT_BINARY_DIR}/vorlik-${VORLIK_BACKEND}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vorlik-${VORLIK_BACKEND}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
