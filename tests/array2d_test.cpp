// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "expected_lines.h"
#include "grid_demo/array2d.h"
#include "sanitizer.h"
#include "trace_forms.h"
#include "trace_notes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The rows lie side by side in one block, so the distance between them is the size of the type.
// Taking it from sizeof keeps the tests right if the row's layout changes.
constexpr std::uintptr_t row_size = sizeof(Array1D);

// Row 2, for instance, starts two row sizes past the block's address. The row must not be
// negative, as it is cast to unsigned.
std::string row_address(const std::string& block, int row)
{
    return hex_plus(block, row_size * static_cast<std::uintptr_t>(row));
}

// The address a trace line ends with.
std::string last_word(const std::string& line)
{
    return line.substr(line.rfind(' ') + 1);
}

// The address on a line of the temporary's Elements.
std::string temporary_address(const std::string& line)
{
    const std::size_t start = trace_forms::fixed(trace_forms::temporary_element, 0).size();
    return line.substr(start, line.find(' ', start) - start);
}

// The expected trace is built row by row. The cells' addresses come from notes, while those of the
// block of rows and of each temporary can only be read from the trace itself.
TEST(Grid, SmallGridLaysItsRowsOutOneRowApartAndTearsDownAfterArray2)
{
    const ChildResult result = run_in_child([] {
        {
            Array2D grid(2, 2);
            note("cells0", &grid[0][0]);
            note("cells1", &grid[1][0]);
        }
        note_value("gone", 1);
        return 0;
    });
    const Lines lines = result.out_lines();
    // One line for the block of rows, 8 for each of the two rows, the 2 notes, then "Array2", two
    // "Array1" and "=gone 1": 23 lines.
    ASSERT_EQ(lines.size(), 1U + 2U * 8U + 2U + 4U) << result.out;
    const auto notes = notes_of(lines);
    const std::string block = last_word(lines[0]);
    Lines expected = {block_of_rows_line(block)};
    for (int i = 0; i < 2; ++i) {
        // The size of expected is the index of the next line to predict, 1 for row 0 and 9 for row
        // 1, which is where that row's temporary writes its first Element.
        const std::string temporary = temporary_address(lines[expected.size()]);
        const std::string cells = notes.at("cells" + std::to_string(i));
        // Each row is made as a temporary, assigned into its place and then reported as finished.
        // The "Array1" before the last line is the temporary's end, so the row must already own
        // its copy.
        const Lines row = {
            element_line(temporary, 0, 2),
            element_line(hex_plus(temporary, 4), 1, 2),
            assignment_line(row_address(block, i)),
            new_copy_line(cells),
            copy_line(cells, 0, 2),
            copy_line(hex_plus(cells, 4), 1, 2),
            "Array1",
            row_finished_line(row_address(block, i)),
        };
        expected.insert(expected.end(), row.begin(), row.end());
    }
    const Lines rest = {
        "=cells0 " + notes.at("cells0"), "=cells1 " + notes.at("cells1"), "Array2", "Array1", "Array1", "=gone 1",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines, expected);
    // Each row has its own cells; equal addresses would mean that the two share one block.
    EXPECT_NE(notes.at("cells0"), notes.at("cells1"));
}

TEST(Grid, RowIndexOutsideTheGridEndsTheProcessWithStatusOne)
{
    struct Case {
        int index;
        bool valid;
    };
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.index));
        const ChildResult result = run_in_child([&c] {
            Array2D grid(3, 1);
            note("row", &grid[c.index]);
            return 0;
        });
        const Lines lines = result.out_lines();
        // A row of length 1 writes 6 lines: its temporary's Element, the assignment, the new
        // block, the copied Element, "Array1" and the finished line. With the block of rows and
        // the line for the index that makes 20, and a valid index adds 4 for the teardown.
        ASSERT_EQ(lines.size(), c.valid ? 1U + 3U * 6U + 1U + 4U : 1U + 3U * 6U + 1U) << result.out;
        const std::string& reached = lines[1U + 3U * 6U];
        if (c.valid) {
            EXPECT_EQ(reached, "=row " + row_address(last_word(lines[0]), c.index));
            EXPECT_EQ(lines.back(), "Array1");
            EXPECT_EQ(result.status, 0);
        } else {
            // Nothing is destroyed after the message.
            EXPECT_EQ(reached, "Out of index range");
            EXPECT_EQ(result.status, 1);
        }
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.err, "");
    }
}

TEST(Grid, GridOfNoRowsNeverUsesTheRowLength)
{
    const ChildResult result = run_in_child([] {
        {
            // A length of -5 would throw as soon as one row was made with it. With no rows none is
            // made, and the grid is built and destroyed as usual.
            const Array2D grid(0, -5);
        }
        Array2D grid(0, 2);
        // Even index 0 is outside a grid of no rows. The process ends here, so the second grid
        // writes no "Array2".
        grid[0];
        return 0;
    });
    const Lines lines = result.out_lines();
    ASSERT_EQ(lines.size(), 4U) << result.out;
    EXPECT_EQ(lines[0], block_of_rows_line(last_word(lines[0])));
    EXPECT_EQ(lines[1], "Array2");
    EXPECT_EQ(lines[2].rfind(block_of_rows_line(""), 0), 0U);
    EXPECT_EQ(lines[3], "Out of index range");
    EXPECT_EQ(result.status, 1);
}

// With no Elements to trace or copy, what is left of each row is the assignment, the new block,
// the temporary's "Array1" and the finished line.
TEST(Grid, RowsOfLengthZeroTraceFourLinesEachAndHaveNoValidElement)
{
    const ChildResult result = run_in_child([] {
        Array2D grid(3, 0);
        // Row 2 exists, so the grid lets this index through; it is the row's own check that
        // refuses Element 0.
        grid[2][0];
        return 0;
    });
    const Lines lines = result.out_lines();
    ASSERT_EQ(lines.size(), 1U + 3U * 4U + 1U) << result.out;
    const std::string block = last_word(lines[0]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::size_t first = 1U + 4U * static_cast<std::size_t>(i);
        EXPECT_EQ(lines[first], assignment_line(row_address(block, i)));
        // The address is taken from the very line it is compared with, so this checks the line's
        // form and not where the block lies.
        EXPECT_EQ(lines[first + 1], new_copy_line(last_word(lines[first + 1])));
        EXPECT_EQ(lines[first + 2], "Array1");
        EXPECT_EQ(lines[first + 3], row_finished_line(row_address(block, i)));
    }
    EXPECT_EQ(lines.back(), "Out of index range");
    EXPECT_EQ(result.status, 1);
}

// The block of two default rows is already there when the temporary for row 0 throws, so both rows
// have to be destroyed on the way out.
TEST(Grid, NegativeRowLengthFailsAtRowZeroAndDestroysTheRows)
{
    const ChildResult result = run_in_child([] {
        try {
            const Array2D grid(2, -1);
        } catch (const std::bad_array_new_length&) {
            note_value("rejected", 1);
        }
        return 0;
    });
    const Lines lines = result.out_lines();
    ASSERT_EQ(lines.size(), 4U) << result.out;
    EXPECT_EQ(lines[0].rfind(block_of_rows_line(""), 0), 0U);
    // One "Array1" for each of the two rows, and no "Array2": the destructor of a grid does not
    // run when its constructor throws.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), (Lines{"Array1", "Array1", "=rejected 1"}));
}

TEST(Grid, NegativeRowCountFailsBeforeAnyLine)
{
    if (under_address_sanitizer) {
        GTEST_SKIP() << "the sanitizer's allocator aborts on an impossible size instead of throwing";
    }
    const ChildResult result = run_in_child([] {
        // std::bad_alloc is the base of std::bad_array_new_length, so the handler accepts both a
        // count that the new expression rejects and a size that the allocator refuses.
        try {
            const Array2D grid(-1, 2);
        } catch (const std::bad_alloc&) {
            note_value("rejected", 1);
        }
        return 0;
    });
    // The note is the whole output, so not even the line for the block of rows was written before
    // the failure.
    EXPECT_EQ(result.out, "=rejected 1\n");
    EXPECT_EQ(result.err, "");
}

} // namespace
