// SPDX-License-Identifier: MIT
// The row of destructor_leak, whose destructor writes its line but gives
// nothing back, with the driver of rows_alone: each row made alone leaks
// its block too, which only the allocator's lines show.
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
