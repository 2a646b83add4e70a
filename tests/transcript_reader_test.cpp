// SPDX-License-Identifier: MIT
// The reader of the transcript's grammar, in-process: what it tells of each
// line, its summary, its records through the JSON view, and the first line
// that cannot be right.
#include "harness/reader_harness.h"
#include "json_view.h"
#include "number_text.h"
#include "output_buffer.h"
#include "transcript_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// What the reader told a view, each line as "N|text|explanation|taken|given back".
struct Told {
    // In the order told, so line n of the transcript is lines[n - 1]. For an inconsistent
    // transcript the list ends just before the line at fault.
    std::vector<std::string> lines;
    // Stays empty for an inconsistent transcript, which the table of problems below checks.
    std::string summary;
    std::string problem;
    TranscriptReader::Result result = TranscriptReader::Result::consistent;
};

// Runs the whole transcript through the reader and flattens what the recording view heard into
// strings that a test can compare whole. The facts of the records are skipped here; the tests that
// need them read the transcript through json_of.
Told read_transcript(const std::string& transcript)
{
    const Reading reading = read_in_process(transcript, RecordingView::Facts::skipped);
    Told told;
    for (const ToldLine& line : reading.lines) {
        told.lines.push_back(line.joined());
    }
    told.summary = reading.summary;
    told.problem = reading.problem;
    told.result = reading.outcome.result;
    return told;
}

// A transcript of a grid of rows x length with these addresses: the block
// of rows at 0x1000 with rows of row_size bytes, each temporary at 0x8000, row i's
// copy at 0x4000 + 0x100 i.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the grid's size, then its rows', as the lab takes them
std::string transcript(int rows, int length, unsigned long row_size = 16)
{
    std::string text = "arr2 new   1000\n";
    for (int i = 0; i < rows; ++i) {
        const unsigned long row = 0x1000UL + row_size * static_cast<unsigned long>(i);
        const unsigned long copy = 0x4000UL + 0x100UL * static_cast<unsigned long>(i);
        for (int k = 0; k < length; ++k) {
            text += "[1] arr1 new   " + hex(0x8000UL + 4UL * static_cast<unsigned long>(k)) + "    " +
                    std::to_string(k) + "   len:" + std::to_string(length) + "\n";
        }
        text += "operator=   this  :  " + hex(row) + "\n";
        text += "[deep_copy] arr1 new    " + hex(copy) + "\n";
        for (int k = 0; k < length; ++k) {
            text += "[deep_copy]   " + hex(copy + 4UL * static_cast<unsigned long>(k)) + "    " + std::to_string(k) +
                    "   len:" + std::to_string(length) + "\n";
        }
        // This "Array1" is the temporary going away. The line carries no address, so the reader
        // must tell it from a row's release by where it stands.
        text += "Array1\n&arr2[i] Array1D()   " + hex(row) + "\n";
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < length; ++j) {
            text += "main    " + hex(0x1000UL + row_size * static_cast<unsigned long>(i)) + "  " +
                    hex(0x4000UL + 0x100UL * static_cast<unsigned long>(i) + 4UL * static_cast<unsigned long>(j)) +
                    "  1\n";
        }
    }
    // The read that follows the cells is at row 1, Element 1, so a grid with fewer than two of
    // either ends at the range error, with no line that releases anything.
    if (rows < 2 || length < 2) {
        return text + "Out of index range\n";
    }
    text += "1\nArray2\n";
    // The lines are all alike; the reader gives them to the rows from the last to the first.
    for (int i = 0; i < rows; ++i) {
        text += "Array1\n";
    }
    return text;
}

TEST(TranscriptReader, NamesEveryBlockOnTheLineThatTakesOrGivesItBack)
{
    // Two rows of two are the smallest grid that shows a distance between rows and still runs to
    // its normal end.
    const Told told = read_transcript(transcript(2, 2));
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    const std::string first =
        "1|arr2 new   1000|block of rows G taken: its rows from G0 on, past the row count new[] keeps in front of "
        "them: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' rules; every row starts "
        "with an "
        "empty block|G ||";
    const std::vector<std::string> expected = {
        first,
        "2|[1] arr1 new   8000    0   len:2|row 0: temporary of 2 Elements taken, T0; Element 0 at T0|T0 ||",
        "3|[1] arr1 new   8004    1   len:2|Element 1 at T0+4|||",
        std::string("4|operator=   this  :  1000|row 0 at G0 assigned from a temporary of 2 Elements; its empty ") +
            "block Z0 given back|Z0@1 |Z0 |",
        "5|[deep_copy] arr1 new    4000|row 0: its own block taken, E0|E0 ||",
        "6|[deep_copy]   4000    0   len:2|Element 0 copied to E0|||",
        "7|[deep_copy]   4004    1   len:2|Element 1 copied to E0+4|||",
        "8|Array1|temporary released, T0 given back||T0 |",
        "9|&arr2[i] Array1D()   1000|row 0 finished at G0|||",
    };
    // Without this the range of nine lines taken below could run past the end of a shorter list.
    ASSERT_GE(told.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(told.lines.begin(), told.lines.begin() + 9), expected);
    EXPECT_EQ(told.lines[11], "12|operator=   this  :  1010|row 1 at G1 = G0 + 16 assigned from a temporary of 2 "
                              "Elements; its empty block Z1 given back; so a 64-bit run: the row count in front of "
                              "row 0 takes 8 bytes on x86-64 and AArch64 Linux, by their C++ ABIs' rule|Z1@1 |Z1 |");
    // Row 0 is released last, so this one line accounts for two blocks, its own and then the block
    // of rows.
    EXPECT_EQ(told.lines.back(), "25|Array1|row 0 released, E0 given back; then the block of rows G||E0 G |");
}

TEST(TranscriptReader, SummarisesFromTheModelAndElidesABigGrid)
{
    const Told told = read_transcript(transcript(10, 10));
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    // The 31 blocks are 1 block of rows and, for each of the 10 rows, an empty block, a temporary
    // and a copy. Ten rows and ten cells are both enough to be shortened: rows 4 and 5 fall out of
    // the middle of the map, and each row shows 8 of its cells before the dots.
    EXPECT_EQ(told.summary, "Summary\n"
                            "  Grid: 10 rows of 10 Elements\n"
                            "  Row size: 16 bytes (G1 - G0); Element size: 4 bytes\n"
                            "  Storage blocks: 31 taken (the block of rows, 10 empty row blocks, 10 temporaries, 10 "
                            "row copies), 31 given back, 0 still held at the end\n"
                            "  Memory map:\n"
                            "    G0 1000  block E0 4000  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G1 1010  block E1 4100  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G2 1020  block E2 4200  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G3 1030  block E3 4300  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    ... (2 rows more)\n"
                            "    G6 1060  block E6 4600  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G7 1070  block E7 4700  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G8 1080  block E8 4800  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G9 1090  block E9 4900  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "  Leaks: cannot be seen without the lab's lines (grid_lab --requests), which tell each "
                            "block still held at the end\n"
                            "  Ended: normally: the grid and every block were given back, as far as the transcript "
                            "shows.\n");
}

TEST(TranscriptReader, AnInvalidIndexLeavesTheGridHeld)
{
    const Told told = read_transcript(transcript(1, 2));
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    // Taken are G, Z0, T0 and E0. Z0 went back at the assignment and T0 after the copy, so G and
    // E0 are the 2 still held when the index error ends the run. The counts of one also check the
    // singular wording.
    EXPECT_NE(told.summary.find("4 taken (the block of rows, 1 empty row block, 1 temporary, 1 row copy), 2 given "
                                "back, 2 still held at the end\n"),
              std::string::npos)
        << told.summary;
    EXPECT_NE(told.summary.find("  Ended: an invalid index: row 1 is outside a grid of 1 row; nothing was "
                                "destroyed, the process gives the rest back.\n"),
              std::string::npos);
}

// Rows of a failed grid are destroyed the last first; only the number of
// lines tells how many there were, and so which row each line is.
TEST(TranscriptReader, NamesTheRowsAStorageFailureDestroysTheLastFirst)
{
    // The reader cannot name the rows until the run of "Array1" lines is over, so tail covers the
    // whole run and not just its first line.
    struct Case {
        const char* failure;
        std::string transcript;
        std::vector<std::string> tail; // the explanations of the last lines
    };
    const std::string full = transcript(3, 2);
    // Returns the first count lines with their line ends. count must not exceed the lines of full:
    // past the last one find returns npos, and adding 1 would bring the position back to 0.
    const auto first_lines = [&full](int count) {
        std::size_t at = 0;
        for (int k = 0; k < count; ++k) {
            at = full.find('\n', at) + 1;
        }
        return full.substr(0, at);
    };
    // Ends in a newline as a line of the transcript; the expected text below cuts that last
    // character off.
    const std::string failed = "grid_demo: the grid could not be built: std::bad_alloc\n";
    // The number of "Array1" lines decides each case of three rows. Two of them with no
    // block-of-rows line mean that rows 0 and 1 existed and row 2's empty block failed. After 9
    // lines row 0 is complete, and three releases are just the rows, so row 1's temporary was
    // never made. After 12 lines row 1 has been assigned, and a fourth release is its temporary,
    // so the copy failed; row 1 then holds nothing, since Z1 had already gone back.
    const std::vector<Case> cases = {
        {"row 2's empty block",
         "Array1\nArray1\n" + failed,
         {"1|Array1|a storage failure: row 2's empty block could not be made; row 1 destroyed, Z1 given back|G Z0 Z1 "
          "|Z1 |",
          "2|Array1|row 0 destroyed, Z0 given back; then the block of rows G||Z0 G |",
          "3|" + failed.substr(0, failed.size() - 1) + "|the program reports the failure: std::bad_alloc|||"}},
        {"row 1's temporary",
         first_lines(9) + "Array1\nArray1\nArray1\n",
         {"10|Array1|a storage failure: row 1's temporary could not be made; row 2 destroyed, Z2 given back|Z2@1 "
          "|Z2 |",
          "11|Array1|row 1 destroyed, Z1 given back|Z1@1 |Z1 |",
          "12|Array1|row 0 destroyed, E0 given back; then the block of rows G||E0 G |"}},
        {"row 1's copy",
         first_lines(12) + "Array1\nArray1\nArray1\nArray1\n",
         {"13|Array1|a storage failure: row 1's copy could not be made; the temporary released as the failure "
          "passes out, T1 given back||T1 |",
          "14|Array1|row 2 destroyed, Z2 given back|Z2@1 |Z2 |",
          "15|Array1|row 1 destroyed; it holds no block, its empty one went back before the copy|||",
          "16|Array1|row 0 destroyed, E0 given back; then the block of rows G||E0 G |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const Told told = read_transcript(c.transcript);
        ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
        // Keeps the iterator arithmetic of the next check inside the list.
        ASSERT_GE(told.lines.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(told.lines.end() - static_cast<long>(c.tail.size()), told.lines.end()),
                  c.tail);
        // A failed build has to leave nothing behind, wherever it failed, even in the two cases
        // whose transcript lacks the program's report of the failure.
        EXPECT_NE(told.summary.find(" 0 still held at the end\n"), std::string::npos) << told.summary;
    }
}

TEST(TranscriptReader, TheFirstLineThatCannotBeRightIsTheProblem)
{
    // lines_told is the number of lines explained before the problem, one less than the line the
    // problem names, and 0 for empty input.
    struct Case {
        const char* what;
        std::string transcript;
        std::string problem;
        std::size_t lines_told;
    };
    // The cases that edit this transcript start from one the reader accepts, so the edit alone
    // accounts for the problem.
    const std::string good = transcript(2, 2);
    // Every occurrence, so that the lines after still agree with the change.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        // The search goes on behind the inserted text, so a replacement that contains the text it
        // replaces cannot be found again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    // The lines in front of line n ending in before, the others in after.
    const auto ends_changed = [&good](std::size_t n, const char* before, const char* after) {
        std::string text;
        std::size_t line = 1;
        for (const char c : good) {
            text += c == '\n' ? (line++ < n ? before : after) : std::string(1, c);
        }
        return text;
    };
    const std::vector<Case> cases = {
        {"empty", "", "line 1: the input is empty; expected the grid's block of rows (\"arr2 new   <address>\")", 0},
        {"a temporary on the block of rows", replaced("8000    0", "1000    0"),
         "line 2: expected row 0's temporary in a block of its own, found \"[1] arr1 new   1000    0   len:2\" (it "
         "overlaps G, held since line 1)",
         1},
        {"row 1's copy not begun", replaced("arr1 new    4100", "arr1 new    x"),
         R"(line 13: expected row 1's new block ("[deep_copy] arr1 new    ..."), found "[deep_copy] arr1 new    x")",
         12},
        {"a copy on the temporary", replaced("arr1 new    4000", "arr1 new    8004"),
         "line 5: expected a block of row 0's own, found \"[deep_copy] arr1 new    8004\" (it overlaps T0, held "
         "since line 2)",
         4},
        {"a copy where row 1 turns out to lie", replaced("400", "101"),
         "line 12: expected row 1 at G1 clear of every other block still held, found \"operator=   this  :  1010\" "
         "(it overlaps E0, held since line 5)",
         11},
        {"the program's report where no storage failed",
         good + "grid_demo: the grid could not be built: "
                "std::bad_alloc\n",
         "line 26: expected the end of the transcript, found \"grid_demo: the grid could not be built: "
         "std::bad_alloc\"",
         25},
        {"rows too close to hold a row", replaced("this  :  1010", "this  :  1003"),
         "line 12: expected row 1's assignment at a row's size past row 0, found \"operator=   this  :  1003\" (rows 3 "
         "bytes apart cannot each hold a pointer and a length)",
         11},
        {"rows past the end of memory",
         "arr2 new   ffffffffffffffe8\noperator=   this  :  ffffffffffffffe8\n[deep_copy] arr1 new    1000\nArray1\n"
         "&arr2[i] Array1D()   ffffffffffffffe8\noperator=   this  :  fffffffffffffff8\n",
         "line 6: expected row 1 inside memory, found \"operator=   this  :  fffffffffffffff8\" (it runs past the end "
         "of memory)",
         5},
        {"a line too long", "arr2 new   1000\n" + std::string(5000, 'x') + "\n",
         "line 2: a line longer than 4096 characters; not a transcript", 1},
        {"Windows line ends, then a plain one", ends_changed(4, "\r\n", "\n"),
         "line 4: ends in LF where the lines before it end in CRLF; not a transcript", 3},
        {"plain line ends, then a Windows one", ends_changed(2, "\n", "\r\n"),
         "line 2: ends in CRLF where the line before it ends in LF; not a transcript", 1},
        {"a negative length's failure for an empty row block",
         "Array1\ngrid_demo: the grid could not be built: std::bad_array_new_length\n",
         "line 2: expected \"grid_demo: the grid could not be built: std::bad_alloc\", found \"grid_demo: the grid "
         "could not be built: std::bad_array_new_length\"",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Told told = read_transcript(c.transcript);
        EXPECT_EQ(told.result, TranscriptReader::Result::inconsistent);
        EXPECT_EQ(told.problem, c.problem);
        EXPECT_EQ(told.lines.size(), c.lines_told);
        // No summary is given for a transcript that cannot be right, not even of the lines before
        // the problem.
        EXPECT_EQ(told.summary, "");
    }
}

// Row 1 ends at the very end of memory, which it may; the run then stops.
TEST(TranscriptReader, ARowMayEndAtTheEndOfMemory)
{
    // Row 1 lies at fffffffffffffff0 and is 16 bytes long, so its last byte is the highest address
    // there is. An end computed as start plus size would wrap to 0 here, and the reader must not
    // take that for an overrun.
    const Told told = read_transcript(
        "arr2 new   ffffffffffffffe0\noperator=   this  :  ffffffffffffffe0\n[deep_copy] arr1 new    1000\nArray1\n"
        "&arr2[i] Array1D()   ffffffffffffffe0\noperator=   this  :  fffffffffffffff0\n");
    EXPECT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    EXPECT_EQ(told.lines.size(), 6U);
    // A transcript that merely stops is consistent, and the summary says at which line it stopped.
    EXPECT_NE(told.summary.find("  Ended: the transcript stops at line 6: "), std::string::npos) << told.summary;
}

TEST(TranscriptReader, TellsARequestOfAnImpossibleSizeAsItIs)
{
    // The size is 2^64 - 1, the largest the parser reads, and must come back digit for digit.
    const Told told = read_transcript("grid_lab: request 1: 18446744073709551615 bytes: fails\n"
                                      "grid_demo: the grid could not be built: std::bad_alloc\n");
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    ASSERT_FALSE(told.lines.empty());
    // The fields for blocks taken and given back are empty, because a failed request takes
    // nothing.
    EXPECT_EQ(told.lines[0], "1|grid_lab: request 1: 18446744073709551615 bytes: fails|storage request 1: "
                             "18446744073709551615 bytes: it fails with std::bad_alloc|||");
}

// The JSON Lines of a transcript, as the reader and the JSON view tell it.
std::vector<std::string> json_of(const std::string& transcript)
{
    // The same reader as in read_transcript, but with the JSON view as its listener and the output
    // collected as text.
    const std::string text = written_through([&transcript](OutputBuffer& out) {
        JsonView json(out);
        read_into(json, transcript);
    });
    std::vector<std::string> records;
    std::string record;
    for (const char c : text) {
        // A record counts only once its newline has come. Text after the last newline would be
        // dropped, which the callers that compare the number of records would notice.
        if (c == '\n') {
            records.push_back(record);
            record.clear();
        } else {
            record += c;
        }
    }
    return records;
}

// A record's facts: the fields from "kind" on, without the closing brace.
std::string facts_of(const std::string& record)
{
    // A record without "kind" is returned whole, so the failed comparison shows what was there
    // instead. The length size - at - 1 leaves out just the closing brace.
    const std::size_t at = record.find(R"("kind":)");
    return at == std::string::npos ? record : record.substr(at, record.size() - at - 1);
}

// A fact a record holds only where it applies: nothing where the value is
// "null".
std::string optional_fact(const char* name, const char* value)
{
    // value is JSON text and goes in unchanged, so a string has to bring its own quotes, as in
    // R"("temporary")". The result begins with a comma and can be appended directly to the facts
    // before it.
    return std::string(value) == "null" ? std::string() : std::string(",\"") + name + "\":" + value;
}

// What the row holds after a line that changes it, and after one that leaves it holding no block.
std::string holds(int row, const char* block, int length, const char* since = "")
{
    // block is JSON text as well: null for a row without a block, or a quoted name such as "E0".
    return R"(,"holds":[{"row":)" + std::to_string(row) + R"(,"block":)" + block + R"(,"length":)" +
           std::to_string(length) + since + "}]";
}

// A row that has given its block back also has the length 0. The row whose copy failed is the
// exception, and its case calls holds directly.
std::string empty_after(int row)
{
    return holds(row, "null", 0);
}

TEST(TranscriptReader, EveryRecordCarriesTheFactsOfItsLine)
{
    const std::vector<std::string> records = json_of(transcript(2, 2));
    // One record for each of the 25 lines, and the summary as the last.
    ASSERT_EQ(records.size(), 26U);
    // row and element are written in every record, as null where they do not apply, while role and
    // row_address are left out altogether. The order of the fields is part of what is compared.
    const auto facts = [](const char* kind, const char* row, const char* element, const char* role,
                          const char* row_address) {
        return std::string(R"("kind":")") + kind + R"(","row":)" + row + R"(,"element":)" + element +
               optional_fact("role", role) + optional_fact("row_address", row_address);
    };
    // A row's holdings appear only where they change: at the assignment it drops to no block, at
    // the copy's block it gains E0 or E1 with length 2, and at its release it is empty again. The
    // two release records at the end, row 1 and then row 0, come from identical lines.
    const std::vector<std::string> expected = {
        facts("rows_block", "null", "null", "null", "null"),
        facts("temporary_element", "0", "0", "null", "null"),
        facts("temporary_element", "0", "1", "null", "null"),
        facts("assignment", "0", "null", "null", R"("1000")") + empty_after(0),
        facts("copy_block", "0", "null", "null", "null") + holds(0, R"("E0")", 2),
        facts("copied_element", "0", "0", "null", "null"),
        facts("copied_element", "0", "1", "null", "null"),
        facts("temporary_released", "0", "null", R"("temporary")", "null"),
        facts("row_finished", "0", "null", "null", R"("1000")"),
        facts("temporary_element", "1", "0", "null", "null"),
        facts("temporary_element", "1", "1", "null", "null"),
        facts("assignment", "1", "null", "null", R"("1010")") + empty_after(1),
        facts("copy_block", "1", "null", "null", "null") + holds(1, R"("E1")", 2),
        facts("copied_element", "1", "0", "null", "null"),
        facts("copied_element", "1", "1", "null", "null"),
        facts("temporary_released", "1", "null", R"("temporary")", "null"),
        facts("row_finished", "1", "null", "null", R"("1010")"),
        facts("cell_written", "0", "0", "null", R"("1000")") + R"(,"block":"E0")",
        facts("cell_written", "0", "1", "null", R"("1000")") + R"(,"block":"E0")",
        facts("cell_written", "1", "0", "null", R"("1010")") + R"(,"block":"E1")",
        facts("cell_written", "1", "1", "null", R"("1010")") + R"(,"block":"E1")",
        facts("value_read", "null", "null", "null", "null") + R"(,"read":[1,1,1])",
        facts("grid_released", "null", "null", "null", "null"),
        facts("row_released", "1", "null", R"("row")", "null") + empty_after(1),
        facts("row_released", "0", "null", R"("row")", "null") + empty_after(0),
    };
    // Runs over the 25 expected lines only; the summary record behind them is not compared here.
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(facts_of(records[n]), expected[n]) << "line " << n + 1;
    }
}

// The lines that undo a storage failure say which step they are, and the
// lab's lines which request and block they concern.
TEST(TranscriptReader, TheUndoingOfAFailureAndTheLabsLinesCarryTheirFacts)
{
    struct Case {
        const char* what;
        std::string transcript;
        std::vector<std::string> facts; // of each line, from the first
    };
    const std::string fails = "grid_demo: the grid could not be built: std::bad_alloc\n";
    // A program's line with no address, request or block; a lab's line.
    const auto plain = [](const char* kind, const char* row, const char* element, const char* role, const char* undo) {
        // undo names the step of the clean-up and appears only on lines that follow a storage
        // failure; a release in a normal run has a role but no undo.
        return std::string(R"("kind":")") + kind + R"(","row":)" + row + R"(,"element":)" + element +
               optional_fact("role", role) + optional_fact("undo", undo);
    };
    // Lab lines have no row or element, so both are fixed to null. A give-back names the request
    // that took the block but no size, which is why bytes may be absent.
    const auto lab_line = [](const char* kind, const char* request, const char* bytes, const char* block) {
        return std::string(R"("kind":")") + kind + R"(","row":null,"element":null)" +
               optional_fact("request", request) + optional_fact("bytes", bytes) + optional_fact("block", block);
    };
    const std::string error = plain("program_error", "null", "null", "null", "null") + R"(,"failure":"std::bad_alloc")";
    // In the first case three "Array1" lines follow row 0's assignment: one is the temporary, the
    // other two are rows 1 and 0, so the grid had two rows and row 0's copy failed. In the second,
    // request 3 fails after one empty row block was made, so only row 0 is destroyed, and its
    // block and G go back after that.
    const std::vector<Case> cases = {
        {"a copy that fails, without the lab's lines",
         "arr2 new   1000\n[1] arr1 new   8000    0   len:2\n[1] arr1 new   8004    1   len:2\n"
         "operator=   this  :  1000\nArray1\nArray1\nArray1\n" +
             fails,
         {plain("rows_block", "null", "null", "null", "null"), plain("temporary_element", "0", "0", "null", "null"),
          plain("temporary_element", "0", "1", "null", "null"),
          R"("kind":"assignment","row":0,"element":null,"row_address":"1000")" + empty_after(0),
          // The row whose copy failed holds no block, and the temporary's length.
          plain("temporary_released", "0", "null", R"("temporary")", R"("temporary")") + holds(0, "null", 2),
          plain("row_released", "1", "null", R"("row")", R"("row")") + empty_after(1),
          plain("row_released", "0", "null", R"("row")", R"("row")") + empty_after(0), error}},
        {"an empty row that fails, with the lab's lines",
         "grid_lab: request 1: 40 bytes at 1000\ngrid_lab: request 2: 0 bytes at 2000\n"
         "grid_lab: request 3: 0 bytes: fails\nArray1\ngrid_lab: give back 2000\ngrid_lab: give back 1000\n" +
             fails,
         {lab_line("request", "1", "40", R"("G")"), lab_line("request", "2", "0", R"("Z0")"),
          lab_line("failed_request", "3", "0", "null"),
          plain("row_released", "0", "null", R"("row")", R"("row")") + empty_after(0),
          lab_line("give_back", "2", "null", R"("Z0")"), lab_line("give_back", "1", "null", R"("G")"), error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> records = json_of(c.transcript);
        // The extra record is the summary. The check must stop the case on a mismatch, since the
        // loop below indexes records by the number of facts.
        ASSERT_EQ(records.size(), c.facts.size() + 1);
        for (std::size_t n = 0; n < c.facts.size(); ++n) {
            EXPECT_EQ(facts_of(records[n]), c.facts[n]) << "line " << n + 1;
        }
        EXPECT_NE(records.back().find(R"("ending":"storage_failure")"), std::string::npos) << records.back();
    }
}

// What the summary says of the count in front of row 0 follows from what the
// transcript shows: measured by the lab's lines, else the ABIs' rule for the
// width the rows and addresses show.
TEST(TranscriptReader, TheSummaryTellsWhatIsKnownOfTheCount)
{
    // count is the raw end of the summary record from the count's value on, not always one value:
    // the last case goes on with the failure field.
    struct Case {
        const char* what;
        std::string transcript;
        const char* count;
    };
    // One row of length 0 on a 32-bit run. Request 1 is 12 bytes at 0x1000 and row 0 starts at
    // 0x1004, which leaves 4 bytes in front for the count and 8 for the row. The copy may take
    // 0x2000 only because the empty block there was given back two lines earlier.
    const std::string lab_grid = "grid_lab: request 1: 12 bytes at 1000\ngrid_lab: request 2: 0 bytes at 2000\n"
                                 "arr2 new   1004\ngrid_lab: request 3: 0 bytes at 3000\noperator=   this  :  1004\n"
                                 "grid_lab: give back 2000\ngrid_lab: request 4: 0 bytes at 2000\n"
                                 "[deep_copy] arr1 new    2000\nArray1\ngrid_lab: give back 3000\n"
                                 "&arr2[i] Array1D()   1004\nOut of index range\n";
    // Rows 16 bytes apart mean 8 bytes of count, while rows 8 bytes apart leave both choices open.
    // With a single row there is no distance to go by, so the address decides: 0x1000 could belong
    // to either width, but 0x100000008 does not fit 32 bits. The lab's lines need no rule, because
    // they show where the request begins.
    const std::vector<Case> cases = {
        {"rows 16 bytes apart", transcript(2, 2), R"({"bytes":8,"by":"abi"})"},
        {"rows 8 bytes apart", transcript(2, 2, 8), R"({"bytes":null,"by":"abi","choices":[4,8]})"},
        {"one row, at a 32-bit address", transcript(1, 2), R"({"bytes":null,"by":"abi","choices":[4,8]})"},
        {"one row, at a wider address",
         "arr2 new   100000008\n[1] arr1 new   8000    0   len:1\noperator=   this  :  100000008\n"
         "[deep_copy] arr1 new    4000\n[deep_copy]   4000    0   len:1\nArray1\n"
         "&arr2[i] Array1D()   100000008\nmain    100000008  4000  1\nOut of index range\n",
         R"({"bytes":8,"by":"abi"})"},
        {"the lab's lines", lab_grid, R"({"bytes":4,"by":"request"})"},
        {"no block of rows", "grid_demo: the grid could not be built: std::bad_alloc\n",
         R"(null,"failure":"nothing_written")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> records = json_of(c.transcript);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().substr(0, 11), R"({"summary":)");
        const std::string end = std::string(R"("count":)") + c.count + "}}";
        // Compares the tail of the record. The min keeps the unsigned subtraction from wrapping
        // when a record is shorter than the text expected, so such a record fails the comparison
        // instead of throwing.
        EXPECT_EQ(records.back().substr(records.back().size() - std::min(records.back().size(), end.size())), end)
            << records.back();
    }
}

// The lab's transcript, with its lines, of a grid of rows x 2 on a 32-bit
// platform: rows 8 bytes apart, count bytes of row count in front of row 0
// (4 on x86, 8 on ARM). Request 1 takes the count and the rows at 0x1000,
// row i's empty block is at 0x2000 + 0x10 i and its copy takes its place,
// every temporary is at 0x3000.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the grid's rows, then the count's bytes in front of them
std::string lab_run_32(int rows, unsigned long count)
{
    // A pointer and a length of 4 bytes each.
    constexpr unsigned long row_size = 8;
    const auto rows_count = static_cast<unsigned long>(rows);
    // With 4 bytes of count the rows are at 0x1004, 0x100c and so on; with 8 they start at 0x1008.
    const auto row = [count](unsigned long i) {
        return hex(0x1000UL + count + row_size * i);
    };
    const auto block = [](unsigned long i) {
        return 0x2000UL + 0x10UL * i;
    };
    // Raised by each call of requested, so the calls have to be made in the order in which their
    // lines stand in the transcript.
    int request = 1;
    const auto requested = [&request](unsigned long bytes, unsigned long at) {
        return "grid_lab: request " + std::to_string(request++) + ": " + std::to_string(bytes) + " bytes at " +
               hex(at) + "\n";
    };
    // For four rows this is 4 + 32 = 36 bytes, or 8 + 32 = 40 with the wider count, the sizes the
    // explanations below quote.
    std::string text = requested(count + row_size * rows_count, 0x1000UL);
    for (unsigned long i = 0; i < rows_count; ++i) {
        text += requested(0, block(i));
    }
    text += "arr2 new   " + row(0) + "\n";
    for (unsigned long i = 0; i < rows_count; ++i) {
        text += requested(8, 0x3000UL);
        text += "[1] arr1 new   3000    0   len:2\n[1] arr1 new   3004    1   len:2\n";
        // The empty block must go back before the next request, which takes the same address for
        // the copy. In the other order two held blocks would overlap, and the reader would report
        // that.
        text += "operator=   this  :  " + row(i) + "\ngrid_lab: give back " + hex(block(i)) + "\n";
        text += requested(8, block(i));
        text += "[deep_copy] arr1 new    " + hex(block(i)) + "\n[deep_copy]   " + hex(block(i)) +
                "    0   len:2\n[deep_copy]   " + hex(block(i) + 4) + "    1   len:2\n";
        text += "Array1\ngrid_lab: give back 3000\n&arr2[i] Array1D()   " + row(i) + "\n";
    }
    for (unsigned long i = 0; i < rows_count; ++i) {
        text += "main    " + row(i) + "  " + hex(block(i)) + "  1\n";
        text += "main    " + row(i) + "  " + hex(block(i) + 4) + "  1\n";
    }
    text += "1\nArray2\n";
    // Tests i and then lowers it, so the body sees rows_count - 1 down to 0. A condition of i >= 0
    // would hold forever for an unsigned i.
    for (unsigned long i = rows_count; i-- > 0;) {
        text += "Array1\ngrid_lab: give back " + hex(block(i)) + "\n";
    }
    return text + "grid_lab: give back 1000\n";
}

// The transcript alone, as grid_demo writes it, without the lab's lines.
std::string without_lab_lines(const std::string& transcript)
{
    std::string text;
    std::size_t at = 0;
    while (at < transcript.size()) {
        // Each line must end in a newline, the last one too: without it find returns npos, end
        // becomes 0 and the loop starts over. What lab_run_32 returns ends in one.
        const std::size_t end = transcript.find('\n', at) + 1;
        const std::string line = transcript.substr(at, end - at);
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the lab's prefix.
        if (line.rfind("grid_lab: ", 0) != 0) {
            text += line;
        }
        at = end;
    }
    return text;
}

std::string explanation_of(const std::string& told_line)
{
    // Finds the second bar, behind the line's number and text; the explanation runs from there to
    // the third. For "8|Array1|temporary released, T0 given back||T0 |" that is "temporary
    // released, T0 given back". Neither the text nor the explanation may contain a bar.
    const std::size_t text_end = told_line.find('|', told_line.find('|') + 1);
    return told_line.substr(text_end + 1, told_line.find('|', text_end + 1) - text_end - 1);
}

// 32-bit runs: x86 keeps 4 bytes of count in front of row 0, 32-bit ARM 8
// (a row's size and the count). The lab's lines measure it; without them
// line 1 cannot tell the run's width, row 1 tells it, and the model counts
// only the 4 bytes that every 32-bit ABI keeps.
TEST(TranscriptReader, ThirtyTwoBitRunsAreToldAndCountedByWhatTheyShow)
{
    // Expected for each run without the lab's lines, the 64-bit one included, because one address
    // below 2^32 does not show the width.
    const std::string ambiguous =
        "block of rows G taken: its rows from G0 on, past the row count new[] keeps in front "
        "of them: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' rules; "
        "every row starts with an empty block";
    const std::string thirty_two = "row 1 at G1 = G0 + 8 assigned from a temporary of 2 Elements; its empty block Z1 "
                                   "given back; rows 8 bytes apart: a 32-bit run, where the row count in front of row "
                                   "0 takes 4 bytes on x86 and 8 on ARM (a row's size and the count), by the C++ "
                                   "ABIs' rules";
    struct Case {
        const char* what;
        std::string transcript;
        std::size_t rows_line;  // from 1
        std::string rows_told;  // what that line says
        std::size_t row_1_line; // the assignment of row 1, from 1
        std::string row_1_told; // or empty: not checked
        const char* count;      // the JSON summary's
        const char* text_count; // the text summary's line of the count, or nothing
    };
    const std::vector<Case> cases = {
        {"i686, with the lab's lines", lab_run_32(4, 4), 6,
         "block of rows G taken: its rows from G0 on, 4 bytes into request 1's 36 bytes, where new[] keeps the row "
         "count; then 4 empty row blocks",
         0, "", R"({"bytes":4,"by":"request"})", nullptr},
        {"armhf, with the lab's lines", lab_run_32(4, 8), 6,
         "block of rows G taken: its rows from G0 on, 8 bytes into request 1's 40 bytes, where new[] keeps the row "
         "count; then 4 empty row blocks",
         0, "", R"({"bytes":8,"by":"request"})", nullptr},
        {"i686", without_lab_lines(lab_run_32(4, 4)), 1, ambiguous, 12, thirty_two,
         R"({"bytes":null,"by":"abi","choices":[4,8]})",
         "  Row count in front of row 0: 4 bytes on x86, 8 on ARM (a row's size and the count), by the C++ ABIs' "
         "rules for a 32-bit run\n"},
        {"armhf", without_lab_lines(lab_run_32(4, 8)), 1, ambiguous, 12, thirty_two,
         R"({"bytes":null,"by":"abi","choices":[4,8]})", "  Row count in front of row 0: 4 bytes on x86"},
        {"one row: the width stays open", transcript(1, 2), 1, ambiguous, 0, "",
         R"({"bytes":null,"by":"abi","choices":[4,8]})",
         "  Row count in front of row 0: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' "
         "rules\n"},
        {"a 64-bit run at a 32-bit address", transcript(2, 2), 1, ambiguous, 12,
         "row 1 at G1 = G0 + 16 assigned from a temporary of 2 Elements; its empty block Z1 given back; so a 64-bit "
         "run: the row count in front of row 0 takes 8 bytes on x86-64 and AArch64 Linux, by their C++ ABIs' rule",
         R"({"bytes":8,"by":"abi"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Told told = read_transcript(c.transcript);
        ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
        // Covers both indexes used below. A row_1_line of 0 means that the row is not checked and
        // must not be used as an index, as 0 - 1 would wrap.
        ASSERT_GE(told.lines.size(), std::max(c.rows_line, c.row_1_line));
        EXPECT_EQ(explanation_of(told.lines[c.rows_line - 1]), c.rows_told);
        if (c.row_1_line > 0) {
            EXPECT_EQ(explanation_of(told.lines[c.row_1_line - 1]), c.row_1_told);
        }
        if (c.text_count != nullptr) {
            // Searches for a part of the summary, so a case may give just the beginning of the
            // line, as the armhf one does.
            EXPECT_NE(told.summary.find(c.text_count), std::string::npos) << told.summary;
        } else {
            // Where the count is settled, measured or known from a 64-bit width, the summary must
            // have no line about it at all.
            EXPECT_EQ(told.summary.find("Row count"), std::string::npos) << told.summary;
        }
        // Reads the same transcript a second time, so the text and the JSON summaries are held to
        // the same case.
        const std::vector<std::string> records = json_of(c.transcript);
        ASSERT_FALSE(records.empty());
        EXPECT_NE(records.back().find(std::string(R"("count":)") + c.count + "}}"), std::string::npos)
            << records.back();
    }
}

// The model counts in front of row 0 what every ABI of the run's width
// keeps: a temporary in the 4 bytes before the count's 4 is right on a
// 32-bit run, and overlaps the count once rows 16 bytes apart show a 64-bit
// one.
TEST(TranscriptReader, TheCountTakesTheBytesItsRunsWidthGuarantees)
{
    // Moves every temporary to the address given. text is taken by value, so the caller's
    // transcript is left alone.
    const auto with_temporaries_at = [](std::string text, const std::string& address) {
        for (std::size_t at = text.find("arr1 new   8000"); at != std::string::npos;
             at = text.find("arr1 new   8000", at)) {
            // "arr1 new   " is 11 characters long, so this replaces just the four digits behind
            // it. The search resumes at the same place and ends only because the new address is
            // not 8000 again.
            text.replace(at + 11, 4, address);
        }
        return text;
    };
    // Rows of one Element, so a temporary at 0xff8 fills 0xff8 to 0xffb. On a run with rows 8
    // bytes apart the model reserves 0xffc to 0xfff for the count, and the two touch without
    // overlapping.
    const Told narrow = read_transcript(with_temporaries_at(transcript(2, 1, 8), "ff8"));
    EXPECT_EQ(narrow.result, TranscriptReader::Result::consistent) << narrow.problem;
    const Told wide = read_transcript(with_temporaries_at(transcript(2, 1), "ff8"));
    EXPECT_EQ(wide.problem, "line 9: expected row 1's assignment clear of the row count in front of row 0, found "
                            "\"operator=   this  :  1010\" (it overlaps T1, held since line 8)");
    // T0 at the count's first 4 bytes is given back before row 1 shows the
    // width: the past block is found all the same.
    std::string past = with_temporaries_at(transcript(2, 1), "ff8");
    past.replace(past.rfind("arr1 new   ff8"), 14, "arr1 new   8000");
    const Told gone = read_transcript(past);
    EXPECT_EQ(gone.problem, "line 9: expected row 1's assignment clear of the row count in front of row 0, found "
                            "\"operator=   this  :  1010\" (the count overlaps T0, taken at line 2)");
}

} // namespace
