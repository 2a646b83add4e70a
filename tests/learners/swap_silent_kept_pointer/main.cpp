// SPDX-License-Identifier: MIT
// A learner's row whose copy constructor deep-copies without a line of its
// own, with a mistake: its by-value operator= gives its old block back and
// keeps the parameter's pointer, with no swap. The parameter gives that
// block back as it dies, and the row writes its cells into it. A grid of
// one row, whose cell (1, 1) is outside: only the first cell line shows
// where the row's block lies.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(1, 2);
    for (int j = 0; j < 2; j++) {
        grid[0][j] = 1;
        std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[0], (unsigned long)&grid[0][j], grid[0][j]);
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
