// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "expected_lines.h"
#include "grid_demo/array1d.h"
#include "harness/program_runs.h"
#include "storage_lines.h"
#include "text_file.h"
#include "trace_forms.h"
#include "trace_notes.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// On this ABI new[] keeps the count of a block of rows, whose destructors it
// must run, in the bytes just before row 0.
constexpr std::uintptr_t count_bytes = sizeof(std::size_t);

// Reads the whole text of a file in GRID_GOLDEN_DIR; the name carries its own extension, as in
// "transcript_4x2.txt".
std::string golden(const std::string& name)
{
    return read_text(std::string(GRID_GOLDEN_DIR) + "/" + name);
}

// Counts words from 0, split at white space. If the line has too few, the result is its last word,
// because a failed extraction leaves found as it was; an empty line gives an empty string.
std::string word(const std::string& line, std::size_t index)
{
    std::istringstream words(line);
    std::string found;
    for (std::size_t k = 0; k <= index; ++k) {
        words >> found;
    }
    return found;
}

// Whether the line is of the form, by the words it begins with.
bool starts_as(const std::string& line, const char* format)
{
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that does not scan the rest.
    return line.rfind(trace_forms::fixed(format, 0), 0) == 0;
}

// The lines of a normal run with --requests, both streams in one, as the
// allocator must see the run whose transcript is given: every request just
// before the line that reports its block, every give-back just after the line
// that releases it. Only the rows' empty blocks write no line of their own;
// their addresses are the run's own.
struct Size {
    int rows;
    int length;
};

// Walks the transcript once and works out from each line which request or give-back belongs beside
// it. Addresses come from the transcript's own lines, except those of the empty blocks, which the
// caller passes in row order.
Lines with_requests(const Lines& transcript, const Size& size, const Lines& empty_blocks)
{
    Lines expected;
    std::uint64_t number = 0;
    // The number is raised before use and lives outside the lambda, so requests are numbered 1, 2,
    // 3 and so on in the order in which they are added here.
    const auto request = [&](std::size_t bytes, const std::string& address) {
        expected.push_back(request_line(++number, bytes, address));
    };
    const auto give_back = [&](const std::string& address) {
        expected.push_back(give_back_line(address));
    };
    // The transcript's first line has row 0's address as its third word. The allocator handed out
    // the address count_bytes lower: with 8 count bytes, row 0 at 5008 means a block at 5000.
    // front() needs a transcript that is not empty.
    const std::string row_0 = word(transcript.front(), 2);
    const std::string rows_block = hex(std::stoull(row_0, nullptr, 16) - count_bytes);
    // The bytes of one filled row's Elements: 12 for a length of 3.
    const std::size_t row_bytes = sizeof(std::int32_t) * static_cast<std::size_t>(size.length);

    // The block of rows and one empty block per row are requested before the loop, since the whole
    // array of rows exists before the transcript's first line is written.
    request(count_bytes + sizeof(Array1D) * static_cast<std::size_t>(size.rows), rows_block);
    for (const std::string& empty : empty_blocks) {
        request(0, empty);
    }
    // Counts the rows finished so far, and so is the index of the row now being assigned; it picks
    // the empty block which that assignment releases.
    std::size_t row = 0;
    std::string temporary;
    // Used as a stack: copies are pushed in row order and popped in the teardown, where the rows
    // are destroyed last to first.
    Lines copies;
    bool tearing_down = false;
    for (const std::string& line : transcript) {
        // A temporary writes one line per Element, but its block is requested once, so only the
        // line of Element 0 counts. That Element's address is also the start of the block.
        if (starts_as(line, trace_forms::temporary_element) && word(line, 4) == "0") {
            temporary = word(line, 3);
            request(row_bytes, temporary);
        } else if (starts_as(line, trace_forms::copy_block)) {
            copies.push_back(word(line, 3));
            request(row_bytes, copies.back());
        }
        // The line goes in between the two chains of conditions: requests are added above it and
        // give-backs below it, which is what sets their order around the line.
        expected.push_back(line);
        // The row being assigned drops its old, empty block right after this line. The "?" stands
        // in when there are more assignments than empty blocks, so that the comparison fails
        // instead of reading past the end.
        if (starts_as(line, trace_forms::assignment)) {
            give_back(row < empty_blocks.size() ? empty_blocks[row] : "?");
        } else if (starts_as(line, trace_forms::row_finished)) {
            ++row;
        } else if (line == trace_forms::grid_released) {
            // The same released-row line means two things: before this point it is a temporary
            // that dies, after it one of the grid's own rows. The flag tells them apart.
            tearing_down = true;
        } else if (line == trace_forms::row_released && !tearing_down) {
            give_back(temporary);
        } else if (line == trace_forms::row_released && !copies.empty()) {
            // The newest copy goes back first: with 4 rows, row 3's block and then those of rows
            // 2, 1 and 0.
            give_back(copies.back());
            copies.pop_back();
        }
    }
    // The block of rows can go back only once its rows are destroyed, so this follows the last
    // line of the transcript.
    give_back(rows_block);
    return expected;
}

// Runs both programs against the same kind of standard output and compares all they leave behind.
// Addresses are masked because they differ between runs.
TEST(Lab, WritesWhatGridDemoWritesWithTheSameStatusAndStandardError)
{
    for (const Stdout target : {Stdout::pipe, Stdout::file, Stdout::full_device}) {
        SCOPED_TRACE(static_cast<int>(target));
        const ChildResult demo = run_program({GRID_DEMO_PATH}, target);
        const ChildResult lab = run_lab({"4", "2"}, target);
        EXPECT_EQ(mask_addresses(lab.out), mask_addresses(demo.out));
        // Nothing can be read back from the full device, so there the expected output is empty;
        // the pipe and the file must hold the golden transcript.
        EXPECT_EQ(mask_addresses(lab.out), target == Stdout::full_device ? "" : golden("transcript_4x2.txt"));
        EXPECT_EQ(lab.err, demo.err);
        EXPECT_EQ(lab.exited, demo.exited);
        EXPECT_EQ(lab.status, demo.status);
    }
}

TEST(Lab, RequestsAndGiveBacksStandInTheirPlaceAmongTheTranscriptsLines)
{
    for (const Size& c : {Size{4, 2}, Size{2, 3}}) {
        const std::string size = std::to_string(c.rows) + "x" + std::to_string(c.length);
        SCOPED_TRACE(size);
        // Both streams go into one, since the order between transcript and storage lines is what
        // is being checked.
        const ChildResult result =
            run_lab({std::to_string(c.rows), std::to_string(c.length), "--requests"}, Stdout::with_stderr);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
        const Lines lines = result.out_lines();
        const Lines transcript = without_storage_lines(lines);
        std::string masked;
        for (const std::string& line : transcript) {
            masked += line + "\n";
        }
        EXPECT_EQ(mask_addresses(masked), golden("transcript_" + size + ".txt"));

        const std::vector<StorageLine> requests = requests_of(lines);
        // The loop below reads entries 1 to c.rows, so at least c.rows + 1 requests are needed;
        // stopping here keeps the index in range.
        ASSERT_GT(requests.size(), static_cast<std::size_t>(c.rows));
        Lines empty_blocks;
        for (int k = 1; k <= c.rows; ++k) {
            // Entry 0 is the block of rows and is skipped; the next c.rows entries are the rows'
            // empty blocks. For 4 rows these are entries 1 to 4.
            empty_blocks.push_back(requests[static_cast<std::size_t>(k)].address);
        }
        EXPECT_EQ(lines, with_requests(transcript, c, empty_blocks));
        EXPECT_EQ(storage_fault(lines), "");
    }
}

TEST(Lab, RequestsGoToStandardErrorAndLeaveTheTranscriptAsItIs)
{
    const ChildResult result = run_lab({"4", "2", "--requests"});
    EXPECT_EQ(mask_addresses(result.out), golden("transcript_4x2.txt"));
    const Lines err = result.err_lines();
    // For 4 rows: 1 block of rows, 4 empty blocks, 4 temporaries and 4 copies make 13.
    EXPECT_EQ(requests_of(err).size(), 13U);
    EXPECT_EQ(without_storage_lines(err), Lines{});
    EXPECT_EQ(result.status, 0);
}

// Also after a run that an invalid index or a rejected row length ends; a
// negative row count makes a request, which fails.
TEST(Lab, AFailRequestPastTheLastRequestSaysSoAfterTheRun)
{
    struct Case {
        Lines arguments;
        // The name of a golden file, or empty when the run must write nothing on standard output.
        std::string transcript;
        int status;
        std::string err;
    };
    const auto none_failed = [](std::uint64_t requests) {
        return no_request_failed_line(requests) + "\n";
    };
    const std::string rejected = "grid_demo: the grid could not be built: std::bad_array_new_length\n";
    for (const Case& c : {
             // 14 is the first number past the 13 requests of a 4x2 run, and 1x2 likewise makes 4.
             // With 3 rows of length -1, the block of rows and 3 empty blocks make 4; the rejected
             // length never becomes a request. With -1 rows, request 1 itself fails, so the
             // closing line is not expected.
             Case{{"4", "2", "--fail-request", "14"}, "transcript_4x2.txt", 0, none_failed(13)},
             Case{{"--fail-request", "1000", "4", "2"}, "transcript_4x2.txt", 0, none_failed(13)},
             Case{{"1", "2", "--fail-request", "5"}, "transcript_1x2.txt", 1, none_failed(4)},
             Case{{"3", "-1", "--fail-request", "5"}, "transcript_3x-1.txt", 1, rejected + none_failed(4)},
             Case{
                 {"-1", "2", "--fail-request", "2"}, "", 1, "grid_demo: the grid could not be built: std::bad_alloc\n"},
         }) {
        // Indexes 0 to 3 are read without a check, so each case here needs at least four
        // arguments.
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2] + " " + c.arguments[3]);
        const ChildResult result = run_lab(c.arguments);
        EXPECT_EQ(mask_addresses(result.out), c.transcript.empty() ? "" : golden(c.transcript));
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status);
    }
}

// The block of rows is the last block given back.
TEST(Lab, NoRequestFailedIsTheLastLineAfterTheLastGiveBack)
{
    // A 2x2 run makes 1 + 2 + 2 + 2 = 7 requests, so 8 is the smallest number that none of them
    // reaches.
    const ChildResult result = run_lab({"2", "2", "--requests", "--fail-request", "8"}, Stdout::with_stderr);
    const Lines lines = result.out_lines();
    const std::vector<StorageLine> requests = requests_of(lines);
    ASSERT_EQ(requests.size(), 7U);
    // Without two lines, the unsigned size() - 2 below would wrap round to a huge index.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2], give_back_line(requests.front().address));
    EXPECT_EQ(lines.back(), "grid_lab: no request failed: the run made 7 requests");
    EXPECT_EQ(storage_fault(lines), "");
    EXPECT_EQ(result.status, 0);
}

TEST(Lab, AnImpossibleSizeFailsAsARequestWithoutReachingMalloc)
{
    const ChildResult result = run_lab({"-1", "2", "--requests"});
    EXPECT_EQ(result.out, "");
    // The size is 2 to the power of 64 less 1, the largest std::size_t: new[] asks for it when the
    // count is negative. It is the run's first request, so no transcript line comes before the
    // failure.
    EXPECT_EQ(result.err, "grid_lab: request 1: 18446744073709551615 bytes: fails\n"
                          "grid_demo: the grid could not be built: std::bad_alloc\n");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
}

// One line of what was wrong, one pointing to --help, as the core Unix
// utilities do; neither the usage nor the help.
TEST(Lab, BadArgumentsSayWhatWasWrongAndPointToTheHelp)
{
    struct Case {
        Lines arguments;
        std::string problem;
    };
    // The numeric cases sit just past the limits: 2147483648 and -2147483649 for 32 bits,
    // 18446744073709551616 for 64. The same digits followed by x must be reported as no number, so
    // form is judged before size. After --, words such as --help are read as ROWS.
    for (const Case& c : {
             Case{{}, "ROWS and LENGTH are missing"},
             Case{{"4"}, "LENGTH is missing"},
             Case{{"4", "2", "3"}, "unexpected argument: 3"},
             Case{{"x", "2"}, "ROWS is not a 32-bit integer: x"},
             Case{{"+4", "2"}, "ROWS is not a 32-bit integer: +4"},
             Case{{"2147483648", "2"}, "ROWS is not a 32-bit integer: 2147483648"},
             Case{{"4", "2x"}, "LENGTH is not a 32-bit integer: 2x"},
             Case{{"4", " 2"}, "LENGTH is not a 32-bit integer:  2"},
             Case{{"4", "-2147483649"}, "LENGTH is not a 32-bit integer: -2147483649"},
             Case{{"4", "2", "--verbose"}, "unknown option: --verbose"},
             Case{{"4", "2", "--fail-request"}, "--fail-request needs N, the number of the request to fail"},
             Case{{"4", "2", "--fail-request="}, "--fail-request needs N, the number of the request to fail"},
             Case{{"4", "2", "--fail-request", "0"}, "N of --fail-request is not a positive number: 0"},
             Case{{"4", "2", "--fail-request", "-3"}, "N of --fail-request is not a positive number: -3"},
             Case{{"4", "2", "--fail-request", "x"}, "N of --fail-request is not a positive number: x"},
             Case{{"4", "2", "--fail-request", "18446744073709551616"},
                  "N of --fail-request is too big: 18446744073709551616"},
             Case{{"4", "2", "--fail-request=99999999999999999999"},
                  "N of --fail-request is too big: 99999999999999999999"},
             Case{{"4", "2", "--fail-request", "18446744073709551616x"},
                  "N of --fail-request is not a positive number: 18446744073709551616x"},
             Case{{"4", "2", "-x"}, "unknown option: -x"},
             Case{{"-x", "4", "2"}, "unknown option: -x"},
             Case{{"4", "2", "--requests=yes"}, "--requests takes no value: --requests=yes"},
             Case{{"4", "2", "--verbose=1"}, "unknown option: --verbose=1"},
             Case{{"4", "--", "2", "--requests"}, "unexpected argument: --requests"},
             Case{{"--", "--help", "2"}, "ROWS is not a 32-bit integer: --help"},
             Case{{"--", "-h", "2"}, "ROWS is not a 32-bit integer: -h"},
             Case{{"4", "2", "-h=1"}, "unknown option: -h=1"},
             Case{{"4", "2", "-help"}, "unknown option: -help"},
             Case{{"-", "2"}, "ROWS is not a 32-bit integer: -"},
             Case{{"4", "2", "--mistake"},
                  "--mistake needs NAME, one of: shallow-copy, leak, keep-old-block, scalar-delete"},
             Case{{"4", "2", "--mistake="},
                  "--mistake needs NAME, one of: shallow-copy, leak, keep-old-block, scalar-delete"},
             Case{{"4", "2", "--mistake", "double-free"},
                  "unknown mistake: double-free (the mistakes: shallow-copy, leak, keep-old-block, scalar-delete)"},
             Case{{"4", "2", "--mistake=Leak"},
                  "unknown mistake: Leak (the mistakes: shallow-copy, leak, keep-old-block, scalar-delete)"},
             Case{{"4", "2", "--mistake", "leak", "--mistake=leak"}, "--mistake leak is given twice"},
             Case{{"--mistake=leak", "4", "--mistake", "scalar-delete", "2", "--mistake", "leak"},
                  "--mistake leak is given twice"},
             Case{{"4", "2", "--fail-request", "1", "--fail-request", "2"}, "--fail-request is given twice"},
             Case{{"4", "2", "--requests", "--requests"}, "--requests is given twice"},
         }) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            // Brackets keep empty arguments and leading blanks visible in a failure message, as in
            // "[4][ 2]".
            shown += "[" + argument + "]";
        }
        SCOPED_TRACE(shown);
        const ChildResult result = run_lab(c.arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "grid_lab: " + c.problem + "\nTry 'grid_lab --help' for more information.\n");
        EXPECT_TRUE(result.exited);
        // Bad arguments end with status 2, which sets them apart from a run that started and
        // failed with status 1.
        EXPECT_EQ(result.status, 2);
    }
}

TEST(Lab, HelpShowsTheUsageOnStandardOutput)
{
    // Help must win over a bad LENGTH, an unknown mistake and --version, and even where -h stands
    // in the place of a value for --fail-request.
    for (const Lines& arguments :
         {Lines{"--help"}, Lines{"-h"}, Lines{"4", "x", "--help"}, Lines{"4", "2", "-h"}, Lines{"--help", "--version"},
          Lines{"-h", "--version"}, Lines{"--mistake", "nonsense", "--help"}, Lines{"--fail-request", "-h"}}) {
        std::string shown;
        for (const std::string& argument : arguments) {
            shown += "[" + argument + "]";
        }
        SCOPED_TRACE(shown);
        const ChildResult result = run_lab(arguments);
        EXPECT_EQ(result.out,
                  "usage: grid_lab ROWS LENGTH [--fail-request N] [--requests] [--mistake NAME]...\n"
                  "Runs grid_demo's demonstration on a grid of ROWS rows of LENGTH Elements each\n"
                  "(negative values too) and writes its transcript on standard output.\n"
                  "  --fail-request N  the N-th array storage request of the run fails with std::bad_alloc\n"
                  "  --requests        writes every array storage request and give-back on standard error\n"
                  "  --mistake NAME    the containers make a classic ownership mistake, each NAME at most once:\n"
                  "                    shallow-copy, leak, keep-old-block, scalar-delete\n"
                  "  --version         shows the program's name and version\n"
                  "  -h, --help        shows this text\n"
                  "An option's value may also follow an equals sign (--fail-request=N); -- ends the options.\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// As a real allocator would, the sanitizers' fails the request (the sanitize
// preset runs the tests with ASAN_OPTIONS=allocator_may_return_null=1).
TEST(Lab, ARequestTooBigForMemoryFailsAsAStorageFailure)
{
    // The largest count that still passes as a 32-bit integer. Unlike -1, it gives a size that
    // new[] can express, so the failure must come from the allocation, and it must look the same
    // to the user.
    const ChildResult result = run_lab({"2147483647", "2"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "grid_demo: the grid could not be built: std::bad_alloc\n");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
}

} // namespace
