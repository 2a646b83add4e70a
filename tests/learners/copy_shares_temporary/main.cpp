// SPDX-License-Identifier: MIT
// The row of copy_shares, whose deep_copy keeps the other row's pointer,
// with the driver of temporary_reassigned: once the grid is filled, no cell
// line shows which block the row assigned from a temporary holds.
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
