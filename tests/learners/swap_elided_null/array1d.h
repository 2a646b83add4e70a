// SPDX-License-Identifier: MIT
#ifndef ARRAY1D_H
#define ARRAY1D_H
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>
class Array1D {
public:
    explicit Array1D(int n = 0) : arr1(n ? new int[n] : nullptr), len(n)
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
    // Copy and swap: the parameter is a deep copy of its own; the row takes
    // its block and hands it the old one, which goes back as it dies; a row
    // of no Elements holds no block.
    Array1D& operator=(Array1D other)
    {
        std::printf("operator=   this  :  %lx\n", (unsigned long)this);
        std::swap(arr1, other.arr1);
        std::swap(len, other.len);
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
    void deep_copy(const Array1D& other)
    {
        len = other.len;
        arr1 = len ? new int[len] : nullptr;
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
