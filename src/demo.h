// SPDX-License-Identifier: MIT
#ifndef GRID_DEMO_H
#define GRID_DEMO_H

#include "grid_demo/array1d.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iostream>

// The grid's dimensions: rows, and Elements in each row.
extern std::int32_t MAX_X;
extern std::int32_t MAX_Y;

// Builds a MAX_X by MAX_Y grid, fills it with 1, prints cell (1, 1) and tears
// the grid down, tracing every step on standard output. Gives the exit status.
// Whether the transcript could be written is checked at the end, or at exit
// when an invalid index ends the run; a loss is said on standard error.
int run_demo();

// The run itself: builds a Grid of MAX_X rows of MAX_Y Elements, fills it
// with 1, prints cell (1, 1) and tears it down. A template, so that grid_lab
// runs the very same lines with the grid that makes its mistakes.
template <typename Grid> void build_fill_and_read()
{
    Grid grid(MAX_X, MAX_Y);
    for (std::int32_t i = 0; i < MAX_X; ++i) {
        for (std::int32_t j = 0; j < MAX_Y; ++j) {
            grid[i][j] = 1;
            std::printf("main    %" PRIxPTR "  %" PRIxPTR "  %d\n", ::trace_address(&grid[i]),
                        ::trace_address(&grid[i][j]), grid[i][j]);
        }
    }
    const std::int32_t value = grid[1][1];
    std::cout << value << std::endl;
}

// The same run with another grid: build builds, fills, reads and tears down
// the grid as run_demo's own does.
int run_demo(void (*build)());

#endif
