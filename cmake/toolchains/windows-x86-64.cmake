# SPDX-License-Identifier: MIT
# Windows on x86-64, with Debian's MinGW-w64 (x86_64-w64-mingw32-g++, the
# POSIX threads variant). Linked statically, so that Wine runs the programs
# without the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
