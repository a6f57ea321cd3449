# The headers a cross build takes from this machine: the header-only libraries (JSON, CLI11) and
# the declarations of the libraries the player loads at run time (Cairo, FreeType, fontconfig,
# libdeflate, SDL2). They are the same C and C++ for every target. The host's include folder
# itself is never added (its C library's headers would shadow the target's): the folders that
# hold only a library's own headers are used as they are, the others through links in the build
# tree, and each library gets the imported target a native build finds.

set(VELLUMIRE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${VELLUMIRE_HOST_HEADERS})

# _vellumire_host_path(VAR NAME): the host's path of the header or folder NAME (relative to an
# include folder of this machine), found outside the target's root.
function(_vellumire_host_path var name)
  find_path(${var}_DIR ${name} PATHS /usr/include /usr/local/include
            PATH_SUFFIXES ${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH)
  if(NOT ${var}_DIR)
    message(FATAL_ERROR "The host's ${name} is missing (scripts/install-deps.sh installs it)")
  endif()
  set(${var} ${${var}_DIR}/${name} PARENT_SCOPE)
endfunction()

# _vellumire_host_link(NAME): VELLUMIRE_HOST_HEADERS/NAME links to the host's NAME.
function(_vellumire_host_link name)
  string(MAKE_C_IDENTIFIER "VELLUMIRE_HOST_${name}" var)
  _vellumire_host_path(${var} ${name})
  get_filename_component(parent ${VELLUMIRE_HOST_HEADERS}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${${var}} ${VELLUMIRE_HOST_HEADERS}/${name} SYMBOLIC)
endfunction()

# _vellumire_header_target(TARGET DIR...): an imported interface target with these include
# folders as system headers.
function(_vellumire_header_target target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}"
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

# The header-only libraries every build needs.
macro(vellumire_cross_core_headers)
  _vellumire_host_link(nlohmann)
  _vellumire_header_target(nlohmann_json::nlohmann_json ${VELLUMIRE_HOST_HEADERS})
endmacro()

# What the player needs: CLI11 and the declarations of its run-time libraries.
macro(vellumire_cross_player_headers)
  _vellumire_host_link(CLI)
  _vellumire_header_target(CLI11::CLI11 ${VELLUMIRE_HOST_HEADERS})
  _vellumire_host_link(fontconfig)
  _vellumire_host_link(libdeflate.h)
  _vellumire_host_path(VELLUMIRE_HOST_CAIRO cairo)
  _vellumire_host_path(VELLUMIRE_HOST_FREETYPE freetype2)
  _vellumire_header_target(PkgConfig::CAIRO ${VELLUMIRE_HOST_CAIRO})
  _vellumire_header_target(PkgConfig::FREETYPE ${VELLUMIRE_HOST_FREETYPE})
  _vellumire_header_target(PkgConfig::FONTCONFIG ${VELLUMIRE_HOST_HEADERS})
  _vellumire_header_target(PkgConfig::DEFLATE ${VELLUMIRE_HOST_HEADERS})
  # SDL's configuration header lives in the host's multiarch folder; the window is left out
  # where the target has no SDL (VELLUMIRE_PLAYER_WINDOW).
  _vellumire_host_path(VELLUMIRE_HOST_SDL2 SDL2/SDL.h)
  get_filename_component(_sdl2_dir ${VELLUMIRE_HOST_SDL2} DIRECTORY)
  _vellumire_host_link(SDL2/_real_SDL_config.h)
  _vellumire_header_target(SDL2::SDL2 ${_sdl2_dir} ${VELLUMIRE_HOST_HEADERS})
  # That configuration is the host processor's: none of its instruction-set headers.
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_COMPILE_DEFINITIONS
                                              "SDL_DISABLE_IMMINTRIN_H;SDL_DISABLE_ARM_NEON_H")
endmacro()

# GoogleTest built for the target from Debian's sources (package googletest).
macro(vellumire_cross_gtest)
  find_path(VELLUMIRE_GTEST_SOURCE_DIR googletest/CMakeLists.txt PATHS /usr/src/googletest
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT VELLUMIRE_GTEST_SOURCE_DIR)
    message(FATAL_ERROR "GoogleTest's sources are missing (package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELLUMIRE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  foreach(_gtest_library gtest gtest_main)
    if(NOT TARGET GTest::${_gtest_library})
      add_library(GTest::${_gtest_library} ALIAS ${_gtest_library})
    endif()
  endforeach()
endmacro()
