// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "expected_lines.h"
#include "grid_demo/array1d.h"
#include "trace_notes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The note between construction and the end of the scope splits the output: a line from the
// default constructor would come before "=built 0", and the destructor's "Array1" must come after
// it.
TEST(Row, DefaultRowWritesNothingUntilItIsDestroyed)
{
    // The body runs in a child process whose output is captured, and the value it returns becomes
    // the exit status. A row that ends its process on a bad index therefore ends the child and not
    // the test.
    const ChildResult result = run_in_child([] {
        {
            const Array1D row;
            note_value("built", 0);
        }
        return 0;
    });
    EXPECT_EQ(result.out, "=built 0\nArray1\n");
    EXPECT_EQ(result.err, "");
}

// The row's trace is written before the child can note its block's address, so the parent first
// collects the notes and then builds the element lines it expects from them.
TEST(Row, RowOfLengthNTracesEachElementFourBytesApartStartingAtZero)
{
    for (const int length : {1, 2, 5}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const ChildResult result = run_in_child([length] {
            Array1D row(length);
            note("block", &row[0]);
            for (int i = 0; i < length; ++i) {
                note_value("value", row[i]);
            }
            return 0;
        });
        const Lines lines = result.out_lines();
        const std::string block = notes_of(lines).at("block");
        Lines expected;
        for (int i = 0; i < length; ++i) {
            // An Element takes 4 bytes, so Element i lies at block + 4 * i: in the row of 5, the
            // last one is at block + 16.
            expected.push_back(element_line(hex_plus(block, 4 * static_cast<std::uintptr_t>(i)), i, length));
        }
        expected.push_back("=block " + block);
        // One "=value 0" for each Element: a new row's Elements are all zero.
        expected.insert(expected.end(), static_cast<std::size_t>(length), "=value 0");
        expected.push_back("Array1");
        EXPECT_EQ(lines, expected);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
    }
}

// The block's address is noted before and after the assignment. An equal address, with no copy
// line and no "Array1" between the notes, shows that the block was neither replaced nor given up.
TEST(Row, SelfAssignmentWritesOnlyItsOwnLineAndKeepsTheRow)
{
    const ChildResult result = run_in_child([] {
        Array1D row(2);
        row[0] = 7;
        row[1] = 8;
        note("row", &row);
        note("block", &row[0]);
        // The reference makes this a self-assignment without the literal row = row, which some
        // compilers warn about.
        const Array1D& same = row;
        row = same;
        note("block_after", &row[0]);
        note_value("first", row[0]);
        note_value("last", row[1]);
        return 0;
    });
    const Lines lines = result.out_lines();
    const auto notes = notes_of(lines);
    const Lines expected = {
        element_line(notes.at("block"), 0, 2),
        element_line(hex_plus(notes.at("block"), 4), 1, 2),
        "=row " + notes.at("row"),
        "=block " + notes.at("block"),
        assignment_line(notes.at("row")),
        "=block_after " + notes.at("block"),
        "=first 7",
        "=last 8",
        "Array1",
    };
    EXPECT_EQ(lines, expected);
}

// The target starts without Elements, so both the block and the length have to come from the
// source.
TEST(Row, AssigningALongerRowReplacesTheBlockWithACopy)
{
    const ChildResult result = run_in_child([] {
        Array1D source(2);
        source[0] = 5;
        source[1] = 6;
        Array1D target;
        note("source_block", &source[0]);
        note("target", &target);
        target = source;
        note("target_block", &target[0]);
        // Both Elements go into one number: 5 * 10 + 6 gives 56.
        note_value("copied", target[0] * 10 + target[1]);
        note("source_block_after", &source[0]);
        note_value("source", source[0] * 10 + source[1]);
        // Index 2 is one past the end of the copied row, so the refusal shows that the target took
        // over the length 2. It also ends the process at once, which is why no "Array1" follows in
        // the expected lines.
        target[2];
        return 0;
    });
    const Lines lines = result.out_lines();
    const auto notes = notes_of(lines);
    // The child notes this address only after the assignment, but the copy's lines that come
    // before the note are checked against it too.
    const std::string copy = notes.at("target_block");
    const Lines expected = {
        element_line(notes.at("source_block"), 0, 2),
        element_line(hex_plus(notes.at("source_block"), 4), 1, 2),
        "=source_block " + notes.at("source_block"),
        "=target " + notes.at("target"),
        assignment_line(notes.at("target")),
        new_copy_line(copy),
        copy_line(copy, 0, 2),
        copy_line(hex_plus(copy, 4), 1, 2),
        "=target_block " + copy,
        "=copied 56",
        "=source_block_after " + notes.at("source_block"),
        "=source 56",
        "Out of index range",
    };
    EXPECT_EQ(lines, expected);
    // Both rows are alive when their addresses are noted, so different addresses mean that the
    // target has a block of its own.
    EXPECT_NE(copy, notes.at("source_block"));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
}

TEST(Row, AssigningAnEmptyRowLeavesAFreshEmptyBlock)
{
    const ChildResult result = run_in_child([] {
        const Array1D source;
        Array1D target(2);
        note("target", &target);
        target = source;
        // The emptied row has no Element 0. The refusal shows that its old length of 2 is gone.
        target[0];
        return 0;
    });
    const Lines lines = result.out_lines();
    // Two element lines of the target and its note come first, at 0 to 2; the assignment, the new
    // block and the refusal follow at 3 to 5.
    ASSERT_EQ(lines.size(), 6U) << result.out;
    EXPECT_EQ(lines[3], assignment_line(notes_of(lines).at("target")));
    // An empty row has no Element whose address could be noted, so only the fixed start of the
    // line is compared.
    EXPECT_EQ(lines[4].rfind(new_copy_line(""), 0), 0U) << lines[4];
    EXPECT_EQ(lines[5], "Out of index range");
    EXPECT_EQ(result.status, 1);
}

TEST(Row, ChainedAssignmentCopiesRightToLeft)
{
    const ChildResult result = run_in_child([] {
        Array1D source(3);
        source[2] = 9;
        Array1D middle;
        Array1D target;
        note("middle", &middle);
        note("target", &target);
        // This groups as target = (middle = source): middle is filled first, and its assignment
        // gives middle back as the source for target.
        target = middle = source;
        note("middle_block", &middle[0]);
        note("target_block", &target[0]);
        // 9 * 10 + 9 gives 99 only if the last Element reached both rows.
        note_value("last", target[2] * 10 + middle[2]);
        return 0;
    });
    const Lines lines = result.out_lines();
    const auto notes = notes_of(lines);
    const std::string& middle_block = notes.at("middle_block");
    const std::string& target_block = notes.at("target_block");
    const Lines expected_copies = {
        assignment_line(notes.at("middle")),
        new_copy_line(middle_block),
        copy_line(middle_block, 0, 3),
        copy_line(hex_plus(middle_block, 4), 1, 3),
        copy_line(hex_plus(middle_block, 8), 2, 3),
        assignment_line(notes.at("target")),
        new_copy_line(target_block),
        copy_line(target_block, 0, 3),
        copy_line(hex_plus(target_block, 4), 1, 3),
        copy_line(hex_plus(target_block, 8), 2, 3),
    };
    ASSERT_GE(lines.size(), 5 + expected_copies.size());
    EXPECT_EQ(Lines(lines.begin() + 5, lines.begin() + 5 + static_cast<long>(expected_copies.size())), expected_copies);
    EXPECT_EQ(notes.at("last"), "99");
    EXPECT_NE(middle_block, target_block);
}

TEST(Row, IndexOutsideTheRowEndsTheProcessWithStatusOne)
{
    struct Case {
        int index;
        bool valid;
    };
    // For a row of 3, the indexes 0 and 2 are the ends of the valid range and -1 and 3 the nearest
    // outside it. INT32_MIN is the lowest int there is.
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{2, true}, Case{3, false}, Case{INT32_MIN, false}}) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        const ChildResult result = run_in_child([&c] {
            Array1D row(3);
            note("block", &row[0]);
            note("element", &row[c.index]);
            return 0;
        });
        const Lines lines = result.out_lines();
        // Three element lines and the block's note make 4. A valid index adds its own note and the
        // destructor's line, 6 in all; a refused one adds the message alone, 5 in all.
        ASSERT_EQ(lines.size(), c.valid ? 6U : 5U) << result.out;
        const std::string block = notes_of(lines).at("block");
        if (c.valid) {
            // Index 2 gives block + 8. The cast to unsigned is reached only for valid indexes, so
            // it never sees a negative one.
            EXPECT_EQ(lines[4], "=element " + hex_plus(block, 4 * static_cast<std::uintptr_t>(c.index)));
            EXPECT_EQ(lines[5], "Array1");
            EXPECT_EQ(result.status, 0);
        } else {
            // Nothing is destroyed after the message.
            EXPECT_EQ(lines[4], "Out of index range");
            EXPECT_EQ(result.status, 1);
        }
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.err, "");
    }
}

// The note is written only in the handler, and the whole output must equal it. No element line may
// come before the throw, and no "Array1" appears since a row whose constructor throws is never
// destroyed.
TEST(Row, NegativeLengthIsRejectedBeforeAnyLine)
{
    for (const int length : {-1, INT32_MIN}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const ChildResult result = run_in_child([length] {
            try {
                const Array1D row(length);
            } catch (const std::bad_array_new_length&) {
                note_value("rejected", 1);
            }
            return 0;
        });
        EXPECT_EQ(result.out, "=rejected 1\n");
    }
}

} // namespace
