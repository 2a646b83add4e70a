// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// deep_copy takes a new block and copies the Elements into it, then keeps
// the other row's pointer instead. Every row shares its temporary's block,
// given back with the temporary, and no copy is ever given back; the cells
// are written in a block already given back, and the grid's teardown gives
// it back again: glibc aborts at the first row released, row 3.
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
