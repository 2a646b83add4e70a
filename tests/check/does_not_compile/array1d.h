// SPDX-License-Identifier: MIT
// A learner's row that does not compile: the class ends without its ';'.
#ifndef ARRAY1D_H
#define ARRAY1D_H

#include <cstdio>
#include <cstdlib>
#include <iostream>

class Array1D {
public:
    explicit Array1D(int n = 0) : arr1(new int[n]), len(n) {}
    ~Array1D()
    {
        std::cout << "Array1" << std::endl;
        delete[] arr1;
    }
    int& operator[](int i)
    {
        return arr1[i];
    }

private:
    int* arr1;
    int len;
}

#endif
