# vorlik_add_test(<name> SOURCES <files...> [LIBS <libs...>] [GL | NOGL] [TIMEOUT <s>]
#                 [PARTS <part>=<gtest filter>...])
#   One GoogleTest executable for one area, run by ctest as the test <name>;
#   with PARTS, as the tests <name>_<part> instead, each running the cases its
#   filter names (side by side, each with the whole timeout).
#   GL: the test draws on the shared offscreen context (links the GL fixture).
#   NOGL: the test makes no GL call at all (vorlik_test_no_gl).
#
# vorlik_test_no_gl(<target>)
#   Links into the program a trap for every GL, EGL and GLX entry point the
#   library calls (cmake/GLTraps.cmake, vorlik_test_gl_traps): a GL call names
#   itself and aborts, so a program that runs through needs no GL context.
#   Where the library's symbol table cannot be read, it links nothing.
find_package(GTest REQUIRED)

if(NOT WIN32 AND NOT EMSCRIPTEN AND CMAKE_NM)
  set(VORLIK_TEST_GL_TRAPS ON)
else()
  set(VORLIK_TEST_GL_TRAPS OFF)
endif()

function(vorlik_test_no_gl target)
  if(VORLIK_TEST_GL_TRAPS)
    target_link_libraries(${target} PRIVATE vorlik_test_gl_traps)
  endif()
endfunction()

if(WIN32)
  include(VorlikTestingWindows)
endif()

function(vorlik_add_test name)
  cmake_parse_arguments(ARG "GL;NOGL" "TIMEOUT" "SOURCES;LIBS;PARTS" ${ARGN})
  if(ARG_GL AND ARG_NOGL)
    message(FATAL_ERROR "vorlik_add_test(${name}): GL and NOGL exclude each other")
  endif()
  if(WIN32)
    vorlik_windows_test_skipped(${name} skipped SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
    if(skipped)
      add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
      return()
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorlik_test_support vorlik::console GTest::gtest
                        ${ARG_LIBS})
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE vorlik_test_gl)
  elseif(ARG_NOGL)
    vorlik_test_no_gl(${name})
  endif()
  vorlik_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(ARG_PARTS AND NOT WIN32)
    foreach(part ${ARG_PARTS})
      string(REGEX REPLACE "=.*" "" part_name "${part}")
      string(REGEX REPLACE "^[^=]*=" "" part_filter "${part}")
      add_test(NAME ${name}_${part_name} COMMAND ${name} --gtest_filter=${part_filter})
      set_tests_properties(${name}_${part_name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endforeach()
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(WIN32)
    vorlik_windows_test_added(${name})
  endif()
endfunction()
