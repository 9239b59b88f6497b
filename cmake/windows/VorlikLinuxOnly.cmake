# vorlik_linux_only_targets(<targets...>): stands in for a Linux library in the
# Windows build of the tests. The targets exist, so the tests' CMake code
# configures unchanged, and carry VORLIK_LINUX_ONLY, so vorlik_add_test leaves
# out every test that links one.
macro(vorlik_linux_only_targets)
  foreach(_vorlik_target ${ARGN})
    if(NOT TARGET ${_vorlik_target})
      add_library(${_vorlik_target} INTERFACE IMPORTED)
      set_property(TARGET ${_vorlik_target} PROPERTY VORLIK_LINUX_ONLY TRUE)
    endif()
  endforeach()
endmacro()
