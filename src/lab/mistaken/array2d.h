// SPDX-License-Identifier: MIT
#ifndef GRID_LAB_MISTAKEN_ARRAY2D_H
#define GRID_LAB_MISTAKEN_ARRAY2D_H

#include "array1d.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace mistaken {

// The analyser finds the mistakes below, which are there on purpose.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDelete,clang-analyzer-cplusplus.NewDeleteLeaks,clang-analyzer-unix.MismatchedDeallocator)

// The grid: an owning, bounds-checked block of len rows, built in two phases
// (every row empty, then each one assigned from a temporary of the wanted
// length) so that each step shows in the transcript.
class Array2D {
public:
    // Should creating row k fail, the array allocation itself destroys the
    // rows before it and releases the block.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): rows, then row length, as the grid is written
    Array2D(std::int32_t rows, std::int32_t row_length) : arr2(new Array1D[static_cast<std::size_t>(rows)]), len(rows)
    {
        std::printf("arr2 new   %" PRIxPTR "\n", trace_address(arr2));
        for (std::int32_t i = 0; i < len; ++i) {
            try {
                const Array1D temporary(row_length);
                arr2[i] = temporary;
            } catch (...) {
                // No destructor runs for a grid whose construction failed.
                delete[] arr2;
                throw;
            }
            std::printf("&arr2[i] Array1D()   %" PRIxPTR "\n", trace_address(&arr2[i]));
        }
    }

    ~Array2D()
    {
        std::cout << "Array2" << std::endl;
        // Mistake: scalar-delete: delete, not delete[], for the block of rows.
        if (mistakes.has(Mistake::scalar_delete)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
            delete arr2;
#pragma GCC diagnostic pop
            return;
        }
        // Destroys the rows from the last to the first.
        delete[] arr2;
    }

    Array2D(const Array2D&) = delete;
    Array2D& operator=(const Array2D&) = delete;

    Array1D& operator[](std::int32_t index)
    {
        if (index < 0 || index >= len) {
            std::cout << "Out of index range" << std::endl;
            std::exit(EXIT_FAILURE);
        }
        return arr2[index];
    }

private:
    // Row 0. The block itself begins 8 bytes earlier on this ABI, where new[]
    // keeps the count of rows that delete[] must destroy.
    Array1D* arr2;
    std::int32_t len; // the rows of the grid, not Elements
};

// NOLINTEND(clang-analyzer-cplusplus.NewDelete,clang-analyzer-cplusplus.NewDeleteLeaks,clang-analyzer-unix.MismatchedDeallocator)

} // namespace mistaken

#endif
