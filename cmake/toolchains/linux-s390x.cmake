# SPDX-License-Identifier: MIT
# Linux on IBM Z, with Debian's cross compiler (s390x-linux-gnu-g++). Linked
# statically, so that qemu-user runs the programs without the target's
# libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
