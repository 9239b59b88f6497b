# Which tests the Windows build runs (included by VorlikTesting on WIN32 only).
#
# Every test added through vorlik_add_test is built and run, under Wine when
# cross-building, except:
#   - tests whose sources use what Windows does not have: fork, wait, POSIX
#     resource limits and permissions, EGL, X11 or GLX, Xvfb or xdotool (the
#     WGL fixture stands in for EGL, so GL tests run);
#   - tests that link a Linux-only library: FreeType, fontconfig, X11 (their
#     find modules in cmake/windows/ give marked stand-in targets);
#   - the tests named in VORLIK_WINDOWS_SKIP_TESTS.
# A left-out test's target still exists, excluded from the default build, so
# the CMake code that follows vorlik_add_test in its folder configures as is.
# Single cases can be left out with VORLIK_WINDOWS_SKIP_CASES_<test>, a list of
# GoogleTest patterns (Suite.Case, wildcards allowed). <sys/wait.h> is there
# for tests that read std::system's status; waitpid is not.
# Each skip is reported at configure time and listed in
# <build>/windows-skipped-tests.txt. The tests that run carry the label
# "windows"; `ctest -L windows` runs exactly those.

list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

set(VORLIK_WINDOWS_SKIP_TESTS "" CACHE STRING "Tests not built for Windows")

# The round trips start their helpers through the shell with a single-quoted path,
# which cmd.exe does not read; the Windows demo test restarts a real program.
set(VORLIK_WINDOWS_SKIP_CASES_persistence_test "RoundTrip.*")
set(VORLIK_WINDOWS_SKIP_CASES_editing_test "HistoryAcrossRuns.*;Utf8AcrossRuns.*")

# One alternative per line: a header, a call or a program of POSIX or X11.
set(_vorlik_posix_only
  "#include[ ]*<(sys/resource|sys/mman|sys/socket|sys/select|sys/ioctl|poll|dlfcn|termios|pwd|spawn)\\.h>"
  "#include[ ]*<(EGL/[a-z]+|X11/[A-Za-z]+|GL/glx)\\.h>"
  "[^a-zA-Z_:.](fork|vfork|waitpid|getuid|geteuid|setrlimit|getrlimit|mkfifo|symlink|fchmod|posix_spawnp?)[ ]*\\("
  "xdotool|Xvfb")
list(JOIN _vorlik_posix_only "|" VORLIK_WINDOWS_POSIX_ONLY)

set(VORLIK_WINDOWS_SKIPPED_FILE ${CMAKE_BINARY_DIR}/windows-skipped-tests.txt)
file(WRITE ${VORLIK_WINDOWS_SKIPPED_FILE} "")

function(_vorlik_windows_skip name reason)
  message(STATUS "Windows: not building ${name}: ${reason}")
  file(APPEND ${VORLIK_WINDOWS_SKIPPED_FILE} "${name}: ${reason}\n")
endfunction()

# Sets <out> to TRUE when the test is not for Windows.
function(vorlik_windows_test_skipped name out)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(${out} TRUE PARENT_SCOPE)
  if(name IN_LIST VORLIK_WINDOWS_SKIP_TESTS)
    _vorlik_windows_skip(${name} "listed in VORLIK_WINDOWS_SKIP_TESTS")
    return()
  endif()
  foreach(lib ${ARG_LIBS})
    if(TARGET ${lib})
      get_target_property(linuxOnly ${lib} VORLIK_LINUX_ONLY)
      if(linuxOnly)
        _vorlik_windows_skip(${name} "links ${lib}")
        return()
      endif()
    endif()
  endforeach()
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      continue()
    endif()
    file(READ ${path} text)
    if(text MATCHES "${VORLIK_WINDOWS_POSIX_ONLY}")
      string(STRIP "${CMAKE_MATCH_0}" what)
      get_filename_component(file ${path} NAME)
      _vorlik_windows_skip(${name} "${file} uses ${what}")
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(vorlik_windows_test_added name)
  set_tests_properties(${name} PROPERTIES LABELS windows)
  if(VORLIK_WINDOWS_SKIP_CASES_${name})
    list(JOIN VORLIK_WINDOWS_SKIP_CASES_${name} ":" cases)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${cases}")
    file(APPEND ${VORLIK_WINDOWS_SKIPPED_FILE} "${name} (cases): ${cases}\n")
  endif()
endfunction()
