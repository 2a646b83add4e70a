#include "array2d.h"
#include "child_process.h"
#include "demo.h"
#include "failing_allocator.h"
#include "trace_notes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

std::int32_t MAX_X = 4;
std::int32_t MAX_Y = 2;

namespace {

using Lines = std::vector<std::string>;

constexpr int rows = 4;
constexpr int length = 2;
constexpr int lines_per_row = 2 * length + 4;

// How far the transcript gets when array request n fails, counting from 1:
// the block of rows, then each empty row, then for each row its temporary
// and its copy.
struct Undo {
    std::size_t lines_before; // trace lines written before the failure
    std::string last_before;  // how the last of them begins
    std::size_t destroyed;    // "Array1" lines as the failure passes out
};

Undo undo_after_failing(int n)
{
    const int empty_rows_end = 1 + rows;
    if (n <= empty_rows_end) {
        // The array allocation destroys the rows made so far.
        return {0, "", static_cast<std::size_t>(n - 2 < 0 ? 0 : n - 2)};
    }
    const int row = (n - empty_rows_end - 1) / 2;
    const bool temporary_failed = (n - empty_rows_end - 1) % 2 == 0;
    const std::size_t before = 1 + static_cast<std::size_t>(row * lines_per_row);
    if (temporary_failed) {
        return {before, row == 0 ? "arr2 new   " : "&arr2[i] Array1D()   ", rows};
    }
    // The temporary is complete and is destroyed before the rows are.
    return {before + length + 1, "operator=   this  :  ", rows + 1};
}

TEST(StorageFailure, EveryFailingRequestIsUndoneWithoutLeakOrDoubleRelease)
{
    constexpr int requests_of_a_run = 1 + 3 * rows;
    for (const Stdout target : {Stdout::pipe, Stdout::file}) {
        for (int n = 1; n <= requests_of_a_run; ++n) {
            SCOPED_TRACE(std::string(target == Stdout::pipe ? "pipe" : "file") + ", request " + std::to_string(n));
            const ChildResult result = run_in_child(
                [n] {
                    failing_allocator::arm(n);
                    const int status = run_demo();
                    const failing_allocator::Account account = failing_allocator::disarm();
                    note_value("live", account.live);
                    note_value("double", account.double_releases);
                    return status;
                },
                target);
            Lines trace = result.out_lines();
            ASSERT_GE(trace.size(), 2U);
            EXPECT_EQ(trace[trace.size() - 2], "=live 0");
            EXPECT_EQ(trace.back(), "=double 0");
            trace.resize(trace.size() - 2);

            const Undo undo = undo_after_failing(n);
            ASSERT_EQ(trace.size(), undo.lines_before + undo.destroyed) << result.out;
            if (undo.lines_before > 0) {
                EXPECT_EQ(trace[undo.lines_before - 1].rfind(undo.last_before, 0), 0U);
            }
            EXPECT_EQ(Lines(trace.begin() + static_cast<long>(undo.lines_before), trace.end()),
                      Lines(undo.destroyed, "Array1"));
            EXPECT_EQ(result.err, "grid_demo: the grid could not be built: std::bad_alloc\n");
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.status, 1);
        }
    }
}

TEST(StorageFailure, RunMakesExactlyTheRequestsItTracesAndGivesEveryBlockBack)
{
    const ChildResult result = run_in_child([] {
        failing_allocator::arm(0);
        const int status = run_demo();
        const failing_allocator::Account account = failing_allocator::disarm();
        note_value("requests", account.requests);
        note_value("live", account.live);
        note_value("double", account.double_releases);
        return status;
    });
    const Lines lines = result.out_lines();
    ASSERT_EQ(lines.size(), 47U + 3U) << result.out;
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"=requests 13", "=live 0", "=double 0"}));
    EXPECT_EQ(result.status, 0);
}

TEST(StorageFailure, TeardownGivesBackTheRowsFromTheLastToTheFirstThenTheirBlock)
{
    const ChildResult result = run_in_child([] {
        failing_allocator::Account account;
        std::vector<const void*> cells;
        failing_allocator::arm(0);
        {
            Array2D grid(3, 2);
            for (int i = 0; i < 3; ++i) {
                cells.push_back(&grid[i][0]);
            }
        }
        account = failing_allocator::disarm();
        // Each row's empty block and its temporary go back while it is built.
        const std::vector<const void*> teardown(account.released.end() - 4, account.released.end());
        note_value("released", static_cast<long long>(account.released.size()));
        const bool last_row_first = teardown[0] == cells[2] && teardown[1] == cells[1] && teardown[2] == cells[0];
        const bool then_the_block = teardown[3] != cells[0] && teardown[3] != cells[1] && teardown[3] != cells[2];
        note_value("last_row_first", last_row_first ? 1 : 0);
        note_value("then_the_block", then_the_block ? 1 : 0);
        return 0;
    });
    const auto notes = notes_of(result.out_lines());
    EXPECT_EQ(notes.at("released"), "10");
    EXPECT_EQ(notes.at("last_row_first"), "1");
    EXPECT_EQ(notes.at("then_the_block"), "1");
}

} // namespace
