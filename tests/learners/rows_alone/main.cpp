// SPDX-License-Identifier: MIT
// A learner's grid, right, whose driver tries its rows out alone before it
// makes the grid: a temporary that dies at once, and two named rows, which
// die after the grid, the last made first.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array1D(2);
    Array1D first(3);
    Array1D second(1);
    first[2] = 7;
    second[0] = 8;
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
