# SPDX-License-Identifier: MIT
# Linux on 32-bit x86, with Debian's cross compiler (i686-linux-gnu-g++).
# Linked statically, so that qemu-user runs the programs without the target's
# libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
