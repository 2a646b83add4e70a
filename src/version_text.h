// SPDX-License-Identifier: MIT
#ifndef GRID_VERSION_TEXT_H
#define GRID_VERSION_TEXT_H

#include <string>

#ifndef GRID_VERSION
#error "GRID_VERSION must be defined: the project's version, as CMakeLists.txt gives it"
#endif

// What --version of grid_lab and of grid_explain writes, in the GNU form: the
// program's name and version, then the copyright and the licence.
inline std::string version_text(const char* program)
{
    return std::string(program) + " " GRID_VERSION "\n"
                                  "Copyright (C) 2026 the grid_demo developers.\n"
                                  "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                  "This is free software: you are free to change and redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n";
}

#endif
