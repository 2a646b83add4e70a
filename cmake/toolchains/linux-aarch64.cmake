# SPDX-License-Identifier: MIT
# Linux on 64-bit ARM, with Debian's cross compiler (aarch64-linux-gnu-g++).
# Linked statically, so that qemu-user runs the programs without the target's
# libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
