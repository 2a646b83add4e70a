// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with two
// mistakes: deep_copy keeps the other row's pointer after copying, and the
// row's destructor gives nothing back; the driver reads past the grid's one
// row, which the index check ends with exit. The temporary's block is never
// given back, so the row writes into a block still held; the copy's block,
// which no row holds, is the one leak.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(1, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
