// SPDX-License-Identifier: MIT
// The seams between the reader's stages: the lab's lines read as the parser
// moves on, the rows a storage failure destroys held and told in order, and
// the narrator's two ways of telling the lines told most.
#include "child_process.h"
#include "grid_event.h"
#include "harness/program_runs.h"
#include "harness/reader_harness.h"
#include "narrator.h"
#include "number_text.h"
#include "record.h"
#include "short_text.h"
#include "transcript_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The stages are seen through each line's facts.
Reading read(const std::string& text)
{
    return read_in_process(text, RecordingView::Facts::wanted);
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Every line is told once, in the order it stands, as its own number and
// text: the lab's lines between the program's, and the "Array1" lines of an
// undoing that are told only once they are counted.
TEST(ReaderStages, EveryLineIsToldOnceInItsPlaceWithItsOwnText)
{
    std::vector<std::vector<std::string>> runs = {
        {"3", "2"},
        {"3", "2", "--requests"},
        {"3", "-1"},
        {"3", "-1", "--requests"},
        {"3", "0", "--requests"},
        {"2", "2", "--mistake", "scalar-delete", "--requests"},
        {"2", "2", "--mistake", "shallow-copy", "--requests"},
        {"4", "2", "--mistake", "leak", "--requests"},
    };
    for (int n = 1; n <= 9; ++n) {
        runs.push_back({"3", "2", "--fail-request", std::to_string(n)});
        runs.push_back({"3", "2", "--fail-request", std::to_string(n), "--requests"});
    }
    for (const std::vector<std::string>& run : runs) {
        const std::string transcript = run_lab(run, Stdout::with_stderr).out;
        std::string name;
        for (const std::string& word : run) {
            name += " " + word;
        }
        SCOPED_TRACE("grid_lab" + name);

        const Reading reading = read(transcript);
        ASSERT_EQ(reading.outcome.result, TranscriptReader::Result::consistent);
        EXPECT_TRUE(reading.summarised);

        const std::vector<std::string> input = split(transcript);
        ASSERT_EQ(reading.lines.size(), input.size());
        for (std::size_t k = 0; k < input.size(); ++k) {
            EXPECT_EQ(reading.lines[k].number, static_cast<std::int64_t>(k) + 1);
            EXPECT_EQ(reading.lines[k].text, input[k]) << "line " << k + 1;
        }
    }
}

// Without the lab's lines, the rows a failure destroys are held until the
// line after them: each is then told as a row of the undoing, the last row
// first, on its own line.
TEST(ReaderStages, TheRowsAFailureDestroysAreToldAsTheRowsOfItsUndoing)
{
    const std::string transcript = run_lab({"5", "2", "--fail-request", "13"}, Stdout::with_stderr).out;
    const Reading reading = read(transcript);
    ASSERT_EQ(reading.outcome.result, TranscriptReader::Result::consistent);

    std::vector<std::int64_t> undone;
    std::vector<std::int64_t> rows;
    for (const ToldLine& told : reading.lines) {
        if (told.kind == Fact::row_released) {
            EXPECT_EQ(told.undo, Role::row);
            EXPECT_EQ(told.text, "Array1");
            undone.push_back(told.number);
            rows.push_back(told.row);
        }
    }
    // Request 13 is row 3's temporary: rows 4 to 0 are destroyed, one line each.
    EXPECT_EQ(rows, (std::vector<std::int64_t>{4, 3, 2, 1, 0}));
    ASSERT_EQ(undone.size(), 5U);
    for (std::size_t k = 1; k < undone.size(); ++k) {
        EXPECT_EQ(undone[k], undone[k - 1] + 1);
    }
    EXPECT_EQ(reading.lines.back().kind, Fact::program_error);
}

// Where the lab's lines meet the program's at the edges of what the
// stages keep: each transcript is rejected on the line that proves it.
TEST(ReaderStages, TheLabsLinesAtTheEdgesOfTheRowsAreRejectedWhereTheyStand)
{
    struct Case {
        const char* what;
        std::string transcript;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"the lab's lines first showing after rows held for an undoing",
         "Array1\ngrid_lab: request 1: 24 bytes at 56143ff51020\ngrid_lab: request 2: 0 bytes: fails\n"
         "grid_lab: give back 56143ff51020\ngrid_demo: the grid could not be built: std::bad_alloc\n",
         R"(line 5: expected "Array1" for row 0, found "grid_demo: the grid could not be built: std::bad_alloc")"},
        {"a row more than the requests made empty blocks for",
         "grid_lab: request 1: 40 bytes at 1000\ngrid_lab: request 2: 0 bytes at 2000\narr2 new   1008\n"
         "grid_lab: request 3: 0 bytes at 2010\noperator=   this  :  1008\ngrid_lab: give back 2000\n"
         "grid_lab: request 4: 0 bytes at 2020\n[deep_copy] arr1 new    2020\nArray1\ngrid_lab: give back 2010\n"
         "&arr2[i] Array1D()   1008\ngrid_lab: request 5: 0 bytes at 2030\noperator=   this  :  1018\n",
         R"(line 13: expected a cell line, found "operator=   this  :  1018" (the requests made 1 empty row block))"},
        // With no requests for the empty rows they hold no block, and a
        // temporary of no Elements makes one request at most.
        {"two requests before the operator= of a row of no Elements",
         "grid_lab: request 1: 40 bytes at 1000\narr2 new   1008\ngrid_lab: request 2: 0 bytes at 2000\n"
         "grid_lab: request 3: 0 bytes at 2010\noperator=   this  :  1008\n",
         R"(line 5: expected a block for request 3, found "operator=   this  :  1008" (the request took one))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading told = read(c.transcript);
        ASSERT_EQ(told.outcome.result, TranscriptReader::Result::inconsistent);
        EXPECT_EQ(told.outcome.problem.message, c.problem);
    }
}

// A request's size is a count of bytes, told as such however big.
TEST(ReaderStages, TellsARequestOfMoreThanHalfOfMemoryAsItsCount)
{
    const Reading told = read("grid_lab: request 1: 9223372036854775816 bytes at 1000\narr2 new   1008\n");
    ASSERT_GE(told.lines.size(), 2U);
    EXPECT_EQ(told.lines[1].explanation, "block of rows G taken: its rows from G0 on, 8 bytes into request 1's "
                                         "9223372036854775816 bytes, where new[] keeps the row count; then 0 empty "
                                         "row blocks");
}

std::string narrated(const GridEvent& event, std::size_t filled = 0)
{
    ShortText text;
    text.append(std::string(filled, '.'));
    Narrator(text).tell(event);
    return std::string(text.view().substr(filled));
}

// The lines told most are written straight in; a line with a fault, or an
// explanation with little room left, takes the way every other line does.
// Both must say the same.
TEST(Narrator, TellsAnElementOrACellAlikeEitherWay)
{
    struct Case {
        Fact kind = Fact::cell_written;
        std::int64_t row = 0;
        std::int64_t element = 0;
        std::uint64_t offset = 0;
        BlockName block;
    };
    const std::vector<Case> cases = {
        {Fact::temporary_element, 0, 1, 4, {}},
        {Fact::temporary_element, 1234567, 99999, 399996, {}},
        {Fact::copied_element, 3, 0, 0, {}},
        {Fact::copied_element, 12, 7, 28, {}},
        {Fact::cell_written, 0, 0, 0, {'E', 0}},
        {Fact::cell_written, 2, 5, 20, {'T', 2}},
        {Fact::cell_written, 9223372036854775807, 9223372036854775807, 9223372036854775807, {'E', 9223372036854775807}},
    };
    for (const Case& c : cases) {
        GridEvent event;
        event.record.facts.kind = c.kind;
        event.record.facts.row = c.row;
        event.record.facts.element = c.element;
        event.offset = c.offset;
        event.block = c.block;
        const std::string direct = narrated(event);
        SCOPED_TRACE(direct);
        EXPECT_FALSE(direct.empty());

        // Little room left: the sentence is the same, cut where the room ends.
        const std::size_t filled = ShortText::capacity - ShortText::short_room + 1;
        EXPECT_EQ(narrated(event, filled), direct.substr(0, ShortText::capacity - filled));

        Fault fault;
        fault.text = "a fault";
        event.record.faults.push_back(fault);
        EXPECT_EQ(narrated(event), direct + "; fault: a fault");
    }
}

// Line `line` (from 1) replaced, removed, or a line put in front of it.
Lines with(Lines lines, std::size_t line, const std::string& text)
{
    lines.at(line - 1) = text;
    return lines;
}
Lines without(Lines lines, std::size_t line)
{
    lines.erase(lines.begin() + static_cast<long>(line - 1));
    return lines;
}
Lines inserted(Lines lines, std::size_t before, const std::string& text)
{
    lines.insert(lines.begin() + static_cast<long>(before - 1), text);
    return lines;
}

// The lines of grid_lab 2 2 --requests at addresses easy to read: the block
// of rows' request at 1000, the empty rows' at 2000 and 2010, where the
// copies go next; each temporary at 3000.
const Lines& lab_run()
{
    static const Lines lines = {
        "grid_lab: request 1: 40 bytes at 1000", // 1
        "grid_lab: request 2: 0 bytes at 2000",
        "grid_lab: request 3: 0 bytes at 2010",
        "arr2 new   1008",
        "grid_lab: request 4: 8 bytes at 3000", // 5
        "[1] arr1 new   3000    0   len:2",
        "[1] arr1 new   3004    1   len:2",
        "operator=   this  :  1008",
        "grid_lab: give back 2000",
        "grid_lab: request 5: 8 bytes at 2000", // 10
        "[deep_copy] arr1 new    2000",
        "[deep_copy]   2000    0   len:2",
        "[deep_copy]   2004    1   len:2",
        "Array1",
        "grid_lab: give back 3000", // 15
        "&arr2[i] Array1D()   1008",
        "grid_lab: request 6: 8 bytes at 3000",
        "[1] arr1 new   3000    0   len:2",
        "[1] arr1 new   3004    1   len:2",
        "operator=   this  :  1018", // 20
        "grid_lab: give back 2010",
        "grid_lab: request 7: 8 bytes at 2010",
        "[deep_copy] arr1 new    2010",
        "[deep_copy]   2010    0   len:2",
        "[deep_copy]   2014    1   len:2", // 25
        "Array1",
        "grid_lab: give back 3000",
        "&arr2[i] Array1D()   1018",
        "main    1008  2000  1",
        "main    1008  2004  1", // 30
        "main    1018  2010  1",
        "main    1018  2014  1",
        "1",
        "Array2",
        "Array1", // 35
        "grid_lab: give back 2010",
        "Array1",
        "grid_lab: give back 2000",
        "grid_lab: give back 1000",
    };
    return lines;
}

// The same under --mistake shallow-copy: the lab reuses no block, so row 1's
// temporary goes to 3010; each row keeps its temporary's block.
const Lines& shallow_copy_run()
{
    static const Lines lines = {
        "grid_lab: request 1: 40 bytes at 1000", // 1
        "grid_lab: request 2: 0 bytes at 2000",
        "grid_lab: request 3: 0 bytes at 2010",
        "arr2 new   1008",
        "grid_lab: request 4: 8 bytes at 3000", // 5
        "[1] arr1 new   3000    0   len:2",
        "[1] arr1 new   3004    1   len:2",
        "operator=   this  :  1008",
        "grid_lab: give back 2000",
        "Array1", // 10
        "grid_lab: give back 3000",
        "&arr2[i] Array1D()   1008",
        "grid_lab: request 5: 8 bytes at 3010",
        "[1] arr1 new   3010    0   len:2",
        "[1] arr1 new   3014    1   len:2", // 15
        "operator=   this  :  1018",
        "grid_lab: give back 2010",
        "Array1",
        "grid_lab: give back 3010",
        "&arr2[i] Array1D()   1018", // 20
        "main    1008  3000  1",
        "main    1008  3004  1",
        "main    1018  3010  1",
        "main    1018  3014  1",
        "1", // 25
        "Array2",
        "Array1",
        "grid_lab: give back 3010: given back before",
        "Array1",
        "grid_lab: give back 3000: given back before", // 30
        "grid_lab: give back 1000",
    };
    return lines;
}

// The last lines of the run under --mistake scalar-delete, after line 34
// ("Array2") of lab_run(): row 0 alone destroyed, the block of rows given
// back from row 0.
Lines scalar_delete_run()
{
    Lines lines(lab_run().begin(), lab_run().begin() + 34);
    const Lines teardown = {"Array1", "grid_lab: give back 2000",
                            "grid_lab: give back 1008: not the start of any request (8 bytes into request 1)",
                            "grid_lab: still held at the end: request 1, 40 bytes at 1000",
                            "grid_lab: still held at the end: request 7, 8 bytes at 2010"};
    lines.insert(lines.end(), teardown.begin(), teardown.end());
    return lines;
}

// Row 1's temporary moved from `from` to `to`, on every line that shows it.
Lines reused(Lines lines, const std::string& from, const std::string& to)
{
    const std::string from_next = from.substr(0, from.size() - 1) + "4";
    const std::string to_next = to.substr(0, to.size() - 1) + "4";
    for (std::string& line : lines) {
        for (const auto& [was, now] : {std::pair{from, to}, std::pair{from_next, to_next}}) {
            const std::size_t at = line.find(was);
            if (at != std::string::npos &&
                (at + was.size() == line.size() || line[at + was.size()] == ' ' || line[at + was.size()] == ':')) {
                line.replace(at, was.size(), now);
            }
        }
    }
    return lines;
}

// grid_lab 3 2 --requests --fail-request 3: row 1's empty block fails.
const Lines& empty_row_failed_run()
{
    static const Lines lines = {
        "grid_lab: request 1: 56 bytes at 1000",
        "grid_lab: request 2: 0 bytes at 2000",
        "grid_lab: request 3: 0 bytes: fails",
        "Array1",
        "grid_lab: give back 2000",
        "grid_lab: give back 1000",
        "grid_demo: the grid could not be built: std::bad_alloc",
    };
    return lines;
}

// grid_lab 2 2 --requests --fail-request 7: row 1's copy fails.
Lines copy_failed_run()
{
    Lines lines(lab_run().begin(), lab_run().begin() + 21);
    const Lines undoing = {"grid_lab: request 7: 8 bytes: fails",
                           "Array1",
                           "grid_lab: give back 3000",
                           "Array1",
                           "Array1",
                           "grid_lab: give back 2000",
                           "grid_lab: give back 1000",
                           "grid_demo: the grid could not be built: std::bad_alloc"};
    lines.insert(lines.end(), undoing.begin(), undoing.end());
    return lines;
}

// The forged lines are real ones: each run as it stands is consistent.
TEST(ReaderStages, TheRunsTheLabsLinesAreForgedFromAreConsistent)
{
    for (const Lines& run :
         {lab_run(), shallow_copy_run(), scalar_delete_run(), empty_row_failed_run(), copy_failed_run()}) {
        const Reading told = read(join(run));
        EXPECT_NE(told.outcome.result, TranscriptReader::Result::inconsistent) << told.outcome.problem.message;
        EXPECT_EQ(told.lines.size(), run.size());
    }
}

// Each of the lab's lines holds the program to what the lab writes, and is
// held to it: a line changed, removed or added is rejected where it stands.
TEST(ReaderStages, ALabsLineNoRunWritesIsRejectedWhereItStands)
{
    struct Case {
        const char* what;
        Lines lines;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"the last give-back missing at the end of the input", without(lab_run(), 39),
         R"m(line 39: expected "grid_lab: give back 1000", found the end of the input)m"},
        {"the block of rows' give-back missing before the failure's report", without(copy_failed_run(), 28),
         R"m(line 28: expected "grid_lab: give back 1000", found "grid_demo: the grid could not be built: std::bad_alloc")m"},
        {"a double give-back's word missing before the next row's destruction", without(shallow_copy_run(), 28),
         R"m(line 28: expected "grid_lab: give back 3010: given back before", found "Array1")m"},
        {"an empty row's request of 8 bytes", with(lab_run(), 3, "grid_lab: request 3: 8 bytes at 2010"),
         "line 4: expected the grid's block of rows after requests of 0 bytes for its empty rows, found \"arr2 new   "
         "1008\" (request 3 took 8 bytes)"},
        {"an empty row's request of 8 bytes before one failed",
         with(empty_row_failed_run(), 2, "grid_lab: request 2: 8 bytes at 2000"),
         "line 4: expected the rows made before the failure, after requests of 0 bytes for their empty blocks, found "
         "\"Array1\" "
         "(request 2 took 8 bytes)"},
        {"the block of rows given back from the wrong offset",
         with(scalar_delete_run(), 37,
              "grid_lab: give back 1008: not the start of any request (4 bytes into request 1)"),
         R"m(line 37: expected "grid_lab: give back 1008: not the start of any request (8 bytes into request 1)", found "grid_lab: give back 1008: not the start of any request (4 bytes into request 1)")m"},
        {"a block still held, of more bytes than its request",
         with(scalar_delete_run(), 38, "grid_lab: still held at the end: request 1, 48 bytes at 1000"),
         R"m(line 38: expected "grid_lab: still held at the end: request 1, 40 bytes at 1000", found "grid_lab: still held at the end: request 1, 48 bytes at 1000")m"},
        {"a copy's block still held, of fewer bytes than its request",
         with(scalar_delete_run(), 39, "grid_lab: still held at the end: request 7, 4 bytes at 2010"),
         R"m(line 39: expected "grid_lab: still held at the end: request 7, 8 bytes at 2010", found "grid_lab: still held at the end: request 7, 4 bytes at 2010")m"},
        {"a request shown by the temporary's Element 1", inserted(lab_run(), 7, "grid_lab: request 5: 8 bytes at 5000"),
         "line 8: expected a line that shows the block of request 5, found \"[1] arr1 new   3004    1   len:2\" "
         "(request 5 took 8 bytes at 5000, and only the next line can show its block)"},
        {"a request shown by row 1's temporary's Element 1",
         inserted(lab_run(), 19, "grid_lab: request 7: 8 bytes at 5000"),
         "line 20: expected a line that shows the block of request 7, found \"[1] arr1 new   3004    1   len:2\" "
         "(request 7 took 8 bytes at 5000, and only the next line can show its block)"},
        {"a request after the one that failed", inserted(copy_failed_run(), 23, "grid_lab: request 8: 8 bytes at 5000"),
         R"m(line 23: expected no request after the one that failed, found "grid_lab: request 8: 8 bytes at 5000")m"},
        {"a request after an empty row's failed",
         inserted(empty_row_failed_run(), 4, "grid_lab: request 4: 0 bytes at 5000"),
         R"m(line 4: expected no request after the one that failed, found "grid_lab: request 4: 0 bytes at 5000")m"},
        {"a block given back taken again while a mistake runs", reused(shallow_copy_run(), "3010", "3000"),
         "line 13: expected storage no block has given back, found \"grid_lab: request 5: 8 bytes at 3000\" (T0 "
         "gave it back on line 11, and while a mistake runs, as line 10 shows, the lab never reuses a block)"},
        {"an empty row's block taken again while a mistake runs", reused(shallow_copy_run(), "3010", "2000"),
         "line 13: expected storage no block has given back, found \"grid_lab: request 5: 8 bytes at 2000\" (Z0 "
         "gave it back on line 9, and while a mistake runs, as line 10 shows, the lab never reuses a block)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading told = read(join(c.lines));
        EXPECT_EQ(told.outcome.result, TranscriptReader::Result::inconsistent);
        EXPECT_EQ(told.outcome.problem.message, c.problem);
    }
}
// A 2 x 2 run without the lab's lines, at 32-bit addresses: row 0 at 1008,
// row 1 `row_size` bytes further, each temporary at `temporary`, the copies
// at 2000 and 2020.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): how far apart the rows are, then where the temporaries are
Lines program_run(std::uint64_t row_size, std::uint64_t temporary = 0x3000)
{
    const auto at = [](std::uint64_t address) {
        return hex(address);
    };
    Lines lines = {"arr2 new   1008"};
    for (std::uint64_t i = 0; i < 2; ++i) {
        const std::string row = at(0x1008 + i * row_size);
        const std::string copy = at(0x2000 + i * 0x20);
        const std::string copy_next = at(0x2004 + i * 0x20);
        lines.insert(lines.end(),
                     {"[1] arr1 new   " + at(temporary) + "    0   len:2",
                      "[1] arr1 new   " + at(temporary + 4) + "    1   len:2", "operator=   this  :  " + row,
                      "[deep_copy] arr1 new    " + copy, "[deep_copy]   " + copy + "    0   len:2",
                      "[deep_copy]   " + copy_next + "    1   len:2", "Array1", "&arr2[i] Array1D()   " + row});
    }
    const std::string row_1 = at(0x1008 + row_size);
    lines.insert(lines.end(), {"main    1008  2000  1", "main    1008  2004  1", "main    " + row_1 + "  2020  1",
                               "main    " + row_1 + "  2024  1", "1", "Array2", "Array1", "Array1"});
    return lines;
}

// Transcripts that a grid's grammar and geometry allow, told as they are,
// and their neighbours that no run can write.
TEST(ReaderStages, TheGrammarAndTheGeometryHoldTheLinesToWhatARunCanWrite)
{
    struct Case {
        const char* what;
        Lines lines;
        std::string problem;     // empty: consistent
        std::int64_t line = 0;   // with no problem, a line whose explanation
        std::string explanation; // is this
    };
    const std::string row_1_of_16 =
        "row 1 at G1 = G0 + 16 assigned from a temporary of 2 Elements; its empty block Z1 given back";
    const std::string row_1_wide = row_1_of_16 + "; so a 64-bit run: the row count in front of row 0 takes 8 bytes "
                                                 "on x86-64 and AArch64 Linux, by their C++ ABIs' rule";
    Lines too_few_rows = program_run(16);
    too_few_rows.resize(17);
    too_few_rows.insert(too_few_rows.end(),
                        {"Array1", "Array1", "grid_demo: the grid could not be built: std::bad_alloc"});
    const Lines negative_length = {"arr2 new   1008",
                                   "Array1",
                                   "Array1",
                                   "Array1",
                                   "grid_demo: the grid could not be built: std::bad_array_new_length",
                                   "grid_lab: no request failed: the run made 4 requests"};
    const std::vector<Case> cases = {
        // Element 0 of no Elements is a constructor's loop that runs once
        // too often; it never starts at Element 1.
        {"a temporary's Element 1 of no Elements",
         {"arr2 new   1008", "[1] arr1 new   3000    1   len:0"},
         R"m(line 2: expected row 0's temporary's Element 0, found "[1] arr1 new   3000    1   len:0")m",
         0,
         ""},
        {"row 1's temporary's Element 0 of no Elements", with(program_run(16), 10, "[1] arr1 new   3000    0   len:0"),
         R"m(line 10: expected row 1's temporary's Element 0 with len:2, found "[1] arr1 new   3000    0   len:0")m", 0,
         ""},
        {"rows 8 bytes apart on a run an address proves 64-bit", program_run(8, 0x100003000),
         "line 12: expected row 1's assignment at a row's size past row 0, found \"operator=   this  :  1010\" (rows 8 "
         "bytes apart cannot each hold a pointer and a length)",
         0, ""},
        {"rows 16 bytes apart on a 32-bit address", program_run(16), "", 12, row_1_wide},
        {"rows 24 bytes apart: a row with room to spare, of either width", program_run(24), "", 12,
         "row 1 at G1 = G0 + 24 assigned from a temporary of 2 Elements; its empty block Z1 given back"},
        {"rows 8 bytes apart: a 32-bit run", program_run(8), "", 12,
         "row 1 at G1 = G0 + 8 assigned from a temporary of 2 Elements; its empty block Z1 given back; rows 8 bytes "
         "apart: a 32-bit run, where the row count in front of row 0 takes 4 bytes on x86 and 8 on ARM (a row's size "
         "and the count), by the C++ ABIs' rules"},
        {"with the lab's lines, row 1 tells nothing of the count", lab_run(), "", 20, row_1_of_16},
        {"a temporary that ends where the count of a 64-bit run begins", program_run(16, 0xff8), "", 12, row_1_wide},
        {"a temporary that reaches into the count of a 64-bit run", program_run(16, 0xffc),
         "line 12: expected row 1's assignment clear of the row count in front of row 0, found \"operator=   this  :  "
         "1018\" (it overlaps T1, held since line 10)",
         0, ""},
        {"a negative length: the block of rows and three empty rows", negative_length, "", 6,
         "the lab failed no request: the run made 4 requests"},
        {"a negative length: the block of rows left out of the count",
         with(negative_length, 6, "grid_lab: no request failed: the run made 3 requests"),
         "line 6: expected \"grid_lab: no request failed: the run made 4 requests\", found \"grid_lab: no request "
         "failed: the run made 3 requests\"",
         0, ""},
        {"too few rows destroyed for the row that failed", too_few_rows,
         R"m(line 20: expected "Array1" for each of at least 3 rows, found "grid_demo: the grid could not be built: std::bad_alloc")m",
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading told = read(join(c.lines));
        if (!c.problem.empty()) {
            EXPECT_EQ(told.outcome.result, TranscriptReader::Result::inconsistent);
            EXPECT_EQ(told.outcome.problem.message, c.problem);
            continue;
        }
        EXPECT_EQ(told.outcome.result, TranscriptReader::Result::consistent) << told.outcome.problem.message;
        ASSERT_GE(told.lines.size(), static_cast<std::size_t>(c.line));
        EXPECT_EQ(told.lines[static_cast<std::size_t>(c.line) - 1].explanation, c.explanation);
    }

    // Row 2's temporary failed: the rows destroyed are told from row 2 down,
    // however few lines there are.
    const Reading undone = read(join(too_few_rows));
    ASSERT_EQ(undone.lines.size(), 19U);
    EXPECT_EQ(undone.lines[17].row, 2);
    EXPECT_EQ(undone.lines[18].row, 1);
}

} // namespace
