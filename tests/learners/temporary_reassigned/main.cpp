// SPDX-License-Identifier: MIT
// A learner's grid, right, whose driver assigns a row from a temporary of
// its own once the grid is filled: the temporary's Elements, the row's
// operator=, which gives its block back and copies the temporary into a
// new one, and the temporary's release as the assignment ends.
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
