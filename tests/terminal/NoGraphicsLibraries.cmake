# Fails when PROGRAM loads a graphics library, directly or through the
# libraries it loads: GL, GLX, EGL, X11, FreeType or fontconfig.
#   cmake -DPROGRAM=<program> -P NoGraphicsLibraries.cmake
find_program(LDD ldd REQUIRED)
execute_process(COMMAND ${LDD} ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${rc}):\n${out}\n${err}")
endif()
string(REGEX MATCHALL "lib(GL|GLX|EGL|OpenGL|X11|freetype|fontconfig)[^ \t\n]*" found "${out}")
if(found)
  message(FATAL_ERROR "${PROGRAM} loads ${found}:\n${out}")
endif()
message(STATUS "${PROGRAM} loads no graphics library")
