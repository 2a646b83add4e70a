# SPDX-License-Identifier: MIT
# Linux on 32-bit ARM, hard float, with Debian's cross compiler
# (arm-linux-gnueabihf-g++). Linked statically, so that qemu-user runs the
# programs without the target's libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
