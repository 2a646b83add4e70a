#ifndef GRID_EXPLAIN_HEX_H
#define GRID_EXPLAIN_HEX_H

#include <charconv>
#include <cstdint>
#include <string>

// An address as the transcript writes it: lowercase hexadecimal, without
// prefix or leading zeros.

// The most characters an address takes.
constexpr std::size_t longest_hex = 2 * sizeof(std::uint64_t);

// Writes address at at, where there is room for longest_hex characters, and
// returns the end of what it wrote.
inline char* write_hex(char* at, std::uint64_t address)
{
    constexpr int base = 16;
    return std::to_chars(at, at + longest_hex, address, base).ptr;
}

inline std::string hex(std::uint64_t address)
{
    std::string text(longest_hex, '\0');
    text.resize(static_cast<std::size_t>(write_hex(text.data(), address) - text.data()));
    return text;
}

#endif
