// SPDX-License-Identifier: MIT
#ifndef ARRAY2D_H
#define ARRAY2D_H
#include "array1d.h"

// Builds a grid as one block of Array1D rows, so that grid[i][j] has i checked here and j checked
// by the row.
class Array2D {
public:
    Array2D(int rows, int cols) : arr2(new Array1D[rows]), len(rows)
    {
        printf("arr2 new   %lx\n", (unsigned long)arr2);
        for (int i = 0; i < len; i++) {
            // The temporary is deep-copied, then destroyed as this statement ends, so each row
            // already prints "Array1" while the grid is built.
            arr2[i] = Array1D(cols);
            printf("&arr2[i] Array1D()   %lx\n", (unsigned long)&arr2[i]);
        }
    }
    ~Array2D()
    {
        std::cout << "Array2" << std::endl;
        delete[] arr2;
    }
    Array1D& operator[](int index)
    {
        if (index < 0 || index >= len) {
            std::cout << "Out of index range" << std::endl;
            exit(1);
        }
        return arr2[index];
    }

private:
    Array1D* arr2;
    int len;
};
#endif
