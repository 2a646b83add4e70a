// SPDX-License-Identifier: MIT
#ifndef GRID_ARRAY1D_H
#define GRID_ARRAY1D_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

// The integer the trace lines print an address as; "%" PRIxPTR writes it in
// full, in lowercase hexadecimal, without prefix or leading zeros.
inline std::uintptr_t trace_address(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// A row: an owning, bounds-checked block of len Elements that reports every
// allocation, copy and release on standard output.
// The trace lines are printf's; the fixed words ("Array1", "Out of index
// range"), like the run's final value, go through std::cout with std::endl,
// which flushes. The two stay in order because std::cout is synchronised with
// stdio and keeps no buffer of its own.
class Array1D {
public:
    explicit Array1D(std::int32_t n = 0) : arr1(new_block(n)), len(n)
    {
        for (std::int32_t i = 0; i < len; ++i) {
            std::printf("[1] arr1 new   %" PRIxPTR "    %d   len:%d\n", trace_address(&arr1[i]), i, len);
        }
    }

    ~Array1D()
    {
        std::cout << "Array1" << std::endl;
        delete[] arr1;
    }

    // No row is ever copied unseen (passed or returned by value): the one copy
    // is the assignment below, which copies deeply and writes its lines.
    Array1D(const Array1D&) = delete;

    Array1D& operator=(const Array1D& other)
    {
        std::printf("operator=   this  :  %" PRIxPTR "\n", trace_address(this));
        if (&other == this) {
            return *this;
        }
        delete[] arr1;
        // Should the copy below fail, the destructor must not give this
        // block back a second time.
        arr1 = nullptr;
        deep_copy(other);
        return *this;
    }

    std::int32_t& operator[](std::int32_t index)
    {
        if (index < 0 || index >= len) {
            std::cout << "Out of index range" << std::endl;
            std::exit(EXIT_FAILURE);
        }
        return arr1[index];
    }

private:
    // Some compilers hand a negative count to the allocator as a huge size
    // instead of rejecting it; the row rejects it the same way everywhere.
    // The block is value-initialised, so no copy ever reads an indeterminate
    // Element.
    static std::int32_t* new_block(std::int32_t n)
    {
        if (n < 0) {
            throw std::bad_array_new_length();
        }
        return new std::int32_t[static_cast<std::size_t>(n)]();
    }

    // Only for operator=, which has already given the old block back.
    void deep_copy(const Array1D& other)
    {
        len = other.len;
        arr1 = new_block(len);
        std::printf("[deep_copy] arr1 new    %" PRIxPTR "\n", trace_address(arr1));
        for (std::int32_t i = 0; i < len; ++i) {
            arr1[i] = other.arr1[i];
            std::printf("[deep_copy]   %" PRIxPTR "    %d   len:%d\n", trace_address(&arr1[i]), i, len);
        }
    }

    std::int32_t* arr1; // the row's own block of len Elements; nullptr only after a copy that failed
    std::int32_t len;   // the Elements of the row
};

#endif
