// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_NUMBER_TEXT_H
#define GRID_EXPLAIN_NUMBER_TEXT_H

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

// Every number grid_explain writes, in one place: decimal numbers as
// std::to_chars writes them but two digits a step (every line of an
// explanation has several), and addresses as the transcript writes them.

// The most characters a number takes: the sign and 19 digits of an int64.
constexpr std::size_t longest_decimal = 20;

// How many digits a number of no sign has.
inline std::size_t decimal_digits(std::uint64_t number)
{
    constexpr std::uint64_t ten_thousand = 10000;
    constexpr std::uint64_t thousand = 1000;
    constexpr std::uint64_t hundred = 100;
    constexpr std::uint64_t ten = 10;
    std::size_t digits = 1;
    for (; number >= ten_thousand; number /= ten_thousand) {
        digits += 4;
    }
    if (number >= thousand) {
        return digits + 3;
    }
    if (number >= hundred) {
        return digits + 2;
    }
    return number >= ten ? digits + 1 : digits;
}

namespace decimal_detail {

constexpr std::size_t pairs = 100;

// "00", "01", ... "99", one after another.
constexpr std::array<char, 2 * pairs> make_pairs()
{
    constexpr std::size_t base = 10;
    std::array<char, 2 * pairs> digits{};
    for (std::size_t at = 0; at < digits.size(); ++at) {
        const std::size_t n = at / 2;
        digits.at(at) = static_cast<char>('0' + (at % 2 == 0 ? n / base : n % base));
    }
    return digits;
}

constexpr std::array<char, 2 * pairs> digit_pairs = make_pairs();

} // namespace decimal_detail

// Writes n, under a hundred, as two digits at at.
inline void write_pair(char* at, std::size_t n)
{
    using decimal_detail::digit_pairs;
    at[0] = digit_pairs.at(2 * n);
    at[1] = digit_pairs.at(2 * n + 1);
}

// Writes the digits of number to end at end, the last first; the caller
// has made room for them.
inline void write_digits_before(char* end, std::uint64_t number)
{
    using decimal_detail::pairs;
    while (number >= pairs) {
        end -= 2;
        write_pair(end, static_cast<std::size_t>(number % pairs));
        number /= pairs;
    }
    constexpr std::uint64_t base = 10;
    if (number >= base) {
        write_pair(end - 2, static_cast<std::size_t>(number));
    } else {
        end[-1] = static_cast<char>('0' + number);
    }
}

// Writes number at at, where there is room for longest_decimal characters,
// and returns the end of what it wrote. A number under a thousand, as most
// in an explanation are, takes a short way.
inline char* write_decimal(char* at, std::int64_t number)
{
    constexpr std::int64_t thousand = 1000;
    constexpr std::size_t hundred = 100;
    constexpr std::size_t ten = 10;
    if (number >= 0 && number < thousand) {
        auto small = static_cast<std::size_t>(number);
        if (small < ten) {
            *at = static_cast<char>('0' + small);
            return at + 1;
        }
        if (small >= hundred) {
            *at++ = static_cast<char>('0' + small / hundred);
            small %= hundred;
        }
        write_pair(at, small);
        return at + 2;
    }
    auto magnitude = static_cast<std::uint64_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0 - magnitude;
    }
    char* const end = at + decimal_digits(magnitude);
    write_digits_before(end, magnitude);
    return end;
}

// Writes a count of no sign at at, where there is room for longest_decimal
// characters, and returns the end of what it wrote.
inline char* write_count(char* at, std::uint64_t count)
{
    constexpr std::uint64_t thousand = 1000;
    if (count < thousand) {
        return write_decimal(at, static_cast<std::int64_t>(count));
    }
    char* const end = at + decimal_digits(count);
    write_digits_before(end, count);
    return end;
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
    std::string text(longest_hex, '\0');
    text.resize(static_cast<std::size_t>(write_hex(text.data(), address) - text.data()));
    return text;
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
