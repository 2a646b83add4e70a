#include "demo.h"

#include "array2d.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace {

void build_fill_and_read()
{
    Array2D grid(MAX_X, MAX_Y);
    for (std::int32_t i = 0; i < MAX_X; ++i) {
        for (std::int32_t j = 0; j < MAX_Y; ++j) {
            grid[i][j] = 1;
            std::printf("main    %" PRIxPTR "  %" PRIxPTR "  %d\n", trace_address(&grid[i]), trace_address(&grid[i][j]),
                        grid[i][j]);
        }
    }
    const std::int32_t value = grid[1][1];
    std::cout << value << std::endl;
}

} // namespace

int run_demo()
{
    return run_demo(build_fill_and_read);
}

int run_demo(void (*build)())
{
    try {
        build();
    } catch (const std::bad_alloc& failure) {
        std::fprintf(stderr, "grid_demo: the grid could not be built: %s\n", failure.what());
        return EXIT_FAILURE;
    }
    // The grid's teardown lines are the last ones; only now is the whole
    // transcript known to have been written, or not.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout) {
        std::fprintf(stderr, "grid_demo: the transcript could not be written to standard output\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
