// SPDX-License-Identifier: MIT
// A learner's grid, written from the exercise's interface, with two
// mistakes: deep_copy keeps the other row's pointer after copying, and the
// row's destructor gives nothing back; the driver reads past the grid's one
// row, which the index check ends with exit. The temporary's block is never
// given back, so the row writes into a block still held; the copy's block,
// which no row holds, is the one leak.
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
        // Mistake: the block is never given back.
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
        int* copy = new int[len];
        std::printf("[deep_copy] arr1 new    %lx\n", (unsigned long)copy);
        for (int i = 0; i < len; i++) {
            copy[i] = other.arr1[i];
            std::printf("[deep_copy]   %lx    %d   len:%d\n", (unsigned long)&copy[i], i, len);
        }
        // Mistake: keeps the other row's block, not the copy.
        arr1 = other.arr1;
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
            {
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

int main()
{
    Array2D grid(1, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %lx  %lx  %d\n", (unsigned long)&grid[i], (unsigned long)&grid[i][j], grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
