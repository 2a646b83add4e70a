// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, in the
// copy-and-swap form, whose grid assigns each row from a temporary made in
// the assignment itself: the temporary is operator='s by-value parameter,
// its copy elided, and the swap hands it the row's empty block. Its lines
// are those of an operator= that keeps the temporary's pointer. Once the
// grid is filled, the driver assigns row 0 from row 3, whose copy its
// copy constructor makes.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(4, 2);
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    grid[0] = grid[3];
    std::cout << grid[1][1] << std::endl;
    return 0;
}
