// SPDX-License-Identifier: MIT
// A learner's grid, right, whose driver tries a row out alone and asks it
// for an Element past its end: the row's index check ends the run before
// the grid is made.
#include "array2d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    Array1D row(2);
    row[0] = 4;
    row[2] = 5;
    Array2D grid(2, 2);
    std::cout << grid[1][1] << std::endl;
    return 0;
}
