# Proves that a user's project can consume vorlik, the way a user would.
#
#   cmake -DMODE=find-package|shared|add-subdirectory -DSOURCE_DIR=<repo> -DBINARY_DIR=<build>
#         -DWORK_DIR=<scratch> [-DGENERATOR=... -DMAKE_PROGRAM=... -DC_COMPILER=...
#         -DCXX_COMPILER=... -DBUILD_TYPE=... -DCONFIG=... -DFLAGS=... -DLINK_FLAGS=...
#         -DSHARED=... -DVERSION=... -DPKG_CONFIG=... -DBACKENDS=glfw,sdl2,...]
#         -P RunConsumer.cmake
#
# find-package: installs BINARY_DIR into a scratch prefix, builds and runs the
# find-package consumer against it, then builds and runs the same program with
# the flags `pkg-config --cflags --libs vorlik` gives; the same for the
# terminal backend's program and vorlik-terminal. A program for each of
# BACKENDS links that backend's target alone, and starts.
# shared: builds the library and the terminal demo as shared from SOURCE_DIR,
# installs them, checks that the installed demo finds its libraries with no
# search path set, and consumes the package as find-package does.
# add-subdirectory: builds the repository beside the add-subdirectory consumer
# and checks that it brings the library alone, without tests or demo.
cmake_minimum_required(VERSION 3.16)

foreach(required MODE SOURCE_DIR BINARY_DIR WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunConsumer.cmake: ${required} is not set")
  endif()
endforeach()
set(consumers ${CMAKE_CURRENT_LIST_DIR})
string(REPLACE "," ";" backend_list "${BACKENDS}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Runs the consumer's program in a fresh directory and checks what it saved.
function(check_program what program)
  set(dir ${WORK_DIR}/run-${what})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${program} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the program failed (${rc}):\n${out}\n${err}")
  endif()
  if(NOT out STREQUAL "player.speed 2.500000\n")
    message(FATAL_ERROR "${what}: unexpected output:\n${out}")
  endif()
  file(READ ${dir}/cvar.ini saved)
  if(NOT saved STREQUAL "2 player.speed 2.500000\n1 player.lives 3\n")
    message(FATAL_ERROR "${what}: unexpected cvar.ini:\n${saved}")
  endif()
  message(STATUS "${what}: the program ran and saved cvar.ini")
endfunction()

# Runs the consumer's terminal program on piped input and checks what it printed.
function(check_tty_program what program)
  set(dir ${WORK_DIR}/run-${what}-tty)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/input.txt "add 1 2\n")
  execute_process(COMMAND ${program} WORKING_DIRECTORY ${dir} INPUT_FILE ${dir}/input.txt
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "Sum: 3.000000\n")
    message(FATAL_ERROR "${what}: the terminal program failed (${rc}) or printed:\n${out}\n${err}")
  endif()
  message(STATUS "${what}: the terminal program ran its input")
endfunction()

# An installed program finds every shared library it needs with no search
# path set: ldd names none "not found".
function(check_finds_libraries what program)
  find_program(LDD ldd)
  if(NOT LDD)
    message(STATUS "${what}: no ldd here to read the program's libraries")
    return()
  endif()
  set(saved "$ENV{LD_LIBRARY_PATH}")
  unset(ENV{LD_LIBRARY_PATH})
  run("ldd ${program}" ${LDD} ${program})
  set(ENV{LD_LIBRARY_PATH} "${saved}")
  if(run_output MATCHES "not found" OR NOT run_output MATCHES "libvorlik_core")
    message(FATAL_ERROR "${what}: the installed program does not find its libraries:\n${run_output}")
  endif()
  message(STATUS "${what}: the installed program finds its shared libraries")
endfunction()

# A program with no window links no graphics library: no GL, GLX, EGL, X11,
# FreeType or fontconfig, directly or through the libraries it loads.
function(check_no_graphics what program)
  find_program(LDD ldd)
  if(NOT LDD)
    message(STATUS "${what}: no ldd here to read the program's libraries")
    return()
  endif()
  run("ldd ${program}" ${LDD} ${program})
  string(REGEX MATCHALL "lib(GL|GLX|EGL|OpenGL|X11|freetype|fontconfig)[^ \t\n]*" found "${run_output}")
  if(found)
    message(FATAL_ERROR "${what}: a program with no window loads ${found}:\n${run_output}")
  endif()
  message(STATUS "${what}: no graphics library loaded")
endfunction()

function(cache_value build name out)
  file(STRINGS ${build}/CMakeCache.txt line REGEX "^${name}:[A-Z]+=")
  string(REGEX REPLACE "^${name}:[A-Z]+=" "" value "${line}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Configures and builds a consumer project with the outer build's toolchain.
function(build_consumer source build)
  set(args -S ${source} -B ${build})
  if(GENERATOR)
    list(APPEND args -G ${GENERATOR})
  endif()
  if(MAKE_PROGRAM)
    list(APPEND args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  foreach(pair C_COMPILER:CMAKE_C_COMPILER CXX_COMPILER:CMAKE_CXX_COMPILER
          BUILD_TYPE:CMAKE_BUILD_TYPE SHARED:BUILD_SHARED_LIBS)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(NOT "${${from}}" STREQUAL "")
      list(APPEND args -D${to}=${${from}})
    endif()
  endforeach()
  list(APPEND args "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
       "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LINK_FLAGS}")
  list(APPEND args ${ARGN})
  run("configuring ${source}" ${CMAKE_COMMAND} ${args})
  set(build_args --build ${build} --parallel 4)
  if(CONFIG)
    list(APPEND build_args --config ${CONFIG})
  endif()
  run("building ${source}" ${CMAKE_COMMAND} ${build_args})
endfunction()

function(program_in build out)
  set(name app)
  if(ARGN)
    set(name ${ARGN})
  endif()
  if(CONFIG AND EXISTS ${build}/${CONFIG}/${name})
    set(${out} ${build}/${CONFIG}/${name} PARENT_SCOPE)
  else()
    set(${out} ${build}/${name} PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Builds the consumers against an installed prefix: the find-package project
# (the console, the terminal program and the core-only program),
# then the same program compiled with the flags plain
# `pkg-config --cflags --libs vorlik` gives, as the README says, and with
# `pkg-config --static` as a program linked fully static would ask.
function(consume_installed what prefix)
  set(build ${WORK_DIR}/build-${what})
  set(extra -DCMAKE_PREFIX_PATH=${prefix})
  if(VERSION)
    list(APPEND extra -DVORLIK_EXPECTED_VERSION=${VERSION})
  endif()
  build_consumer(${consumers}/find-package ${build} ${extra} "-DVORLIK_BACKENDS=${BACKENDS}")
  cache_value(${build} vorlik_DIR found)
  string(FIND "${found}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "find_package took vorlik from ${found}, not from ${prefix}")
  endif()
  program_in(${build} program)
  check_program(${what}-find-package ${program})
  program_in(${build} tty_program tty-app)
  check_tty_program(${what}-find-package ${tty_program})
  check_no_graphics(${what}-find-package-tty ${tty_program})
  program_in(${build} core_program core-app)
  check_program(${what}-find-package-core ${core_program})
  check_no_graphics(${what}-find-package-core ${core_program})
  foreach(backend ${backend_list})
    program_in(${build} backend_program ${backend}-app)
    run("${what}: the program linking vorlik::${backend} alone" ${backend_program})
    message(STATUS "${what}: vorlik::${backend} alone linked its toolkit, and the program starts")
  endforeach()

  # pkg-config, pointed at the prefix alone among the package's own files.
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is needed to check vorlik.pc")
  endif()
  file(GLOB_RECURSE pc_files ${prefix}/*/vorlik.pc)
  list(LENGTH pc_files count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one vorlik.pc under ${prefix}, found: ${pc_files}")
  endif()
  get_filename_component(pc_dir ${pc_files} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run("pkg-config --cflags --libs vorlik" ${PKG_CONFIG} --cflags --libs vorlik)
  string(STRIP "${run_output}" flags)
  # Paths may come relative to the .pc file's own place: compare them resolved.
  separate_arguments(words UNIX_COMMAND "${flags}")
  set(resolved)
  foreach(word ${words})
    if(word MATCHES "^-([IL])(/.*)$")
      get_filename_component(path "${CMAKE_MATCH_2}" ABSOLUTE)
      set(word "-${CMAKE_MATCH_1}${path}")
    endif()
    list(APPEND resolved "${word}")
  endforeach()
  get_filename_component(libdir ${pc_dir} DIRECTORY)
  foreach(expected "-I${prefix}/include" "-L${libdir}" "-lvorlik_console")
    list(FIND resolved "${expected}" at)
    if(at LESS 0)
      message(FATAL_ERROR "pkg-config gave \"${flags}\", which lacks ${expected}")
    endif()
  endforeach()
  separate_arguments(compile_flags UNIX_COMMAND "${FLAGS} ${LINK_FLAGS}")
  run("compiling with plain pkg-config's flags" ${CXX_COMPILER} -std=c++14 ${compile_flags}
      ${consumers}/find-package/main.cpp -o ${WORK_DIR}/app-${what}-pkg-config ${words})
  check_program(${what}-pkg-config ${WORK_DIR}/app-${what}-pkg-config)
  run("pkg-config --static --cflags --libs vorlik" ${PKG_CONFIG} --static --cflags --libs vorlik)
  separate_arguments(static_flags UNIX_COMMAND "${run_output}")
  run("compiling with pkg-config --static's flags" ${CXX_COMPILER} -std=c++14 ${compile_flags}
      ${consumers}/find-package/main.cpp -o ${WORK_DIR}/app-${what}-pkg-config-static ${static_flags})
  check_program(${what}-pkg-config-static ${WORK_DIR}/app-${what}-pkg-config-static)
  run("pkg-config --cflags --libs vorlik-terminal" ${PKG_CONFIG} --cflags --libs vorlik-terminal)
  separate_arguments(terminal_flags UNIX_COMMAND "${run_output}")
  run("compiling the terminal program with pkg-config's flags" ${CXX_COMPILER} -std=c++14
      ${compile_flags} ${consumers}/find-package/tty.cpp -o ${WORK_DIR}/tty-app-${what}-pkg-config
      ${terminal_flags})
  check_tty_program(${what}-pkg-config ${WORK_DIR}/tty-app-${what}-pkg-config)
  check_no_graphics(${what}-pkg-config-tty ${WORK_DIR}/tty-app-${what}-pkg-config)
  run("pkg-config --cflags --libs vorlik-core" ${PKG_CONFIG} --cflags --libs vorlik-core)
  separate_arguments(core_flags UNIX_COMMAND "${run_output}")
  run("compiling the core program with pkg-config's flags" ${CXX_COMPILER} -std=c++14
      ${compile_flags} ${consumers}/find-package/main.cpp -o ${WORK_DIR}/core-app-${what}-pkg-config
      ${core_flags})
  check_program(${what}-pkg-config-core ${WORK_DIR}/core-app-${what}-pkg-config)
  check_no_graphics(${what}-pkg-config-core ${WORK_DIR}/core-app-${what}-pkg-config)
endfunction()

if(MODE STREQUAL "find-package")
  set(prefix ${WORK_DIR}/prefix)
  set(install_args --install ${BINARY_DIR} --prefix ${prefix})
  if(CONFIG)
    list(APPEND install_args --config ${CONFIG})
  endif()
  run("installing" ${CMAKE_COMMAND} ${install_args})
  consume_installed(installed ${prefix})

elseif(MODE STREQUAL "shared")
  # The library alone, built shared from the sources, installed, and consumed.
  set(library ${WORK_DIR}/library)
  set(prefix ${WORK_DIR}/prefix)
  build_consumer(${SOURCE_DIR} ${library} -DVORLIK_SHARED=ON -DVORLIK_INSTALL=ON
                 -DVORLIK_TEST=OFF -DVORLIK_DEMO=OFF -DVORLIK_GLFW_DEMO=OFF -DVORLIK_SDL2_DEMO=OFF
                 -DVORLIK_SDLRENDERER_DEMO=OFF -DVORLIK_WEB_DEMO=OFF -DVORLIK_TTY_DEMO=ON
                 -DVORLIK_BENCH=OFF)
  set(install_args --install ${library} --prefix ${prefix})
  if(CONFIG)
    list(APPEND install_args --config ${CONFIG})
  endif()
  run("installing" ${CMAKE_COMMAND} ${install_args})
  file(GLOB_RECURSE shared_objects ${prefix}/*/libvorlik_console.so)
  file(GLOB_RECURSE archives ${prefix}/*/libvorlik_console.a)
  if(NOT shared_objects OR archives)
    message(FATAL_ERROR "expected libvorlik_console.so alone under ${prefix}: ${shared_objects} ${archives}")
  endif()
  get_filename_component(shared_dir "${shared_objects}" DIRECTORY)
  check_finds_libraries(shared-tty-demo ${prefix}/bin/vorlik-tty-demo)
  set(ENV{LD_LIBRARY_PATH} ${shared_dir}) # the plain pkg-config link sets no run path
  consume_installed(shared ${prefix})

elseif(MODE STREQUAL "add-subdirectory")
  set(build ${WORK_DIR}/build)
  build_consumer(${consumers}/add-subdirectory ${build} -DVORLIK_SOURCE_DIR=${SOURCE_DIR})
  foreach(option VORLIK_TEST VORLIK_DEMO VORLIK_INSTALL)
    cache_value(${build} ${option} value)
    if(value)
      message(FATAL_ERROR "${option} is \"${value}\" for a subproject; it must default to off")
    endif()
  endforeach()
  foreach(dir tests examples bench)
    if(EXISTS ${build}/vorlik/${dir})
      message(FATAL_ERROR "the subproject built ${dir}, which a consumer must not get")
    endif()
  endforeach()
  program_in(${build} program)
  check_program(add-subdirectory ${program})
  program_in(${build} tty_program tty-app)
  check_tty_program(add-subdirectory ${tty_program})
  check_no_graphics(add-subdirectory-tty ${tty_program})
  program_in(${build} core_program core-app)
  check_program(add-subdirectory-core ${core_program})
  check_no_graphics(add-subdirectory-core ${core_program})

else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
