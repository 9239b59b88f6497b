# vorlik_backend(<name> SOURCES <files> LIBS <the toolkit's targets> PC_REQUIRES <pkg-config names>
#                [FIND <CMake code>])
#
# One backend: the library vorlik_<name> (alias vorlik::<name>, exported as
# vorlik::<name>) from its folder's <Name>Backend.cpp, its public header under
# the folder's include/, installed in the package's export set with
# vorlik-<name>.pc beside vorlik.pc. The toolkit is part of its link
# interface: a program that links vorlik::<name> alone gets the toolkit too,
# from the build tree as from an installed package, whose config runs the
# FIND code (the lookup that made the LIBS targets) before it defines the
# package's targets.
function(vorlik_backend name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FIND" "SOURCES;LIBS;PC_REQUIRES")
  set(target vorlik_${name})
  add_library(${target} ${VORLIK_LIBRARY_TYPE} ${arg_SOURCES})
  add_library(vorlik::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${name}
    OUTPUT_NAME vorlik_${name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC vorlik::console)
  target_link_libraries(${target} PUBLIC ${arg_LIBS})
  if(arg_FIND)
    set_property(GLOBAL APPEND_STRING PROPERTY VORLIK_BACKEND_FIND
                 "# vorlik::${name}'s toolkit\n${arg_FIND}\n")
  endif()
  vorlik_warnings(${target})
  vorlik_library_rpath(${target})
  if(VORLIK_INSTALL)
    install(TARGETS ${target} EXPORT vorlikTargets
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/vorlik
      DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    string(REPLACE ";" " " requires "${arg_PC_REQUIRES}")
    set_property(GLOBAL APPEND PROPERTY VORLIK_BACKEND_PC "${name}=${requires}")
  endif()
endfunction()
