// SPDX-License-Identifier: MIT
#ifndef ARRAY2D_H
#define ARRAY2D_H

#include "array1d.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

// Makes a block of empty rows, then assigns each from a row of cols Elements. Indexing returns a
// row by reference, so in grid[i][j] i is checked here and j in the row.
class Array2D {
public:
    Array2D(int rows, int cols) : arr2(new Array1D[rows]), len(rows)
    {
        std::printf("arr2 new   %lx\n", (unsigned long)arr2);
        for (int i = 0; i < len; i++) {
            {
                // The inner braces destroy row before the address line below is printed.
                Array1D row(cols);
                arr2[i] = row;
            }
            std::printf("&arr2[i] Array1D()   %lx\n", (unsigned long)&arr2[i]);
        }
    }
    ~Array2D()
    {
        std::cout << "Array2" << std::endl;
        delete[] arr2;
    }
    Array1D& operator[](int i)
    {
        if (i < 0 || i >= len) {
            std::cout << "Out of index range" << std::endl;
            std::exit(0);
        }
        return arr2[i];
    }

private:
    Array1D* arr2;
    int len;
};

#endif
