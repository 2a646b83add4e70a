// SPDX-License-Identifier: MIT
#ifndef ARRAY2D_H
#define ARRAY2D_H

#include "array1d.h"

// Owns a block of rows; grid[i][j] picks the row here and leaves j to Array1D.
class Array2D {
public:
    Array2D(int rows, int cols) : arr2(new Array1D[rows]), len(rows) {}
    ~Array2D()
    {
        delete[] arr2;
    }
    Array1D& operator[](int i)
    {
        return arr2[i];
    }

private:
    Array1D* arr2;
    int len;
};

#endif
