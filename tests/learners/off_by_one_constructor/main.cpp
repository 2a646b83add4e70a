// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the row's constructor loops while i <= len, so every row writes one
// Element line past its end, and each of the grid's empty rows writes one
// before the grid's own line. The loop only prints addresses, so nothing
// past a block is touched and the run ends normally.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(4, 2);
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
