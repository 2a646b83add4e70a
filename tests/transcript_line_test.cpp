// SPDX-License-Identifier: MIT
// The recognition of one line of a transcript: each form the programs write,
// and each of its neighbours that they never write.
#include "transcript_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(TranscriptLine, RecognisesEachFormExactlyAndNothingElse)
{
    struct Case {
        std::string line;
        LineKind kind;
        std::uint64_t address = 0;
        std::int64_t number = 0;
        std::int64_t length = 0;
    };
    const std::vector<Case> cases = {
        {"arr2 new   55d0c4a1beb8", LineKind::block_of_rows, 0x55d0c4a1beb8},
        {"[1] arr1 new   55d0c4a1cf94    1   len:2", LineKind::temporary_element, 0x55d0c4a1cf94, 1, 2},
        {"operator=   this  :  55d0c4a1beb8", LineKind::assignment, 0x55d0c4a1beb8},
        {"[deep_copy] arr1 new    55d0c4a1bf00", LineKind::copy_block, 0x55d0c4a1bf00},
        {"[deep_copy]   55d0c4a1bf04    1   len:2", LineKind::copy_element, 0x55d0c4a1bf04, 1, 2},
        {"Array1", LineKind::row_released},
        {"&arr2[i] Array1D()   55d0c4a1beb8", LineKind::row_finished, 0x55d0c4a1beb8},
        {"main    55d0c4a1beb8  55d0c4a1bf00  1", LineKind::cell, 0x55d0c4a1beb8, 1},
        {"1", LineKind::value, 0, 1},
        {"-2147483648", LineKind::value, 0, -2147483648LL},
        {"Array2", LineKind::grid_released},
        {"Out of index range", LineKind::out_of_range},
        {"grid_demo: the grid could not be built: std::bad_alloc", LineKind::build_failed},
        {"grid_demo: the grid could not be built: std::bad_array_new_length", LineKind::build_failed},
        {"arr2 new   0", LineKind::block_of_rows, 0},
        {"arr2 new   ffffffffffffffff", LineKind::block_of_rows, 0xffffffffffffffff},
        // Not the program's: each differs from a form in one way.
        {"arr2 new   055d0c4a1beb8", LineKind::unknown},     // a leading zero
        {"arr2 new   55D0C4A1BEB8", LineKind::unknown},      // upper case
        {"arr2 new   0x55d0c4a1beb8", LineKind::unknown},    // a prefix
        {"arr2 new   1ffffffffffffffff", LineKind::unknown}, // wider than 64 bits
        {"arr2 new    55d0c4a1beb8", LineKind::unknown},     // a blank more
        {"arr2 new  55d0c4a1beb8", LineKind::unknown},       // a blank less
        {"arr2 new   55d0c4a1beb8 ", LineKind::unknown},     // trailing text
        {"arr2 new   ", LineKind::unknown},                  // no address
        {"[1] arr1 new   55d0c4a1cf94    01   len:2", LineKind::unknown},
        {"[1] arr1 new   55d0c4a1cf94    1   len:2147483648", LineKind::unknown}, // past 32 bits
        {"[1] arr1 new   55d0c4a1cf94    -0   len:2", LineKind::unknown},
        {"[deep_copy]   55d0c4a1bf04    1   len:2x", LineKind::unknown},
        {"main    55d0c4a1beb8  55d0c4a1bf00  ", LineKind::unknown},
        {"Array1 ", LineKind::unknown},
        {"Array3", LineKind::unknown},
        {"Out of index  range", LineKind::unknown},
        {"1.0", LineKind::unknown},
        {"+1", LineKind::unknown},
        {"", LineKind::unknown},
        {"grid_demo: the grid could not be built: std::length_error", LineKind::unknown},
        {std::string("Array1\0", 7), LineKind::unknown},
        // The lab's lines, and each with something after it.
        {"grid_lab: request 5: 8 bytes at 55d0c4a1bf00", LineKind::request, 0x55d0c4a1bf00, 5},
        {"grid_lab: request 5: 8 bytes: fails", LineKind::request_fails, 0, 5},
        {"grid_lab: give back 55d0c4a1bf00", LineKind::give_back, 0x55d0c4a1bf00},
        {"grid_lab: no request failed: the run made 13 requests", LineKind::no_request_failed, 0, 13},
        {"grid_lab: request 5: 8 bytes at 55d0c4a1bf00 ", LineKind::unknown},
        {"grid_lab: request 5: 8 bytes: fails ", LineKind::unknown},
        {"grid_lab: request 5: 8 bytes: fails!", LineKind::unknown},
        {"grid_lab: request 5: 8 bytes: failsafe", LineKind::unknown},
        {"grid_lab: give back 55d0c4a1bf00 ", LineKind::unknown},
        {"grid_lab: no request failed: the run made 13 requests.", LineKind::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TranscriptLine parsed = parse_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        if (c.kind != LineKind::unknown) {
            EXPECT_EQ(parsed.address, c.address);
            EXPECT_EQ(parsed.number, c.number);
            EXPECT_EQ(parsed.length, c.length);
        }
    }
    EXPECT_EQ(parse_line("main    55d0c4a1beb8  55d0c4a1bf04  1").cell, 0x55d0c4a1bf04U);
}

} // namespace
