// SPDX-License-Identifier: MIT
// The demonstration's run on a 2 x 2 grid, with one step of its own in
// place of reading cell (1, 1):
//   scenario self-assignment ADDRESS_FORM    row 0 assigned to itself, then cell (1, 1) read
//   scenario row-minus-one ADDRESS_FORM      row -1 asked for
//   scenario row-at-length ADDRESS_FORM      row 2 asked for
//   scenario element-minus-one ADDRESS_FORM  Element -1 of row 1 asked for
//   scenario element-at-length ADDRESS_FORM  Element 2 of row 1 asked for
// An index check ends the run; where the containers give back a row or an
// Element outside instead, the driver says so in the file GRID_CHECK_NOTE
// names ("row" or "element") and ends at once, touching nothing it was given.
#include "array1d.h"
#include "array2d.h"
#include "driver_address.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

[[noreturn]] void let_through(const char* what)
{
    std::fflush(stdout);
    const char* const note = std::getenv("GRID_CHECK_NOTE");
    std::FILE* const file = note != nullptr ? std::fopen(note, "w") : nullptr;
    if (file != nullptr) {
        std::fputs(what, file);
        std::fclose(file);
    }
    std::_Exit(0);
}

bool is(const char* name, const char* scenario)
{
    return std::strcmp(name, scenario) == 0;
}

} // namespace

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
    if (is(name, "self-assignment")) {
        const Array1D& same = grid[0];
        grid[0] = same;
        std::cout << grid[1][1] << std::endl;
        return 0;
    }
    if (is(name, "row-minus-one") || is(name, "row-at-length")) {
        grid[is(name, "row-minus-one") ? -1 : 2];
        let_through("row");
    }
    if (is(name, "element-minus-one") || is(name, "element-at-length")) {
        // Not const: the exercise's row has no const operator[].
        // cppcheck-suppress constVariable
        Array1D& row = grid[1];
        row[is(name, "element-minus-one") ? -1 : 2];
        let_through("element");
    }
    std::fprintf(stderr, "scenario: no scenario %s\n", name);
    return 2;
}
