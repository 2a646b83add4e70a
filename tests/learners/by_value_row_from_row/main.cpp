// SPDX-License-Identifier: MIT
// A learner's grid whose row's operator= takes its argument by value, with
// no copy constructor of its own, and a driver that, once the grid is
// filled, assigns row 0 from row 1: the copy the compiler's copy
// constructor makes of row 1 shares its block and gives it back on leaving,
// so row 1 points at a block given back, and gives it back again at the end.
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
    grid[0] = grid[1];
    std::cout << grid[1][1] << std::endl;
    return 0;
}
