// SPDX-License-Identifier: MIT
// A learner's row, right, that writes each address in its low 32 bits, as %x
// given a pointer does on a 64-bit run.
#ifndef ARRAY1D_H
#define ARRAY1D_H
#include <cstdio>
#include <cstdlib>
#include <iostream>

// Owns a heap block of len ints and traces its life: construction and deep_copy print each
// element's address, and destruction prints "Array1" before freeing the block. An index outside 0
// to len - 1 ends the process with status 1.
class Array1D {
public:
    Array1D(int n = 0) : arr1(new int[n]), len(n)
    {
        for (int i = 0; i < len; i++) {
            // An element at 0x7ffe12345678 prints as 12345678; a row of length 0 prints nothing.
            printf("[1] arr1 new   %x    %d   len:%d\n", (unsigned int)(unsigned long)&arr1[i], i, len);
        }
    }
    ~Array1D()
    {
        std::cout << "Array1" << std::endl;
        delete[] arr1;
    }
    Array1D& operator=(const Array1D& other)
    {
        printf("operator=   this  :  %x\n", (unsigned int)(unsigned long)this);
        // Must come before the delete, or assigning a row to itself would free the values
        // deep_copy reads.
        if (this == &other) {
            return *this;
        }
        delete[] arr1;
        deep_copy(other);
        return *this;
    }
    int& operator[](int index)
    {
        if (index < 0 || index >= len) {
            std::cout << "Out of index range" << std::endl;
            exit(1);
        }
        return arr1[index];
    }

private:
    void deep_copy(const Array1D& other)
    {
        len = other.len;
        arr1 = new int[len];
        printf("[deep_copy] arr1 new    %x\n", (unsigned int)(unsigned long)arr1);
        for (int i = 0; i < len; i++) {
            arr1[i] = other.arr1[i];
            printf("[deep_copy]   %x    %d   len:%d\n", (unsigned int)(unsigned long)&arr1[i], i, len);
        }
    }
    int* arr1;
    int len;
};
#endif
