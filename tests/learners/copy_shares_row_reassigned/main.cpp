// SPDX-License-Identifier: MIT
// The row of copy_shares, whose deep_copy keeps the other row's pointer,
// with a driver that assigns one row of the filled grid from another: no
// line names the row it is assigned from, whose block it then holds.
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
