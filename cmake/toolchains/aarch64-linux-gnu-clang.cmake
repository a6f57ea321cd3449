# 64-bit ARM Linux with Clang 14, against the cross GCC's libstdc++ and C library (Debian ships
# no libc++ for arm64). Run as with aarch64-linux-gnu.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${VELLUMIRE_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VELLUMIRE_CROSS_TRIPLE})
