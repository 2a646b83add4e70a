// SPDX-License-Identifier: MIT
// The demonstration's driver: a grid of MAX_X rows of MAX_Y Elements, every
// cell set to 1 and its line written, cell (1, 1) read back, the grid torn
// down as main returns. Only the size comes from the command line:
//   demonstration ROWS LENGTH ADDRESS_FORM
#include "array1d.h"
#include "array2d.h"
#include "driver_address.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int MAX_X = 4;
int MAX_Y = 2;

// A storage failure is not caught: it ends the run, as the exercise's own
// driver lets it.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: demonstration ROWS LENGTH ADDRESS_FORM\n");
        return 2;
    }
    // Each line goes out as it is written, so that a run that crashes
    // keeps every line it wrote before.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    constexpr int decimal = 10;
    MAX_X = static_cast<int>(std::strtol(argv[1], nullptr, decimal));
    MAX_Y = static_cast<int>(std::strtol(argv[2], nullptr, decimal));
    driver_address_form = argv[3];

    Array2D grid(MAX_X, MAX_Y);
    for (int i = 0; i < MAX_X; i++) {
        for (int j = 0; j < MAX_Y; j++) {
            grid[i][j] = 1;
            std::printf("main    %s  %s  %d\n", driver_address(&grid[i]).text.data(),
                        driver_address(&grid[i][j]).text.data(), grid[i][j]);
        }
    }
    std::cout << grid[1][1] << std::endl;
    return 0;
}
