// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with two
// mistakes: operator= copies the other row's pointer, not its Elements, and
// the row's destructor gives its block back with delete, not delete[]. The
// requests library refuses the temporary's give-back, so the row writes
// into a block still held; the driver then reads past the grid's one row.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(1, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
