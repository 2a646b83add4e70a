// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_NUMBER_TEXT_H
#define GRID_EXPLAIN_NUMBER_TEXT_H

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// Every number grid_explain writes, in one place: decimal numbers, and
// addresses as the transcript writes them.

// The most characters a number takes: the sign and 19 digits of an int64,
// or the 20 digits of a count.
constexpr std::size_t longest_decimal = 20;

// Writes a count of no sign at at, where there is room for longest_decimal
// characters, and returns the end of what it wrote. Nearly every number an
// explanation has fits in 32 bits, which std::to_chars writes the quicker.
inline char* write_count(char* at, std::uint64_t count)
{
    if (count <= std::numeric_limits<std::uint32_t>::max()) {
        return std::to_chars(at, at + longest_decimal, static_cast<std::uint32_t>(count)).ptr;
    }
    return std::to_chars(at, at + longest_decimal, count).ptr;
}

// Writes number at at, where there is room for longest_decimal characters,
// and returns the end of what it wrote.
inline char* write_decimal(char* at, std::int64_t number)
{
    if (number >= 0) {
        return write_count(at, static_cast<std::uint64_t>(number));
    }
    *at = '-';
    return write_count(at + 1, 0 - static_cast<std::uint64_t>(number));
}

// The most characters an address takes: as the transcript writes it,
// lowercase hexadecimal, without prefix or leading zeros.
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
    std::array<char, longest_hex> digits{};
    return {digits.data(), write_hex(digits.data(), address)};
}

// A number, a count and a byte as text, for messages.
inline std::string decimal(std::int64_t number)
{
    std::array<char, longest_decimal> digits{};
    return {digits.data(), write_decimal(digits.data(), number)};
}
inline std::string count_text(std::uint64_t count)
{
    std::array<char, longest_decimal> digits{};
    return {digits.data(), write_count(digits.data(), count)};
}
// Two lowercase hexadecimal digits.
inline std::string hex_byte(unsigned char byte)
{
    constexpr unsigned nibble = 4;
    constexpr unsigned low = 0xf;
    constexpr const char* digits = "0123456789abcdef";
    return {digits[byte >> nibble], digits[byte & low]};
}

#endif
