// SPDX-License-Identifier: MIT
// A learner's grid, right, in the copy-and-swap form of swap_elided, whose
// rows of no Elements hold a null pointer: the swap hands the temporary,
// the parameter itself, the row's null pointer, and it gives nothing back
// as it dies.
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
    std::cout << grid[1][1] << std::endl;
    return 0;
}
