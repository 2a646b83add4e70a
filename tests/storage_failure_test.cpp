// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "expected_lines.h"
#include "harness/program_runs.h"
#include "storage_lines.h"
#include "trace_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* failure_line = "grid_demo: the grid could not be built: std::bad_alloc";

// A 2 x 2 grid makes 7 array requests: the block of rows, each row's empty
// block (made while the block of rows is), then each row's temporary and its
// copy. What the run writes when request n fails, from the failing request on:
// the "Array1" line of each row object destroyed as the failure passes out,
// each followed by the give-back of the block it held ("#k": the block of
// request k), then the block of rows.
struct Failing {
    int request;
    std::size_t lines_before; // transcript lines written before the failure
    const char* last_before;  // the form of the last of them, "" for none
    Lines undo;
};

std::vector<Failing> failings()
{
    return {
        // The block of rows: nothing to undo.
        {1, 0, "", {}},
        // Row 0's empty block: no row is made yet, the block of rows goes back.
        {2, 0, "", {"give back #1"}},
        // Row 1's empty block: the new-expression destroys row 0.
        {3, 0, "", {"Array1", "give back #2", "give back #1"}},
        // Row 0's temporary: the grid destroys both rows, still empty, last first.
        {4, 1, trace_forms::block_of_rows, {"Array1", "give back #3", "Array1", "give back #2", "give back #1"}},
        // Row 0's copy: its temporary goes first; row 0 gave its empty block back
        // before the copy was asked for, and holds nothing.
        {5, 4, trace_forms::assignment, {"Array1", "give back #4", "Array1", "give back #3", "Array1", "give back #1"}},
        // Row 1's temporary: row 1 holds its empty block, row 0 its copy.
        {6, 9, trace_forms::row_finished, {"Array1", "give back #3", "Array1", "give back #5", "give back #1"}},
        // Row 1's copy.
        {7,
         12,
         trace_forms::assignment,
         {"Array1", "give back #6", "Array1", "Array1", "give back #5", "give back #1"}},
    };
}

// The undo with each "#k" as the line of the block of request k.
Lines resolved(const Lines& undo, const std::vector<StorageLine>& requests)
{
    Lines lines;
    for (const std::string& line : undo) {
        const std::size_t hash = line.find('#');
        if (hash == std::string::npos) {
            lines.push_back(line);
            continue;
        }
        const std::size_t k = std::stoul(line.substr(hash + 1));
        lines.push_back(give_back_line(k <= requests.size() ? requests[k - 1].address : "?"));
    }
    return lines;
}

TEST(StorageFailure, EveryRequestOfA2x2GridFailedInTurnIsUndoneWithoutLeakOrDoubleRelease)
{
    const ChildResult normal = run_lab({"2", "2", "--requests"}, Stdout::pipe);
    const std::vector<StorageLine> normal_requests = requests_of(normal.err_lines());
    ASSERT_EQ(normal_requests.size(), failings().size());

    for (const Failing& failing : failings()) {
        SCOPED_TRACE("request " + std::to_string(failing.request));
        const auto n = static_cast<std::size_t>(failing.request);
        const ChildResult result =
            run_lab({"2", "2", "--fail-request", std::to_string(n), "--requests"}, Stdout::with_stderr);
        const Lines lines = result.out_lines();
        EXPECT_EQ(storage_fault(lines), "");
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), failure_line);

        // Up to the failure, the run asks for what a normal run asks for.
        const std::vector<StorageLine> requests = requests_of(lines);
        ASSERT_EQ(requests.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_EQ(requests[k].number, k + 1);
            EXPECT_EQ(requests[k].bytes, normal_requests[k].bytes);
        }
        const std::string failed_line = failed_request_line(n, requests.back().bytes);
        const auto failed_at = std::find(lines.begin(), lines.end(), failed_line);
        ASSERT_NE(failed_at, lines.end());

        const Lines before = without_storage_lines(Lines(lines.begin(), failed_at));
        ASSERT_EQ(before.size(), failing.lines_before);
        if (!before.empty()) {
            EXPECT_EQ(before.back().rfind(trace_forms::fixed(failing.last_before, 0), 0), 0U) << before.back();
        }
        EXPECT_EQ(Lines(failed_at + 1, lines.end() - 1), resolved(failing.undo, requests));
    }
}

// Without --requests the transcript, here fully buffered in a file, keeps the
// same lines, and standard error holds the failure alone.
TEST(StorageFailure, EveryFailingRequestKeepsTheTranscriptToAFile)
{
    for (const Failing& failing : failings()) {
        SCOPED_TRACE("request " + std::to_string(failing.request));
        const ChildResult result = run_lab({"2", "2", "--fail-request", std::to_string(failing.request)}, Stdout::file);
        const Lines lines = result.out_lines();
        const auto destroyed = static_cast<std::size_t>(std::count(failing.undo.begin(), failing.undo.end(), "Array1"));
        ASSERT_EQ(lines.size(), failing.lines_before + destroyed) << result.out;
        EXPECT_EQ(Lines(lines.begin() + static_cast<long>(failing.lines_before), lines.end()),
                  Lines(destroyed, "Array1"));
        EXPECT_EQ(result.err, std::string(failure_line) + "\n");
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
    }
}

} // namespace
