# vorlik_add_test(<name> SOURCES <files...> [LIBS <libs...>] [GL] [TIMEOUT <s>])
#   One GoogleTest executable for one area, run by ctest as the test <name>.
#   GL: the test draws on the shared offscreen context (links the GL fixture).
find_package(GTest REQUIRED)

function(vorlik_add_test name)
  cmake_parse_arguments(ARG "GL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorlik_test_support vorlik::console GTest::gtest
                        ${ARG_LIBS})
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE vorlik_test_gl)
  endif()
  vorlik_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
