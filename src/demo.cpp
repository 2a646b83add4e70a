// SPDX-License-Identifier: MIT
#include "demo.h"

#include "grid_demo/array2d.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace {

bool transcript_checked = false;

// False, and said on standard error, when any of the transcript was lost.
bool transcript_written()
{
    transcript_checked = true;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout) {
        std::fprintf(stderr, "grid_demo: the transcript could not be written to standard output\n");
        return false;
    }
    return true;
}

// An invalid index ends the run through exit, before run_demo can check.
void check_transcript_at_exit()
{
    if (!transcript_checked) {
        transcript_written();
    }
}

} // namespace

int run_demo()
{
    return run_demo(build_fill_and_read<Array2D>);
}

int run_demo(void (*build)())
{
    std::atexit(check_transcript_at_exit);
    int status = EXIT_SUCCESS;
    try {
        build();
    } catch (const std::bad_alloc& failure) {
        std::fprintf(stderr, "grid_demo: the grid could not be built: %s\n", failure.what());
        status = EXIT_FAILURE;
    }
    // The grid's teardown lines are the last ones; only now is the whole
    // transcript known to have been written, or not.
    if (!transcript_written()) {
        status = EXIT_FAILURE;
    }
    return status;
}
