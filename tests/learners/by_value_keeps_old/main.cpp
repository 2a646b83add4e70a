// SPDX-License-Identifier: MIT
// The by-value row of by_value_row_from_row, whose operator= also forgets
// to give the row's old block back, under the same driver: each parameter,
// sharing the pointer of the row it copies, gives that row's block back; a
// row left pointing at it gives nothing back when assigned again, and the
// parameter of row 0's assignment to itself gives its block back again.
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
