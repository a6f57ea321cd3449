# What makes the builds cheaper without changing what they build: a faster linker, less debug
# information where nobody debugs (the test command's CI runs), and the headers that most
# translation units parse, precompiled once a build.

# Links with lld when the compiler can use it (Debian package lld, from scripts/install-deps.sh).
option(VELLUMIRE_FAST_LINKER "Link with lld when the compiler can use it" ON)
if(VELLUMIRE_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VELLUMIRE_HAS_LLD)
  if(VELLUMIRE_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# "lines" keeps only line tables (symbolised stack traces, no variables) where the build type
# writes debug information; "none" writes none. Empty: what the build type says.
set(VELLUMIRE_DEBUG_INFO "" CACHE STRING "Debug information: empty (the build type's), lines or none")
set_property(CACHE VELLUMIRE_DEBUG_INFO PROPERTY STRINGS "" lines none)
string(TOUPPER "${CMAKE_BUILD_TYPE}" _build_type)
if(NOT VELLUMIRE_DEBUG_INFO MATCHES "^(|lines|none)$")
  message(FATAL_ERROR "VELLUMIRE_DEBUG_INFO is empty, lines or none, not '${VELLUMIRE_DEBUG_INFO}'")
endif()
if(VELLUMIRE_DEBUG_INFO STREQUAL "lines"
   AND " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_build_type}} " MATCHES " -g ")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
elseif(VELLUMIRE_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
endif()

# Precompiled headers: the standard library and JSON for the libraries, the test framework as
# well for the suites. Not for GCC's optimised builds: through a precompiled header, GCC 12 no
# longer counts libstdc++'s inlined string code as a system header's and reports its false
# -Warray-bounds. The core-only build has none either, so a missing include still fails there.
set(_pch_default ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_build_type}} " MATCHES " -O[1-9s]")
  set(_pch_default OFF)
endif()
option(VELLUMIRE_PCH "Precompile the headers most sources include" ${_pch_default})

set(VELLUMIRE_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdio> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <span> <sstream> <string> <string_view> <unordered_map> <vector>
    <nlohmann/json.hpp>)

# vellumire_first_header(TARGET HEADER): HEADER comes before anything else in every C++ source
# that uses the interface library TARGET, and so in everything that links it: forced in with
# -include, or, in a target with a precompiled header, as the first header of that one instead
# (GCC uses a precompiled header only when it comes before every other include). A source of such
# a target that skips the precompiled header includes HEADER itself first.
function(vellumire_first_header target header)
  set_target_properties(${target} PROPERTIES VELLUMIRE_FIRST_HEADER ${header})
  set(forced "$<NOT:$<BOOL:$<TARGET_PROPERTY:VELLUMIRE_FIRST_HEADER_PRECOMPILED>>>")
  target_compile_options(
    ${target} INTERFACE "$<$<AND:$<COMPILE_LANGUAGE:CXX>,${forced}>:SHELL:-include ${header}>")
endfunction()

# _vellumire_first_header_library(TARGET OUT): the library with a first header (see above) that
# TARGET links, directly or through the libraries it links, or empty.
function(_vellumire_first_header_library target out)
  set(found "")
  set(seen "")
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending library)
    if(library MATCHES "^\\$<" OR NOT TARGET ${library} OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(header ${library} VELLUMIRE_FIRST_HEADER)
    if(header)
      if(found AND NOT found STREQUAL library)
        message(FATAL_ERROR "${target} links two libraries with a first header: ${found}, ${library}")
      endif()
      set(found ${library})
    endif()
    get_target_property(imported ${library} IMPORTED)
    if(NOT imported)
      get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
      if(linked)
        list(APPEND pending ${linked})
      endif()
    endif()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# vellumire_pch_owner(NAME EXECUTABLE|LIBRARY LINKED... HEADERS... [FIRST LIBRARY]): an object
# library that only makes a precompiled header of VELLUMIRE_PCH_HEADERS and the headers after
# HEADERS, with the flags of the code that reuses it: the linked targets' usage requirements, the
# warnings, and the position-independent code of an executable or of a library. After FIRST, a
# library with a first header (see vellumire_first_header), which then comes before the others.
function(vellumire_pch_owner name kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FIRST" "LINKED;HEADERS")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header ${name}.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${arg_LINKED} ${arg_FIRST} vellumire_warnings)
  if(kind STREQUAL "EXECUTABLE")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    if(CMAKE_POSITION_INDEPENDENT_CODE)
      target_compile_options(${name} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
  endif()
  set(first "")
  if(arg_FIRST)
    get_target_property(first ${arg_FIRST} VELLUMIRE_FIRST_HEADER)
    set_target_properties(${name} PROPERTIES VELLUMIRE_FIRST_HEADER_PRECOMPILED ON)
  endif()
  target_precompile_headers(${name} PRIVATE ${first} ${VELLUMIRE_PCH_HEADERS} ${arg_HEADERS})
endfunction()

# _vellumire_reuse_pch(TARGET BASE EXECUTABLE|LIBRARY LINKED... HEADERS...): TARGET reuses the
# precompiled header BASE, made once by vellumire_pch_owner, or, when TARGET links a library with
# a first header, BASE's variant with that header first.
function(_vellumire_reuse_pch target base kind)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LINKED;HEADERS")
  _vellumire_first_header_library(${target} first)
  set(owner ${base})
  if(first)
    string(REGEX REPLACE "^vellumire_" "" suffix ${first})
    set(owner ${base}_${suffix})
    set_target_properties(${target} PROPERTIES VELLUMIRE_FIRST_HEADER_PRECOMPILED ON)
  endif()
  if(NOT TARGET ${owner})
    vellumire_pch_owner(${owner} ${kind} LINKED ${arg_LINKED} HEADERS ${arg_HEADERS} FIRST ${first})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# vellumire_precompile_libraries(ALWAYS TARGET... CLANG TARGET...): the libraries share one
# precompiled header. Those after CLANG only with Clang: GCC loads the whole header into every
# translation unit (most of a second), longer than the small files of those libraries take to
# compile without it.
function(vellumire_precompile_libraries)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "ALWAYS;CLANG")
  if(NOT VELLUMIRE_PCH)
    return()
  endif()
  set(targets ${arg_ALWAYS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND targets ${arg_CLANG})
  endif()
  foreach(target ${targets})
    _vellumire_reuse_pch(${target} vellumire_library_pch LIBRARY LINKED nlohmann_json::nlohmann_json)
  endforeach()
endfunction()

# vellumire_precompile_suites(DIR...): every test program of DIR and its sub-folders that uses
# the test framework shares one precompiled header, the test framework's as well.
function(vellumire_precompile_suites)
  if(NOT VELLUMIRE_PCH)
    return()
  endif()
  set(dirs ${ARGN})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${children})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
        _vellumire_reuse_pch(${target} vellumire_test_pch EXECUTABLE
                             LINKED GTest::gtest nlohmann_json::nlohmann_json
                             HEADERS <gtest/gtest.h>)
      endif()
    endforeach()
  endwhile()
endfunction()
