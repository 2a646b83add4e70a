// SPDX-License-Identifier: MIT
// The seams between the reader's stages: the lab's lines read as the parser
// moves on, the rows a storage failure destroys held and told in order, and
// the narrator's two ways of telling the lines told most.
#include "child_process.h"
#include "grid_event.h"
#include "line_source.h"
#include "narrator.h"
#include "record.h"
#include "short_text.h"
#include "transcript_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Told {
    std::int64_t number;
    std::string text;
    Fact kind;
    std::int64_t row;
    Role undo;
    std::string explanation;
};

class RecordingView : public View {
public:
    [[nodiscard]] bool wants_facts() const override
    {
        return true;
    }
    void line(const LineRecord& record) override
    {
        lines.push_back(Told{record.number, std::string(record.text), record.facts.kind, record.facts.row,
                             record.facts.undo, std::string(record.explanation)});
    }
    void summary(const Summary& /*summary*/) override
    {
        summarised = true;
    }
    void problem(const Problem& /*problem*/) override {}

    std::vector<Told> lines;
    bool summarised = false;
};

struct Read {
    TranscriptReader::Outcome outcome;
    std::vector<Told> lines;
};

Read read(const std::string& text)
{
    std::string transcript = text; // fmemopen reads from a buffer of its own
    RecordingView view;
    std::FILE* stream = fmemopen(transcript.data(), transcript.size(), "rb");
    EXPECT_NE(stream, nullptr);
    LineSource lines(stream);
    TranscriptReader reader(lines, view);
    Read result{reader.read(), view.lines};
    std::fclose(stream);
    return result;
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
        std::vector<std::string> argv = {GRID_LAB_PATH};
        argv.insert(argv.end(), run.begin(), run.end());
        std::string transcript = run_program(argv, Stdout::with_stderr).out;
        std::string name;
        for (const std::string& word : run) {
            name += " " + word;
        }
        SCOPED_TRACE("grid_lab" + name);

        RecordingView view;
        std::FILE* stream = fmemopen(transcript.data(), transcript.size(), "rb");
        ASSERT_NE(stream, nullptr);
        LineSource lines(stream);
        TranscriptReader reader(lines, view);
        const TranscriptReader::Result result = reader.read().result;
        std::fclose(stream);
        ASSERT_EQ(result, TranscriptReader::Result::consistent);
        EXPECT_TRUE(view.summarised);

        const std::vector<std::string> input = split(transcript);
        ASSERT_EQ(view.lines.size(), input.size());
        for (std::size_t k = 0; k < input.size(); ++k) {
            EXPECT_EQ(view.lines[k].number, static_cast<std::int64_t>(k) + 1);
            EXPECT_EQ(view.lines[k].text, input[k]) << "line " << k + 1;
        }
    }
}

// Without the lab's lines, the rows a failure destroys are held until the
// line after them: each is then told as a row of the undoing, the last row
// first, on its own line.
TEST(ReaderStages, TheRowsAFailureDestroysAreToldAsTheRowsOfItsUndoing)
{
    std::string transcript = run_program({GRID_LAB_PATH, "5", "2", "--fail-request", "13"}, Stdout::with_stderr).out;
    RecordingView view;
    std::FILE* stream = fmemopen(transcript.data(), transcript.size(), "rb");
    ASSERT_NE(stream, nullptr);
    LineSource lines(stream);
    TranscriptReader reader(lines, view);
    ASSERT_EQ(reader.read().result, TranscriptReader::Result::consistent);
    std::fclose(stream);

    std::vector<std::int64_t> undone;
    std::vector<std::int64_t> rows;
    for (const Told& told : view.lines) {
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
    EXPECT_EQ(view.lines.back().kind, Fact::program_error);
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
         "grid_lab: request 1: 40 bytes at 1000\narr2 new   1008\ngrid_lab: request 2: 0 bytes at 2000\n"
         "grid_lab: request 3: 0 bytes at 2010\noperator=   this  :  1008\n",
         R"(line 5: expected a cell line, found "operator=   this  :  1008" (the requests made 0 empty row blocks))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read told = read(c.transcript);
        ASSERT_EQ(told.outcome.result, TranscriptReader::Result::inconsistent);
        EXPECT_EQ(told.outcome.problem.message, c.problem);
    }
}

// A request's size is a count of bytes, told as such however big.
TEST(ReaderStages, TellsARequestOfMoreThanHalfOfMemoryAsItsCount)
{
    const Read told = read("grid_lab: request 1: 9223372036854775816 bytes at 1000\narr2 new   1008\n");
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

} // namespace
