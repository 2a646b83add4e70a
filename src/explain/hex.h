#ifndef GRID_EXPLAIN_HEX_H
#define GRID_EXPLAIN_HEX_H

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

// An address as the transcript writes it: lowercase hexadecimal, without
// prefix or leading zeros.
inline std::string hex(std::uint64_t address)
{
    std::array<char, 2 * sizeof address + 1> text{};
    std::snprintf(text.data(), text.size(), "%" PRIx64, address);
    return text.data();
}

#endif
