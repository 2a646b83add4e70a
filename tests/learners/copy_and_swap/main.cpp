// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, in the
// copy-and-swap form: the row has a copy constructor of its own, which
// deep-copies, and an operator= that takes its row by value and swaps.
// The copy's lines come before the operator='s, and the parameter dies
// with the row's old block. Its grid gives back what it made when a row
// cannot be made.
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
