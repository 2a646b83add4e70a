// SPDX-License-Identifier: MIT
// The demonstration's run on a 2 x 2 grid, with one step of its own in
// place of reading cell (1, 1):
//   scenario self-assignment ADDRESS_FORM  row 0 assigned to itself, then cell (1, 1) read
//   scenario row-minus-one ADDRESS_FORM    row -1 read
//   scenario element-minus-one ADDRESS_FORM Element -1 of row 1 read
#include "array1d.h"
#include "array2d.h"
#include "driver_address.h"

#include <cstdio>
#include <cstring>
#include <iostream>

// A storage failure is not caught: it ends the run, as the exercise's own
// driver lets it.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: scenario NAME ADDRESS_FORM\n");
        return 2;
    }
    // Each line goes out as it is written, so that a run that crashes
    // keeps every line it wrote before.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const char* name = argv[1];
    driver_address_form = argv[2];

    Array2D grid(2, 2);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
            grid[i][j] = 1;
            std::printf("main    %s  %s  %d\n", driver_address(&grid[i]).text.data(),
                        driver_address(&grid[i][j]).text.data(), grid[i][j]);
        }
    }
    int row = 1;
    int element = 1;
    if (std::strcmp(name, "self-assignment") == 0) {
        const Array1D& same = grid[0];
        grid[0] = same;
    } else if (std::strcmp(name, "row-minus-one") == 0) {
        row = -1;
    } else if (std::strcmp(name, "element-minus-one") == 0) {
        element = -1;
    } else {
        std::fprintf(stderr, "scenario: no scenario %s\n", name);
        return 2;
    }
    std::cout << grid[row][element] << std::endl;
    return 0;
}
