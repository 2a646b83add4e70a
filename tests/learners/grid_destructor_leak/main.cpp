// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the grid's destructor writes its line but never gives its block of rows
// back, so no row is ever destroyed. Only the allocator's lines show the
// run return with every block still held.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(2, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
