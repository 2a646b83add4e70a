// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the row's operator= has no check for self-assignment, and the learner's
// own driver assigns row 0 to itself once the grid is filled. operator=
// gives the row's block back, and deep_copy, which takes the new block
// before it reads the other row's, copies the new block onto itself: the
// row's values are lost.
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
    grid[0] = grid[0];
    std::cout << grid[1][1] << std::endl;
    return 0;
}
