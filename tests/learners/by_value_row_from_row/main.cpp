// SPDX-License-Identifier: MIT
// A learner's grid whose row's operator= takes its argument by value, with
// no copy constructor of its own, and a driver that, once the grid is
// filled, assigns row 0 from row 1, row 1 from row 0, and row 0 from
// itself. Each parameter, the copy the compiler's copy constructor makes of
// the row it is given, shares that row's block and gives it back on
// leaving: row 1, then row 0, point at a block given back, which each next
// operator= gives back again.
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
    grid[1] = grid[0];
    grid[0] = grid[0];
    std::cout << grid[1][1] << std::endl;
    return 0;
}
