// SPDX-License-Identifier: MIT
#ifndef ARRAY1D_H
#define ARRAY1D_H
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>
// Keeps a row of ints in one block that assignment moves rather than copies: operator= takes over
// whatever its parameter holds, so any deep copy is made earlier, by the copy constructor that
// fills the parameter.
class Array1D {
public:
    explicit Array1D(int n = 0) : arr1(new int[n]), len(n)
    {
        for (int i = 0; i < len; i++) {
            std::printf("[1] arr1 new   %lx    %d   len:%d\n", (unsigned long)&arr1[i], i, len);
        }
    }
    Array1D(const Array1D& other) : arr1(nullptr), len(0)
    {
        deep_copy(other);
    }
    ~Array1D()
    {
        std::cout << "Array1" << std::endl;
        delete[] arr1;
    }
    // The parameter is a deep copy of its own: the row gives its old block
    // back and takes the parameter's, which it leaves holding none.
    Array1D& operator=(Array1D other)
    {
        std::printf("operator=   this  :  %lx\n", (unsigned long)this);
        // Self-assignment needs no test here: the parameter already has a block of its own.
        delete[] arr1;
        arr1 = other.arr1;
        len = other.len;
        // Otherwise the parameter's destructor would give back the block this row has just taken.
        other.arr1 = nullptr;
        other.len = 0;
        return *this;
    }
    int& operator[](int i)
    {
        if (i < 0 || i >= len) {
            std::cout << "Out of index range" << std::endl;
            std::exit(0);
        }
        return arr1[i];
    }

private:
    // Overwrites arr1 without giving it back, so the row must hold no block when this is called.
    void deep_copy(const Array1D& other)
    {
        len = other.len;
        arr1 = new int[len];
        std::printf("[deep_copy] arr1 new    %lx\n", (unsigned long)arr1);
        for (int i = 0; i < len; i++) {
            arr1[i] = other.arr1[i];
            std::printf("[deep_copy]   %lx    %d   len:%d\n", (unsigned long)&arr1[i], i, len);
        }
    }
    int* arr1;
    int len;
};
#endif
