// SPDX-License-Identifier: MIT
// A learner's grid in the copy-and-swap form, right, whose driver assigns
// rows again once the grid is filled: row 0 from row 2, then row 1 from
// itself. Each parameter's copy, of a row no line names, comes before the
// operator= that names the row, as many lines before it as the row is long.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(3, 4);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    grid[0] = grid[2];
    grid[1] = grid[1];
    std::cout << grid[1][1] << std::endl;
    return 0;
}
