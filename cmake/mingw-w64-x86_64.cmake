# Cross-building for 64-bit Windows with Debian's mingw-w64 (x86_64-w64-mingw32).
#
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DVORLIK_WINDOWS_DEPS=<prefix with freeglut and GoogleTest built for Windows>
#
# The posix thread flavour of the compilers gives the full C++ thread library;
# everything is linked statically, so the programs need no DLL beside them.
# With wine installed, ctest runs the test programs through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORLIK_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${VORLIK_MINGW_TRIPLE}-gcc-posix ${VORLIK_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VORLIK_MINGW_TRIPLE}-g++-posix ${VORLIK_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VORLIK_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come only from the mingw sysroot and the
# dependency prefix; programs run during the build are the host's.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLIK_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${VORLIK_MINGW_TRIPLE} ${VORLIK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VORLIK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(VORLIK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLIK_WINE})
  endif()
endif()
