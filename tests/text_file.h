// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_TEXT_FILE_H
#define GRID_TESTS_TEXT_FILE_H

#include <fstream>
#include <sstream>
#include <string>

// The whole content of a file, byte for byte; empty if it cannot be read.
inline std::string read_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

#endif
