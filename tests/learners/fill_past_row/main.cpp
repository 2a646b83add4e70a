// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, and a
// driver whose fill loop runs one Element past each row: the index check
// ends the run with status 0 at the first cell past row 0, as the
// exercise's containers do, and nothing is destroyed.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(2, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j <= 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
