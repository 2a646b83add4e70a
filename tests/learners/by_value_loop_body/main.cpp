// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the row's operator= takes its argument by value, and the row has no copy
// constructor of its own, so the one the compiler writes copies the pointer.
// operator= deep-copies right, but the copy it was given shares the
// temporary's block and gives it back on leaving; the temporary, declared in
// the grid's loop, then gives it back again once the row is named, and glibc
// aborts at row 0.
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
    std::cout << grid[1][1] << std::endl;
    return 0;
}
