// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the row's destructor writes its line but gives nothing back; and a driver
// that reads past the grid's one row, which the index check ends with exit.
// The temporary's block is a leak; the grid's blocks, which exit leaves
// behind, are not.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(1, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
