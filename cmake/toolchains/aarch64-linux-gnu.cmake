# 64-bit ARM Linux (the phone's processor) with Debian's cross GCC (g++-aarch64-linux-gnu).
# Programs built here run on this machine under qemu-user, with the cross C library as their
# root: qemu-aarch64 -L /usr/aarch64-linux-gnu PROGRAM.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELLUMIRE_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VELLUMIRE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELLUMIRE_CROSS_TRIPLE}-g++)

# Debian installs the cross C library and its headers under /usr/TRIPLE.
set(VELLUMIRE_CROSS_ROOT /usr/${VELLUMIRE_CROSS_TRIPLE} CACHE PATH
    "Root of the target's C library (qemu's -L)")
set(CMAKE_FIND_ROOT_PATH ${VELLUMIRE_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELLUMIRE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELLUMIRE_QEMU_AARCH64} -L ${VELLUMIRE_CROSS_ROOT})
