// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_GRID_GEOMETRY_H
#define GRID_EXPLAIN_GRID_GEOMETRY_H

#include <cstdint>

// What the C++ ABIs tell of a grid's layout from what its transcript shows.
// A row holds a pointer and a 32-bit length: 16 bytes on a 64-bit run, 8 on
// a 32-bit one. In front of row 0, new[] keeps the row count: 8 bytes on
// x86-64 and on AArch64 Linux; 4 on x86; 8 on 32-bit ARM, which keeps a
// row's size and the count.
namespace geometry {

constexpr std::uint64_t element_size = 4;
constexpr std::uint64_t element_alignment = 4;
constexpr std::uint64_t wide_row_size = 16;
// The most bytes any of those ABIs keeps in front of row 0.
constexpr std::uint64_t largest_count = 8;

// An address wider than 32 bits, or rows 16 bytes apart, prove a 64-bit run.
constexpr bool proven_wide(std::uint64_t row_size, std::uint64_t widest)
{
    return row_size == wide_row_size || widest > UINT32_MAX;
}

// The bytes in front of row 0 that every ABI fitting the run keeps.
constexpr std::uint64_t count_bytes(bool wide)
{
    constexpr std::uint64_t wide_count = 8;
    constexpr std::uint64_t narrow_count = 4;
    return wide ? wide_count : narrow_count;
}

// The alignment of a row, which is a pointer's.
constexpr std::uint64_t row_alignment(bool wide)
{
    constexpr std::uint64_t wide_pointer = 8;
    constexpr std::uint64_t narrow_pointer = 4;
    return wide ? wide_pointer : narrow_pointer;
}

} // namespace geometry

#endif
