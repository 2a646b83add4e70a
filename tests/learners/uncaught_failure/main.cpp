// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, and a
// driver that asks for rows of length -1 and catches nothing: the storage
// failure ends the run through std::terminate, and what was written but not
// yet flushed is lost.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(4, -1);
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
