// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with a mistake:
// the grid's destructor writes its line but never gives its block of rows
// back, so no row is ever destroyed. Only the allocator's lines show the
// run return with every block still held.
#include <cstdio>
#include <cstdlib>
#include <iostream>

class Array1D {
public:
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
    Array1D& operator=(const Array1D& other)
    {
        std::printf("operator=   this  :  %lx\n", (unsigned long)this);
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

class Array2D {
public:
    Array2D(int rows, int cols) : arr2(new Array1D[rows]), len(rows)
    {
        std::printf("arr2 new   %lx\n", (unsigned long)arr2);
        for (int i = 0; i < len; i++) {
            Array1D row(cols);
            arr2[i] = row;
            std::printf("&arr2[i] Array1D()   %lx\n", (unsigned long)&arr2[i]);
        }
    }
    ~Array2D()
    {
        std::cout << "Array2" << std::endl;
        // Mistake: the block of rows is never given back.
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
    Array2D(const Array2D&);
    Array2D& operator=(const Array2D&);
    Array1D* arr2;
    int len;
};

int main()
{
    Array2D grid(2, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
