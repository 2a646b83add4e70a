// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "expected_lines.h"
#include "harness/program_runs.h"
#include "text_file.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ChildResult run_sized(int rows, int length, Stdout target = Stdout::pipe)
{
    return run_lab({std::to_string(rows), std::to_string(length)}, target);
}

// One grid of each path through the run: no rows, one row (the grid's index
// fails at the final read), rows of no Elements (the row's index fails
// there), a normal run of rows longer than 2, and a negative length.
TEST(Dimensions, TranscriptsOfEachPathMatchTheirGoldenFiles)
{
    struct Case {
        int rows;
        int length;
        int status;
        const char* err;
    };
    for (const Case& c : {Case{0, 2, 1, ""}, Case{1, 2, 1, ""}, Case{2, 0, 1, ""}, Case{2, 3, 0, ""},
                          Case{3, -1, 1, "grid_demo: the grid could not be built: std::bad_array_new_length\n"}}) {
        const std::string size = std::to_string(c.rows) + "x" + std::to_string(c.length);
        SCOPED_TRACE(size);
        const std::string golden = read_text(std::string(GRID_GOLDEN_DIR) + "/transcript_" + size + ".txt");
        ASSERT_FALSE(golden.empty());
        const ChildResult result = run_sized(c.rows, c.length, Stdout::file);
        EXPECT_EQ(mask_addresses(result.out), golden);
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status);
    }
}

// When both dimensions are at least 2 the run reads cell (1, 1) and tears the
// grid down; otherwise that read is out of range and ends the run.
TEST(Dimensions, LineCountClosingLinesAndStatusFollowTheGridSize)
{
    struct Case {
        int rows;
        int length;
    };
    for (const Case& c :
         {Case{0, 2}, Case{1, 2}, Case{4, 0}, Case{4, 1}, Case{2, 2}, Case{3, 3}, Case{4, 2}, Case{6, 5}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.length));
        const ChildResult result = run_sized(c.rows, c.length);
        const Lines lines = result.out_lines();
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.err, "");
        if (c.rows >= 2 && c.length >= 2) {
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(3 + c.rows * (3 * c.length + 5)));
            Lines closing = {"1", "Array2"};
            closing.insert(closing.end(), static_cast<std::size_t>(c.rows), "Array1");
            EXPECT_EQ(Lines(lines.end() - static_cast<long>(closing.size()), lines.end()), closing);
            EXPECT_EQ(result.status, 0);
        } else {
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 + c.rows * (3 * c.length + 4)));
            EXPECT_EQ(lines.back(), "Out of index range");
            EXPECT_EQ(result.status, 1);
        }
    }
}

TEST(Dimensions, NegativeRowLengthKeepsTheTraceAndReportsTheFailure)
{
    for (const Stdout target : {Stdout::pipe, Stdout::file}) {
        SCOPED_TRACE(target == Stdout::pipe ? "pipe" : "file");
        const ChildResult result = run_sized(3, -1, target);
        const Lines lines = result.out_lines();
        ASSERT_EQ(lines.size(), 4U) << result.out;
        EXPECT_EQ(lines[0].rfind(block_of_rows_line(""), 0), 0U);
        EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), Lines(3, "Array1"));
        EXPECT_EQ(result.err, "grid_demo: the grid could not be built: std::bad_array_new_length\n");
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
    }
}

// The row count reaches the allocator as an impossible size, which it refuses
// without asking malloc: so this runs under the sanitizers too.
TEST(Dimensions, NegativeRowCountReportsTheFailureBeforeAnyLine)
{
    const ChildResult result = run_sized(-1, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "grid_demo: the grid could not be built: std::bad_alloc\n");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
}

} // namespace
