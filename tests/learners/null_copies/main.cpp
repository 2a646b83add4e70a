// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, right, whose row
// of no Elements holds a null pointer, also when it is a copy: a grid of
// rows of no Elements takes no storage but the block of rows, and its
// copies' lines show the null pointer. Reading cell (1, 1) ends the run.
#include "array2d.h"

#include <iostream>

int main()
{
    Array2D grid(3, 0);
    std::cout << grid[1][1] << std::endl;
    return 0;
}
