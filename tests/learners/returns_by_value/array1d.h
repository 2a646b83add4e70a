// SPDX-License-Identifier: MIT
#ifndef ARRAY1D_H
#define ARRAY1D_H

#include <cstdio>
#include <cstdlib>
#include <iostream>

// Keeps a row of ints in one block and prints the Elements' addresses as they are made or copied.
// Assignment gives the old block back, then has deep_copy take and fill a new one.
class Array1D {
public:
    // The default length lets new[] make rows of no Elements; for those the loop prints nothing.
    explicit Array1D(int n = 0) : arr1(new int[n]), len(n)
    {
        for (int i = 0; i < len; i++) {
            std::printf("[1] arr1 new   %lx    %d   len:%d\n", (unsigned long)&arr1[i], i, len);
        }
    }
    ~Array1D()
    {
        std::cout << "Array1" << std::endl;
        delete[] arr1;
    }
    // Mistake: returns the row by value, a copy the compiler makes that
    // shares the row's block and gives it back as it dies.
    Array1D operator=(const Array1D& other)
    {
        std::printf("operator=   this  :  %lx\n", (unsigned long)this);
        // Without this test a self-assignment would delete the very block that deep_copy then
        // reads.
        if (this != &other) {
            delete[] arr1;
            deep_copy(other);
        }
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
        // The length comes first, since it sizes the new block and bounds the loop.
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
