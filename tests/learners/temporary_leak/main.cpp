// SPDX-License-Identifier: MIT
// The row of destructor_leak, whose destructor gives nothing back, with the
// driver of temporary_reassigned: each temporary it makes once the grid is
// filled is left behind too, beside the one that made the row before.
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
    grid[1] = Array1D(2);
    grid[2] = Array1D(2);
    std::cout << grid[1][1] << std::endl;
    return 0;
}
