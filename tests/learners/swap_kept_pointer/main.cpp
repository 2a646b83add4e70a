// SPDX-License-Identifier: MIT
// A learner's grid in the copy-and-swap form, with a mistake: operator=
// takes the parameter's pointer and does not swap. The parameter gives the
// row's new block back as it dies, and the row's empty block is never
// given back; the row writes its cells into the block given back.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array2D grid(2, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
