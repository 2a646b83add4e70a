// SPDX-License-Identifier: MIT
// The row of swap_silent_kept_pointer, whose by-value operator= keeps the
// parameter's pointer, with no swap, in a grid of three rows: each row's
// copy is taken where the row before it was given back, by the parameter
// that dies with it.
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
    std::cout << grid[1][1] << std::endl;
    return 0;
}
