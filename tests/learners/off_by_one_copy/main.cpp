// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// deep_copy loops while i <= len, so each copy reads one Element past the
// temporary's block and writes one past its own. glibc's blocks have room
// to spare there, and the run ends normally.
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
