# WebAssembly with Debian's emscripten. Programs are JavaScript modules for Node, run as
# node --no-experimental-fetch PROGRAM.js; they read and write the real file system (NODERAWFS).
#
# emcc needs Debian's acorn (node-acorn): NODE_PATH names the folder Debian's Node modules are
# installed in, for the compiler and for the programs it builds.
find_program(VELLUMIRE_EMCC emcc REQUIRED)
get_filename_component(_emcc_real "${VELLUMIRE_EMCC}" REALPATH)
get_filename_component(VELLUMIRE_EMSCRIPTEN_ROOT "${_emcc_real}" DIRECTORY)

set(VELLUMIRE_NODE_MODULES /usr/share/nodejs CACHE PATH "Folder of Debian's Node modules (acorn)")
if(NOT "$ENV{NODE_PATH}" MATCHES "${VELLUMIRE_NODE_MODULES}")
  set(ENV{NODE_PATH} "${VELLUMIRE_NODE_MODULES}")
endif()
# Every compile and link line runs emcc with NODE_PATH set, not only the configure step.
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${VELLUMIRE_NODE_MODULES})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${VELLUMIRE_NODE_MODULES})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})

find_program(VELLUMIRE_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELLUMIRE_NODE} --no-experimental-fetch)

include(${VELLUMIRE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
