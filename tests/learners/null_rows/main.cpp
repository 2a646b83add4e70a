// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, whose row
// of no Elements holds a null pointer instead of a block of none: the grid's
// empty rows take no storage, and delete[] of the null pointer gives none
// back.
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
    std::cout << grid[1][1] << std::endl;
    return 0;
}
