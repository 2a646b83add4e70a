// SPDX-License-Identifier: MIT
// A learner's grid, right, whose by-value operator= takes its parameter's
// block and leaves it null, where the grid assigns each row from a
// temporary made in the assignment: the temporary is the parameter, and
// gives nothing back as it dies. The row's empty block goes back at the
// operator=.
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
