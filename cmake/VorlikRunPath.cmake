# Installed programs find the package's shared libraries from where they lie:
# the run path of a program is $ORIGIN and the way from the program folder to
# the library folder, that of a library $ORIGIN itself (its backends and the
# core lie beside it). A project that sets CMAKE_INSTALL_RPATH keeps its own,
# and a project that takes vorlik as a subproject gets none from here.
if(VORLIK_TOP_LEVEL AND NOT DEFINED CMAKE_INSTALL_RPATH AND NOT WIN32 AND NOT EMSCRIPTEN)
  if(APPLE)
    set(vorlik_origin "@loader_path")
  else()
    set(vorlik_origin "$ORIGIN")
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(CMAKE_INSTALL_RPATH "${CMAKE_INSTALL_FULL_LIBDIR}")
  else()
    file(RELATIVE_PATH vorlik_bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}"
         "/prefix/${CMAKE_INSTALL_LIBDIR}")
    set(CMAKE_INSTALL_RPATH "${vorlik_origin}/${vorlik_bin_to_lib}")
  endif()
  set(VORLIK_LIBRARY_RPATH "${vorlik_origin}")
endif()

# vorlik_library_rpath(<target>): a library's run path, as above.
function(vorlik_library_rpath target)
  if(DEFINED VORLIK_LIBRARY_RPATH)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${VORLIK_LIBRARY_RPATH}")
  endif()
endfunction()
