// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, that
// prints its addresses with %p, so each has 0x in front; the run ends
// normally.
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
            std::printf("main    %p  %p  %d\n", (void*)&grid[i], (void*)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
