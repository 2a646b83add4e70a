// SPDX-License-Identifier: MIT
// A learner's grid in the copy-and-swap form, with a mistake: the row has
// no copy constructor of its own, so the compiler's copies the temporary's
// pointer into operator='s parameter. The row takes that pointer by the
// swap and the temporary gives the block back as it dies: the row writes
// its cells into a block given back. No line shows the parameter's copy.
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
