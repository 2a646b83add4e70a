// SPDX-License-Identifier: MIT
// A learner's row, right: deep_copy takes and fills the new block first, and
// gives the old one back after, so that a failed request leaves the row whole.
#ifndef ARRAY1D_H
#define ARRAY1D_H
#include <cstdio>
#include <cstdlib>
#include <iostream>

class Array1D {
public:
    Array1D(int n = 0) : arr1(new int[n]), len(n)
    {
        for (int i = 0; i < len; i++) {
            printf("[1] arr1 new   %lx    %d   len:%d\n", (unsigned long)&arr1[i], i, len);
        }
    }
    ~Array1D()
    {
        std::cout << "Array1" << std::endl;
        delete[] arr1;
    }
    Array1D& operator=(const Array1D& other)
    {
        printf("operator=   this  :  %lx\n", (unsigned long)this);
        if (this == &other) {
            return *this;
        }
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
        int* fresh = new int[other.len];
        printf("[deep_copy] arr1 new    %lx\n", (unsigned long)fresh);
        for (int i = 0; i < other.len; i++) {
            fresh[i] = other.arr1[i];
            printf("[deep_copy]   %lx    %d   len:%d\n", (unsigned long)&fresh[i], i, other.len);
        }
        delete[] arr1;
        arr1 = fresh;
        len = other.len;
    }
    int* arr1;
    int len;
};
#endif
