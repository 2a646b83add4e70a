// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the grid gives every row's block back itself before delete[] destroys the
// rows, and its loop runs once too often, to the row just past the block of
// rows, whose pointer is whatever lies there.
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
