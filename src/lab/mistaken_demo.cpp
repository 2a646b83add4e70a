#include "mistaken_demo.h"

#include "demo.h"
#include "mistaken/array2d.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iostream>

namespace {

// The lines of demo.cpp's build_fill_and_read, with the mistaken grid.
void build_fill_and_read()
{
    mistaken::Array2D grid(MAX_X, MAX_Y);
    for (std::int32_t i = 0; i < MAX_X; ++i) {
        for (std::int32_t j = 0; j < MAX_Y; ++j) {
            grid[i][j] = 1;
            std::printf("main    %" PRIxPTR "  %" PRIxPTR "  %d\n", mistaken::trace_address(&grid[i]),
                        mistaken::trace_address(&grid[i][j]), grid[i][j]);
        }
    }
    const std::int32_t value = grid[1][1];
    std::cout << value << std::endl;
}

} // namespace

int run_mistaken_demo(Mistakes mistakes)
{
    mistaken::mistakes = mistakes;
    return run_demo(build_fill_and_read);
}
