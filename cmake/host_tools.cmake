# Build-time tools for the host. A native build builds them as part of itself; a cross build
# (aarch64, wasm32) builds them in a sub-build of cmake/host_tools with the host's compiler, so
# that the build never runs a target program. vellumire_host_tool(NAME VAR) sets VAR to what to
# put into a custom command's COMMAND and DEPENDS to run the tool NAME.

set(VELLUMIRE_HOST_CXX c++ CACHE STRING "The host's C++ compiler, for the build-time tools")

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(VELLUMIRE_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host_tools)
  # The host build knows nothing of the target's toolchain: a plain configure with the host's
  # compiler and none of the cross build's variables. Its environment drops the cross build's
  # compiler variables too.
  ExternalProject_Add(
    vellumire_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
    BINARY_DIR ${VELLUMIRE_HOST_TOOLS_DIR}
    CMAKE_COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CXXFLAGS
                  --unset=LDFLAGS ${CMAKE_COMMAND}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VELLUMIRE_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_TOOLCHAIN_FILE=
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${VELLUMIRE_HOST_TOOLS_DIR}/vellumire_manifest_table
    USES_TERMINAL_BUILD ON)
endif()

function(vellumire_host_tool name var)
  if(CMAKE_CROSSCOMPILING)
    set(${var} ${VELLUMIRE_HOST_TOOLS_DIR}/${name} PARENT_SCOPE)
    set(${var}_DEPENDS vellumire_host_tools ${VELLUMIRE_HOST_TOOLS_DIR}/${name} PARENT_SCOPE)
  else()
    set(${var} ${name} PARENT_SCOPE)
    set(${var}_DEPENDS ${name} PARENT_SCOPE)
  endif()
endfunction()
