// SPDX-License-Identifier: MIT
// A learner's grid, right, whose driver assigns rows again once the grid is
// filled, each from another: row 0 from row 1, row 2 from row 0, row 1
// from row 2. Each operator= gives its block back and copies into a new one.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(3, 2);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    grid[0] = grid[1];
    grid[2] = grid[0];
    grid[1] = grid[2];
    std::cout << grid[1][1] << std::endl;
    return 0;
}
