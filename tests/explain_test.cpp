// SPDX-License-Identifier: MIT
// grid_explain through the program: real transcripts of many runs, damaged
// ones, the views, and the program's own errors.
#include "child_process.h"
#include "harness/program_runs.h"
#include "text_file.h"
#include "trace_forms.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The transcript is rejected at line `line`, after the difference of a line
// written a little off its form, if any; gives what grid_explain said.
ChildResult expect_rejected_at(const Lines& lines, int line, const std::string& difference = "")
{
    ChildResult result = explain(join(lines));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("grid_explain: line " + std::to_string(line) + ": " +
                                   (difference.empty() ? "" : difference + "; ") + "expected ",
                               0),
              0U)
        << result.err;
    return result;
}

// The lines with line n (from 1) in place of what it was, or without it.
Lines with_line(Lines lines, std::size_t n, const std::string& text)
{
    lines[n - 1] = text;
    return lines;
}

Lines without_line(Lines lines, std::size_t n)
{
    lines.erase(lines.begin() + static_cast<long>(n - 1));
    return lines;
}

std::vector<std::string> lab(const std::string& rows, const std::string& length,
                             const std::vector<std::string>& options = {})
{
    std::vector<std::string> argv = {GRID_LAB_PATH, rows, length};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

TEST(Explain, RealTranscriptsMatchTheirGoldenExplanations)
{
    struct Case {
        std::vector<std::string> run;
        bool with_errors; // the run's standard error joins its transcript, as 2>&1 does
        std::vector<std::string> options;
        std::string golden;
    };
    const std::vector<Case> cases = {
        {{GRID_DEMO_PATH}, false, {}, "explain_4x2.txt"},
        {{GRID_DEMO_PATH}, false, {"--json"}, "explain_4x2.jsonl"},
        {lab("1", "2"), false, {}, "explain_1x2.txt"},
        {lab("1", "2"), false, {"--json"}, "explain_1x2.jsonl"},
        {lab("0", "2"), false, {"--json"}, "explain_0x2.jsonl"},
        {lab("4", "0"), false, {}, "explain_4x0.txt"},
        {lab("3", "3"), false, {}, "explain_3x3.txt"},
        {lab("3", "-1"), true, {}, "explain_3x-1.txt"},
        {lab("-1", "2"), true, {"--json"}, "explain_-1x2.jsonl"},
        // The requests of a 2 x 2 grid: the block of rows, the empty rows,
        // then each row's temporary and copy.
        {lab("2", "2", {"--fail-request", "3"}), true, {}, "explain_2x2_fail3.txt"},
        {lab("2", "2", {"--fail-request", "5"}), true, {"--json"}, "explain_2x2_fail5.jsonl"},
        {lab("2", "2", {"--fail-request", "6"}), true, {}, "explain_2x2_fail6.txt"},
        // With the lab's lines: the block of rows given back before any line
        // shows it, and the empty rows undone.
        {lab("2", "2", {"--fail-request", "2", "--requests"}), true, {"--json"}, "explain_2x2_fail2_requests.jsonl"},
        {lab("2", "2", {"--fail-request", "3", "--requests"}), true, {"--json"}, "explain_2x2_fail3_requests.jsonl"},
        {lab("2", "2", {"--fail-request", "4", "--requests"}), true, {"--json"}, "explain_2x2_fail4_requests.jsonl"},
        {lab("2", "2", {"--fail-request", "3"}), true, {"--json"}, "explain_2x2_fail3.jsonl"},
        // A request past the last: the run says how many it made.
        {lab("2", "2", {"--fail-request", "8"}), true, {}, "explain_2x2_fail8.txt"},
        // Rows of no Elements, whose temporaries only the lab's lines place.
        {lab("2", "0", {"--requests"}), true, {}, "explain_2x0_requests.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const ChildResult run = run_program(c.run, c.with_errors ? Stdout::with_stderr : Stdout::pipe);
        ASSERT_FALSE(run.out.empty());
        const ChildResult result = explain(run.out, c.options);
        expect_golden(mask_addresses(result.out), c.golden);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// Each request of a small grid failed in turn: the transcript with the
// program's report is consistent, and the model has every block back.
TEST(Explain, EveryStorageFailureOfASmallGridIsConsistentAndGivesEverythingBack)
{
    for (int request = 1; request <= 7; ++request) {
        SCOPED_TRACE("request " + std::to_string(request));
        const ChildResult run =
            run_program(lab("2", "2", {"--fail-request", std::to_string(request)}), Stdout::with_stderr);
        ASSERT_EQ(run.status, 1);
        const ChildResult result = explain(run.out, {"--json"});
        EXPECT_EQ(result.status, 0) << result.err;
        ASSERT_FALSE(result.out_lines().empty());
        const std::string summary = result.out_lines().back();
        EXPECT_NE(summary.find("\"held_at_end\":[],\"ending\":\"storage_failure\""), std::string::npos) << summary;
        // One record for each line read.
        EXPECT_EQ(result.out_lines().size(), run.out_lines().size() + 1);
    }
}

// The lab's view of the allocator mixed in: every block gets its request,
// and every request and give-back must agree with the transcript.
TEST(Explain, ReadsTheAllocatorsLinesOfTheLab)
{
    const ChildResult normal = run_program(lab("2", "2", {"--requests"}), Stdout::with_stderr);
    ASSERT_EQ(normal.status, 0);
    const ChildResult json = explain(normal.out, {"--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    expect_golden(mask_addresses(json.out), "explain_2x2_requests.jsonl");
    for (int request = 1; request <= 8; ++request) {
        SCOPED_TRACE("request " + std::to_string(request));
        const ChildResult run =
            run_program(lab("2", "2", {"--fail-request", std::to_string(request), "--requests"}), Stdout::with_stderr);
        const ChildResult result = explain(run.out, {"--json"});
        EXPECT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(result.out_lines().size(), run.out_lines().size() + 1);
        const std::string ending = request <= 7 ? R"("ending":"storage_failure")" : R"("ending":"normal")";
        EXPECT_NE(result.out_lines().back().find("\"held_at_end\":[]," + ending), std::string::npos)
            << result.out_lines().back();
    }
    const ChildResult failed = run_program(lab("2", "2", {"--fail-request", "5", "--requests"}), Stdout::with_stderr);
    expect_golden(mask_addresses(explain(failed.out).out), "explain_2x2_fail5_requests.txt");

    // Damaged: each line of the allocator's that no run could write.
    const Lines good = normal.out_lines();
    ASSERT_EQ(good[8].rfind(trace_forms::fixed(trace_forms::give_back, 0), 0), 0U);
    struct Case {
        const char* damage;
        Lines lines;
        int line;
    };
    const auto with = [&good](std::size_t line, const std::string& text) {
        return with_line(good, line, text);
    };
    const auto without = [&good](std::size_t line) {
        return without_line(good, line);
    };
    const std::string row_zero = good[3].substr(trace_forms::fixed(trace_forms::block_of_rows, 0).size());
    const std::string copy_zero = good[10].substr(trace_forms::fixed(trace_forms::copy_block, 0).size());
    const std::string request_two = good[1].substr(good[1].rfind(' ') + 1);
    // A line put before line `before`.
    const auto inserted = [&good](std::size_t before, const std::string& text) {
        Lines lines = good;
        lines.insert(lines.begin() + static_cast<long>(before - 1), text);
        return lines;
    };
    // A row may keep a block it should give back: a leak, which the end of
    // the lab's lines tells. A request for storage the block still holds
    // proves it wrong before, when the allocator hands it out again.
    const auto kept_until = [&good, &without](std::size_t give_back) {
        const std::string address = good[give_back - 1].substr(good[give_back - 1].rfind(' ') + 1);
        const Lines lines = without(give_back);
        for (std::size_t k = give_back; k <= lines.size(); ++k) {
            const std::string& line = lines[k - 1];
            if (line.rfind(trace_forms::fixed(trace_forms::request, 0), 0) == 0 && line.size() > address.size() &&
                line.compare(line.size() - address.size() - 1, std::string::npos, " " + address) == 0) {
                return static_cast<int>(k);
            }
        }
        return static_cast<int>(lines.size() + 1);
    };
    std::vector<Case> cases = {
        {"a give-back of a block never taken", with(9, "grid_lab: give back 10"), 9},
        {"a give-back missing", without(9), kept_until(9)},
        {"a give-back missing before a line of the program", without(15), kept_until(15)},
        {"a request of another size than its block", with(5, good[4].substr(0, 21) + "16" + good[4].substr(22)), 6},
        {"a request missing", without(5), 5},
        {"requests out of order", with(2, "grid_lab: request 3: 0 bytes at " + good[1].substr(good[1].rfind(' ') + 1)),
         2},
        {"the block of rows outside its request", with(1, "grid_lab: request 1: 40 bytes at " + row_zero), 4},
        {"a block of rows too small for its rows", with(1, good[0].substr(0, 21) + "24" + good[0].substr(23)), 20},
        {"a request after the transcript began", Lines(good.begin() + 3, good.end()), 2},
        {"a request that no line uses", inserted(32, "grid_lab: request 8: 8 bytes at 10"), 33},
        {"a request where a block is still held", inserted(32, "grid_lab: request 8: 8 bytes at " + copy_zero), 32},
        // Storage handed out twice before any line shows its block.
        {"two requests outstanding at one address", with(3, "grid_lab: request 3: 0 bytes at " + request_two), 3},
        {"a request inside the block of rows still to be shown", with(2, "grid_lab: request 2: 0 bytes at " + row_zero),
         2},
        {"a request at 0", with(2, "grid_lab: request 2: 0 bytes at 0"), 2},
    };

    // A failure of the copy of row 0 (request 5), damaged.
    const Lines failed_lines = failed.out_lines();
    ASSERT_EQ(failed_lines[9], "grid_lab: request 5: 8 bytes: fails");
    const auto failed_with = [&failed_lines](std::size_t line, const std::string& text) {
        return with_line(failed_lines, line, text);
    };
    const Lines unreported = without_line(failed_lines, 10);
    const std::vector<Case> failures = {
        // No copy and no failure: a shallow copy, but the row is never finished.
        {"a failure with no request failed", unreported, 12},
        {"a failed request of another size", failed_with(10, "grid_lab: request 5: 16 bytes: fails"), 11},
        {"the report of another failure",
         failed_with(failed_lines.size(), "grid_demo: the grid could not be built: std::bad_array_new_length"),
         static_cast<int>(failed_lines.size())},
    };
    cases.insert(cases.end(), failures.begin(), failures.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        expect_rejected_at(c.lines, c.line);
    }
}

TEST(Explain, TheSummaryComesFromTheModel)
{
    struct Case {
        std::vector<std::string> run;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {{GRID_DEMO_PATH},
         R"({"summary":{"lines":47,"rows":4,"length":2,"row_size":16,"element_size":4,"blocks_taken":13,)"
         R"("blocks_given_back":13,"held_at_end":[],"ending":"normal","count":{"bytes":8,"by":"abi"}}})"},
        {lab("2", "0"), R"({"summary":{"lines":10,"rows":2,"length":0,"row_size":16,"element_size":null,)"
                        R"("blocks_taken":7,"blocks_given_back":4,"held_at_end":["G","E0","E1"],)"
                        R"("ending":"invalid_index","count":{"bytes":8,"by":"abi"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.back());
        const ChildResult result = explain(run_program(c.run).out, {"--json"});
        ASSERT_FALSE(result.out_lines().empty());
        EXPECT_EQ(result.out_lines().back(), c.summary);
    }
}

TEST(Explain, DamagedTranscriptsAreRejectedAtTheFirstLineThatCannotBeRight)
{
    const Lines good = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_EQ(good.size(), 47U);
    const auto with = [&good](std::size_t line, const std::string& text) {
        return with_line(good, line, text);
    };
    const auto without = [&good](std::size_t line) {
        return without_line(good, line);
    };
    const auto swapped = [&good](std::size_t line) {
        Lines lines = good;
        std::swap(lines[line - 1], lines[line]);
        return lines;
    };
    // The address on a line, counting from 0.
    const auto address_of = [&good](std::size_t line, int address) {
        std::istringstream words(good[line - 1]);
        std::string word;
        while (words >> word) {
            if (word.size() >= 6 && word.find_first_not_of("0123456789abcdef") == std::string::npos && address-- == 0) {
                return word;
            }
        }
        return std::string();
    };
    // A line with one of its addresses moved by some bytes, or put in place
    // of another.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the line, how far, and which of its addresses
    const auto moved = [&good, &address_of](std::size_t line, long bytes, int address = 0) {
        const std::string word = address_of(line, address);
        std::array<char, 32> hex{};
        std::snprintf(hex.data(), hex.size(), "%llx",
                      std::stoull(word, nullptr, 16) + static_cast<unsigned long long>(bytes));
        std::string text = good[line - 1];
        return text.replace(text.find(word), word.size(), hex.data());
    };
    const auto placed_at = [&good, &address_of](std::size_t line, const std::string& address) {
        std::string text = good[line - 1];
        const std::string word = address_of(line, 0);
        return text.replace(text.find(word), word.size(), address);
    };
    const auto offset = [](const std::string& address, long bytes) {
        std::array<char, 32> hex{};
        std::snprintf(hex.data(), hex.size(), "%llx",
                      std::stoull(address, nullptr, 16) + static_cast<unsigned long long>(bytes));
        return std::string(hex.data());
    };
    const std::string row_zero = address_of(1, 0);
    Lines later_row_temporary = good;
    later_row_temporary[1] = placed_at(2, offset(row_zero, 48));
    later_row_temporary[2] = placed_at(3, offset(row_zero, 52));
    Lines appended = good;
    appended.emplace_back("grid_lab: no request failed: the run made 12 requests");
    Lines stray = good;
    stray.emplace_back("Array1");
    Lines garbage = good;
    garbage.emplace_back("the end");
    const std::string count_below_zero = "(the row count new[] keeps in front of row 0, 4 or 8 bytes by the C++ ABIs' "
                                         "rules, would start at or below address 4)";

    struct Case {
        const char* damage;
        Lines lines;
        int line;
        std::string why;          // the end of the message, where the heap tells it
        std::string difference{}; // in front of it, for a line written a little off its form
    };
    const std::vector<Case> cases = {
        {"a row's address changed", with(20, moved(20, 8)), 20, ""},
        {"the grid's closing line with another address", with(17, moved(17, 16)), 17, ""},
        {"a copied Element's address changed", with(7, moved(7, 4)), 7, ""},
        {"a line missing", without(7), 7, ""},
        {"two lines swapped", swapped(34), 34, ""},
        {"a wrong length", with(3, good[2].substr(0, good[2].size() - 1) + "3"), 3, ""},
        {"a wrong index", with(6, good[6 - 1].substr(0, good[5].find("    0 ")) + "    1   len:2"), 6, ""},
        {"an extra blank", with(1, "arr2 new    " + good[0].substr(11)), 1, "",
         "4 blanks after \"new\" where the form has 3"},
        {"a trailing blank", with(43, "Array2 "), 43, "",
         "a blank at the end of the line, after \"Array2\"; the form ends there"},
        {"a cell holding 2", with(36, good[35].substr(0, good[35].size() - 1) + "2"), 36, ""},
        {"a cell outside its row's copy", with(37, moved(37, 4, 1)), 37, ""},
        {"a cell with another row's address", with(36, moved(36, 16)), 36, ""},
        {"a later row's temporary of another length", with(10, good[9].substr(0, good[9].size() - 1) + "3"), 10, ""},
        {"a copy inside a row already shown", with(13, placed_at(13, offset(row_zero, 24))), 13,
         "(it overlaps G, held since line 1)"},
        {"a line that is no transcript line at the end", garbage, 48, ""},
        {"the value read back changed", with(42, "2"), 42, ""},
        {"a stray line at the end", stray, 48, ""},
        // Transcripts that no heap can produce.
        {"a row's copy at another row's", with(13, placed_at(13, address_of(5, 0))), 13,
         "(it shares its address with E0, held since line 5)"},
        {"a row's copy overlapping another's", with(13, moved(5, 4)), 13, "(it overlaps E0, held since line 5)"},
        {"a temporary at another row's live copy", with(10, placed_at(10, address_of(5, 0))), 10,
         "(it shares its address with E0, held since line 5)"},
        {"a copy placed on a row object", with(5, placed_at(5, address_of(1, 0))), 5,
         "(it overlaps G, held since line 1)"},
        {"a temporary on the block of rows", with(2, placed_at(2, address_of(1, 0))), 2,
         "(it overlaps G, held since line 1)"},
        {"a temporary on the row count in front of row 0", with(2, placed_at(2, offset(row_zero, -8))), 2,
         "(it shares its address with G, held since line 1)"},
        {"a temporary where a later row turns out to lie", later_row_temporary, 28,
         "(it overlaps T0, taken at line 2)"},
        {"a word that no request failed with a wrong count", appended, 48, ""},
        // Addresses no allocator hands out.
        {"the block of rows at 0", with(1, "arr2 new   0"), 1, count_below_zero},
        {"the count in front of row 0 at 0 or below", with(1, "arr2 new   8"), 1, count_below_zero},
        {"a temporary at 0", with(2, placed_at(2, "0")), 2, "(no allocator hands out storage at address 0)"},
        {"a copy at 0", with(5, placed_at(5, "0")), 5, "(no allocator hands out storage at address 0)"},
        {"a temporary off an Element's alignment", with(2, moved(2, 2)), 2,
         "(a block of Elements at " + offset(address_of(2, 0), 2) + " is not a multiple of 4, an Element's alignment)"},
        {"a copy off an Element's alignment", with(5, moved(5, 1)), 5,
         "(a block of Elements at " + offset(address_of(5, 0), 1) + " is not a multiple of 4, an Element's alignment)"},
        {"rows off a pointer's alignment", with(1, moved(1, 4)), 1,
         "(row 0 at " + offset(row_zero, 4) + " is not a multiple of 8, a pointer's alignment on a 64-bit run)"},
        {"rows a multiple of 4 apart, off a pointer's alignment", with(12, moved(12, 4)), 12,
         "(rows 20 bytes apart cannot each hold a pointer and a length)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        const ChildResult result = expect_rejected_at(c.lines, c.line, c.difference);
        if (!c.why.empty()) {
            EXPECT_NE(result.err.find(c.why + "\n"), std::string::npos) << result.err;
        }
        // Nothing past the point it could follow.
        EXPECT_EQ(result.out_lines().size(), static_cast<std::size_t>(c.line - 1));
        // The JSON view ends on the same problem instead of a summary.
        const ChildResult json = explain(join(c.lines), {"--json"});
        EXPECT_EQ(json.status, 1);
        ASSERT_EQ(json.out_lines().size(), static_cast<std::size_t>(c.line));
        EXPECT_EQ(json.out_lines().back().rfind("{\"problem\":{\"line\":" + std::to_string(c.line) + ",", 0), 0U)
            << json.out_lines().back();
    }
}

// A learner's own printf often writes a line a little off its form: the
// rejection names the first difference, then says what it expected as ever.
// A line of another form, or one no such difference explains, is rejected
// as before.
TEST(Explain, ALineWrittenALittleOffItsFormIsToldWhatDiffers)
{
    const Lines good = run_program(lab("2", "2")).out_lines();
    ASSERT_GE(good.size(), 4U);
    const std::string assignment(trace_forms::fixed(trace_forms::assignment, 0));
    ASSERT_EQ(good[3].rfind(assignment, 0), 0U);
    const std::string row_zero = good[3].substr(assignment.size());
    // Every address as %p writes it.
    Lines pointers(good.size());
    std::transform(good.begin(), good.end(), pointers.begin(), [](const std::string& line) {
        return std::regex_replace(line, std::regex("(^| )(?=[0-9a-f]{6,})"), "$&0x");
    });
    // Whatever the run's addresses, which may have no letter.
    const std::string capitals = "55D0C1A2BEB8";
    const std::string expected_assignment = "expected row 0's assignment (\"" + good[3] + "\"), found \"";
    struct Case {
        const char* what;
        Lines lines;
        int line;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"addresses as %p writes them", pointers, 1,
         "grid_explain: line 1: the address has a 0x prefix; the form writes it as %x does, without one; expected the "
         "grid's block of rows (\"arr2 new   <address>\"), found \"" +
             pointers[0] + "\"\n"},
        {"an address in capitals", with_line(good, 4, assignment + capitals), 4,
         "grid_explain: line 4: the address has capital letters; the form writes it in lowercase, as %x does; " +
             expected_assignment + assignment + capitals + "\"\n"},
        {"a tab for blanks", with_line(good, 4, "operator=\tthis  :  " + row_zero), 4,
         "grid_explain: line 4: a tab after \"operator=\" where the form has 3 blanks; " + expected_assignment +
             "operator=\\x09this  :  " + row_zero + "\"\n"},
        {"a line of another form", with_line(good, 4, good[0]), 4,
         "grid_explain: line 4: " + expected_assignment + good[0] + "\"\n"},
        {"a line no difference explains", with_line(good, 4, "operator=   that  :  " + row_zero), 4,
         "grid_explain: line 4: " + expected_assignment + "operator=   that  :  " + row_zero + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult result = explain(join(c.lines));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.out_lines().size(), static_cast<std::size_t>(c.line - 1));
        // The JSON view's problem says the same, its quotes escaped.
        const ChildResult json = explain(join(c.lines), {"--json"});
        ASSERT_FALSE(json.out_lines().empty());
        const std::size_t from = std::string("grid_explain: ").size();
        const std::string opening = c.error.substr(from, c.error.find("expected ") - from);
        const std::string escaped = std::regex_replace(opening, std::regex("\""), "\\\"");
        EXPECT_NE(json.out_lines().back().find("\"message\":\"" + escaped + "expected "), std::string::npos)
            << json.out_lines().back();
    }
}

// A run killed or aborted part way writes the lines up to there and no
// more: it is told as stopped, and nothing is read into the lines that are
// missing. After the teardown's first Array1 the lines leave open whether
// the grid went back with delete, which destroys row 0 alone.
TEST(Explain, ARunThatStopsIsToldAsStoppedWithNoFaultFromTheLinesMissing)
{
    const Lines demo = run_program({GRID_DEMO_PATH}).out_lines();
    const Lines lab_run = run_program(lab("2", "2", {"--requests"}), Stdout::with_stderr).out_lines();
    const Lines shallow =
        run_program(lab("2", "2", {"--mistake", "shallow-copy", "--requests"}), Stdout::with_stderr).out_lines();
    const Lines shallow_alone = run_program(lab("2", "2", {"--mistake", "shallow-copy"})).out_lines();
    const Lines empty_row_failed =
        run_program(lab("3", "2", {"--fail-request", "4", "--requests"}), Stdout::with_stderr).out_lines();
    ASSERT_EQ(demo.size(), 47U);
    ASSERT_EQ(lab_run.size(), 39U);
    const auto first = [](const Lines& lines, std::size_t kept) {
        return Lines(lines.begin(), lines.begin() + static_cast<long>(kept));
    };
    struct Case {
        const char* where;
        Lines lines;
        std::size_t possible;    // faults the lines leave open
        std::size_t faults;      // faults proven before the stop
        std::size_t unshown = 0; // requests whose blocks no line showed
    };
    const std::vector<Case> cases = {
        {"after the block of rows", first(demo, 1), 0, 0},
        {"between a temporary's Elements", first(demo, 2), 0, 0},
        {"after an assignment", first(demo, 4), 0, 0},
        {"between two rows", first(demo, 9), 0, 0},
        {"between two cells", first(demo, 37), 0, 0},
        {"before the value read back", first(demo, 41), 0, 0},
        {"after the grid's release", first(demo, 43), 0, 0},
        {"after the teardown's first row", first(demo, 44), 1, 0},
        {"in the middle of the teardown", first(demo, 46), 0, 0},
        {"with the lab's lines, after a row's give-back", first(lab_run, 36), 0, 0},
        {"with the lab's lines, between two rows", first(lab_run, 16), 0, 0},
        // Killed between new[] and the line that shows the block.
        {"with the lab's lines, after a request", first(lab_run, 5), 0, 0, 1},
        {"with the lab's lines, between a destructor's line and its give-back", first(lab_run, 14), 0, 0},
        {"with the lab's lines, in the undoing of a failed empty row", first(empty_row_failed, 5), 0, 0},
        {"a shallow copy, before its row's cells", first(shallow, 28), 0, 2},
        // A failed copy's undo and a shallow copy both begin so.
        {"on a temporary's release after an operator= with no copy", first(shallow_alone, 5), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::size_t last = c.lines.size();
        const ChildResult text = explain(join(c.lines));
        EXPECT_EQ(text.status, c.faults == 0 ? 0 : 3) << text.err;
        ASSERT_FALSE(text.out_lines().empty());
        EXPECT_EQ(text.out_lines().back(), "  Ended: the transcript stops at line " + std::to_string(last) +
                                               ": the run ended before its grid was torn down.");
        EXPECT_NE(text.out.find(c.unshown == 0 ? std::string(" held where the transcript stops\n")
                                               : " held where the transcript stops; and " + std::to_string(c.unshown) +
                                                     " storage request whose block no line of the program shows\n"),
                  std::string::npos)
            << text.out;
        EXPECT_EQ(text.out.find("Possible faults, not counted: 1\n") != std::string::npos, c.possible == 1);
        EXPECT_EQ(text.err.empty(), c.faults == 0) << text.err;
        const ChildResult json = explain(join(c.lines), {"--json"});
        EXPECT_NE(json.out.find(R"("ending":"stopped")"), std::string::npos);
        EXPECT_EQ(json.out.find(R"("possible_faults":)") != std::string::npos, c.possible > 0);
        EXPECT_EQ(json.out.find(R"("requests_unshown":)" + std::to_string(c.unshown)) != std::string::npos,
                  c.unshown > 0);
    }
    // Cut between a destructor's line and its give-back, the last line does
    // not say the block stayed held: the lab's line that would tell is lost.
    const ChildResult cut = explain(join(first(lab_run, 14)));
    EXPECT_NE(cut.out.find("  Array1                                      temporary released, T0 given back or not: "
                           "the transcript stops before the allocator's line that would tell\n"),
              std::string::npos)
        << cut.out;
}

// Drivers of their own, made of the demonstration's lines: each is read as it
// ran, with no fault, departing from the demonstration where it does.
TEST(Explain, DriversOfTheirOwnAreReadAsTheyRan)
{
    const Lines demo = run_program({GRID_DEMO_PATH}).out_lines();
    const Lines empty_rows = run_program(lab("2", "0")).out_lines();
    const Lines one_empty_row = run_program(lab("1", "0")).out_lines();
    const auto index_of = [](const Lines& lines, const std::string& start, int nth) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].rfind(start, 0) == 0 && --nth == 0) {
                return k;
            }
        }
        return lines.size();
    };
    const std::size_t cells = index_of(demo, "main ", 1);
    const std::size_t value = index_of(demo, "Array2", 1) - 1;
    const std::size_t assignment = index_of(demo, "operator=", 2);
    const std::size_t out_of_range = index_of(empty_rows, "Out of index range", 1);
    const std::size_t one_out_of_range = index_of(one_empty_row, "Out of index range", 1);
    ASSERT_LT(value, demo.size());
    ASSERT_LT(out_of_range, empty_rows.size());
    ASSERT_LT(one_out_of_range, one_empty_row.size());
    const std::string row_one = demo[assignment].substr(std::string("operator=   this  :  ").size());
    const std::string row_zero_of_demo =
        demo[index_of(demo, "operator=", 1)].substr(std::string("operator=   this  :  ").size());
    const std::string row_zero = empty_rows[1].substr(std::string("operator=   this  :  ").size());
    const std::string row_zero_alone = one_empty_row[1].substr(std::string("operator=   this  :  ").size());
    const auto spliced = [](const Lines& lines, std::size_t from, std::size_t to, const Lines& in) {
        Lines out(lines.begin(), lines.begin() + static_cast<long>(from));
        out.insert(out.end(), in.begin(), in.end());
        out.insert(out.end(), lines.begin() + static_cast<long>(to), lines.end());
        return out;
    };
    struct Case {
        const char* what;
        Lines lines;
        std::size_t departs; // the line
        std::vector<std::string> told;
    };
    const std::vector<Case> cases = {
        // Row 1 assigned again from a row no line names, whose cells a line
        // of no trace changed: the value read back is the copy's.
        {"a row of the filled grid assigned again",
         spliced(demo, value, value + 1,
                 {"operator=   this  :  " + row_one, "[deep_copy] arr1 new    7f0000001000",
                  "[deep_copy]   7f0000001000    0   len:2", "[deep_copy]   7f0000001004    1   len:2", "7"}),
         value + 1,
         {"assigned from a row of 2 Elements that the line does not name, itself or another; its block E1 given back",
          "block E1 7f0000001000  Elements copied from a row no line names", "cell (1, 1) read back: 7"}},
        // A by-value operator=, whose parameter dies after the copy: it may
        // have shared a row's pointer and given its block back, so the cell
        // read back may hold anything.
        {"a row assigned again by value, then a value no cell line wrote",
         spliced(demo, value, value + 1,
                 {"operator=   this  :  " + row_zero_of_demo, "[deep_copy] arr1 new    7f0000001000",
                  "[deep_copy]   7f0000001000    0   len:2", "[deep_copy]   7f0000001004    1   len:2", "Array1",
                  "22103"}),
         value + 1,
         {"the by-value parameter of row 0's operator= released: a copy of the row it was assigned from",
          "cell (1, 1) read back: 22103; not the 1 its cell's line wrote: a by-value parameter may have given its "
          "block back"}},
        {"a grid built and torn down, neither filled nor read",
         spliced(demo, cells, value + 1, {}),
         cells + 1,
         {"expected \"main    ...\", a cell line", "  Ended: normally: "}},
        // Rows of no Elements write no cell line: the operator= after them
        // is of a row made already, which copies nothing.
        {"a row of no Elements assigned to itself",
         spliced(empty_rows, out_of_range, out_of_range, {"operator=   this  :  " + row_zero}),
         out_of_range + 1,
         {"operator= copies nothing, as for a row assigned to itself"}},
        // In a grid of one row no line shows the row size: an operator= at
        // G0 again is still row 0's, as no later row lies there.
        {"the one row of no Elements assigned to itself",
         spliced(one_empty_row, one_out_of_range, one_out_of_range, {"operator=   this  :  " + row_zero_alone}),
         one_out_of_range + 1,
         {"operator= copies nothing, as for a row assigned to itself"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult text = explain(join(c.lines));
        EXPECT_EQ(text.status, 0) << text.err;
        for (const std::string& told : c.told) {
            EXPECT_NE(text.out.find(told), std::string::npos) << told << "\n" << text.out;
        }
        const Lines json = explain(join(c.lines), {"--json"}).out_lines();
        ASSERT_FALSE(json.empty());
        EXPECT_NE(json.back().find(R"("departs":{"line":)" + std::to_string(c.departs) + ","), std::string::npos)
            << json.back();
    }
}

// The same with the lab's lines: an operator= that gives the row's old block
// back after its copy, or never; the new block is row 1's, and the old one
// keeps the request that took it.
TEST(Explain, ARowCopiedAgainIsReadWithTheLabsLines)
{
    const Lines run = run_program(lab("2", "2", {"--requests"}), Stdout::with_stderr).out_lines();
    ASSERT_EQ(run.size(), 39U);
    const std::string prefix = "operator=   this  :  ";
    const std::string row_one = run[19].substr(prefix.size());
    const std::string old_block = run[22].substr(std::string("[deep_copy] arr1 new    ").size());
    ASSERT_EQ(run[35], "grid_lab: give back " + old_block);
    const std::string fresh = "7f0000001000";
    const Lines copy = {prefix + row_one, "grid_lab: request 8: 8 bytes at " + fresh,
                        "[deep_copy] arr1 new    " + fresh, "[deep_copy]   " + fresh + "    0   len:2",
                        "[deep_copy]   7f0000001004    1   len:2"};
    const auto reassigned = [&](const Lines& after_copy, const Lines& at_exit) {
        Lines lines(run.begin(), run.begin() + 32);
        lines.insert(lines.end(), copy.begin(), copy.end());
        lines.insert(lines.end(), after_copy.begin(), after_copy.end());
        const auto teardown = static_cast<long>(lines.size());
        lines.insert(lines.end(), run.begin() + 32, run.end());
        std::replace(lines.begin() + teardown, lines.end(), "grid_lab: give back " + old_block,
                     "grid_lab: give back " + fresh);
        lines.insert(lines.end(), at_exit.begin(), at_exit.end());
        return lines;
    };
    struct Case {
        const char* what;
        Lines lines;
        int status;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"the old block given back once the copy is made", reassigned({"grid_lab: give back " + old_block}, {}), 0,
         "storage of E1 given back to the allocator, by row 1's operator= once its copy is made"},
        {"the old block never given back",
         reassigned({}, {"grid_lab: still held at the end: request 7, 8 bytes at " + old_block}), 3,
         "fault: a leak: E1, taken by request 7 (line 22), was never given back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult text = explain(join(c.lines));
        EXPECT_EQ(text.status, c.status) << text.err << text.out;
        EXPECT_NE(text.out.find(c.told), std::string::npos) << text.out;
        const Lines json = explain(join(c.lines), {"--json"}).out_lines();
        ASSERT_GT(json.size(), 34U);
        EXPECT_NE(json[33].find(R"("kind":"request","row":null,"element":null,"request":8,"bytes":8,"block":"E1")"),
                  std::string::npos)
            << json[33];
    }
}

// Row 1 of the filled grid assigned again by a by-value operator=, with the
// lab's lines: its parameter's Array1 after the copy, and no give-back. Where
// the run's destructors give their blocks back, the parameter, a copy of a
// row, would give one back too: no run. Where they give nothing back (the
// lab's leak), it is read.
TEST(Explain, AByValueParametersReleaseNeedsItsGiveBackWhereDestructorsGiveBack)
{
    const auto reassigned = [](const Lines& run) {
        const auto value = std::find(run.begin(), run.end(), "1");
        const auto second = std::find_if(run.begin(), run.end(), [n = 0](const std::string& line) mutable {
            return line.rfind("operator=", 0) == 0 && ++n == 2;
        });
        const auto copy = std::find_if(second, run.end(), [](const std::string& line) {
            return line.rfind("[deep_copy] arr1 new", 0) == 0;
        });
        const std::string old_block = copy->substr(copy->rfind(' ') + 1);
        Lines lines(run.begin(), value);
        const Lines copied = {*second,
                              "grid_lab: give back " + old_block,
                              "grid_lab: request 8: 8 bytes at 7f0000001000",
                              "[deep_copy] arr1 new    7f0000001000",
                              "[deep_copy]   7f0000001000    0   len:2",
                              "[deep_copy]   7f0000001004    1   len:2",
                              "Array1"};
        lines.insert(lines.end(), copied.begin(), copied.end());
        for (auto it = value; it != run.end(); ++it) {
            if (*it == "grid_lab: give back " + old_block) {
                lines.emplace_back("grid_lab: give back 7f0000001000");
            } else if (it->rfind("grid_lab: still held at the end: request 7,", 0) == 0) {
                lines.emplace_back("grid_lab: still held at the end: request 8, 8 bytes at 7f0000001000");
            } else {
                lines.push_back(*it);
            }
        }
        return lines;
    };
    const ChildResult giving =
        explain(join(reassigned(run_program(lab("2", "2", {"--requests"}), Stdout::with_stderr).out_lines())));
    EXPECT_EQ(giving.status, 1) << giving.out;
    EXPECT_NE(
        giving.err.find(": expected the by-value parameter's release, then the allocator's give-back of the block it "
                        "shares with the row it copies, found \"Array1\""),
        std::string::npos)
        << giving.err;
    const ChildResult leaking = explain(join(
        reassigned(run_program(lab("2", "2", {"--requests", "--mistake", "leak"}), Stdout::with_stderr).out_lines())));
    EXPECT_EQ(leaking.status, 3) << leaking.err;
    EXPECT_NE(
        leaking.out.find("the by-value parameter of row 1's operator= released: a copy of the row it was assigned "
                         "from, which a copy constructor made with no line of its own"),
        std::string::npos)
        << leaking.out;
}

// Copy and swap in a grid of rows of no Elements, as a learner's run with the
// requests library wrote it: the temporary writes no line, so its request,
// then the failed one of its parameter's copy, then the temporary's Array1
// are that copy failing, before row 1's operator=; row 1 still holds its
// empty block as the grid undoes its rows.
TEST(Explain, ACopyAndSwapsParameterCopyFailingInARowOfNoElementsIsThatFailure)
{
    const Lines run = {"grid_lab: request 1: 40 bytes at 557b07574eb0",
                       "grid_lab: request 2: 0 bytes at 557b07574f70",
                       "grid_lab: request 3: 0 bytes at 557b07574fe0",
                       "arr2 new   557b07574eb8",
                       "grid_lab: request 4: 0 bytes at 557b07576060",
                       "grid_lab: request 5: 0 bytes at 557b075760d0",
                       "[deep_copy] arr1 new    557b075760d0",
                       "operator=   this  :  557b07574eb8",
                       "Array1",
                       "grid_lab: give back 557b07574f70",
                       "Array1",
                       "grid_lab: give back 557b07576060",
                       "&arr2[i] Array1D()   557b07574eb8",
                       "grid_lab: request 6: 0 bytes at 557b07576140",
                       "grid_lab: request 7: 0 bytes: fails",
                       "Array1",
                       "grid_lab: give back 557b07576140",
                       "Array1",
                       "grid_lab: give back 557b07574fe0",
                       "Array1",
                       "grid_lab: give back 557b075760d0",
                       "grid_lab: give back 557b07574eb0",
                       "terminate called after throwing an instance of 'std::bad_alloc'",
                       "  what():  std::bad_alloc"};
    const ChildResult text = explain(join(run));
    EXPECT_EQ(text.status, 0) << text.err;
    for (const char* told :
         {"a storage failure: the copy of the temporary for row 1's by-value parameter could not be made, before its "
          "operator=; the temporary released as the failure passes out, T1 given back",
          "row 1 destroyed, Z1 given back", "row 0 destroyed, E0 given back; then the block of rows G",
          "  Grid: 2 rows of 0 Elements\n"}) {
        EXPECT_NE(text.out.find(told), std::string::npos) << told << "\n" << text.out;
    }
    // Without the request for the temporary, the failed request is the
    // temporary's, and the Array1 lines are the rows': one more than the
    // requests made rows, and a give-back of a block no request took.
    Lines forged = run;
    forged.erase(forged.begin() + 13);
    forged[13] = "grid_lab: request 6: 0 bytes: fails";
    EXPECT_EQ(explain(join(forged)).status, 1);
}

// An operator= that gives the row's empty block back and lets its copy fail
// without setting the pointer to null leaves the row pointing at that block:
// the undoing destroys the row, which gives it back again, and the lab says so.
TEST(Explain, AFailedCopysRowStillPointingAtItsEmptyBlockGivesItBackTwice)
{
    Lines lines = run_program(lab("2", "2", {"--fail-request", "5", "--requests"}), Stdout::with_stderr).out_lines();
    ASSERT_EQ(lines.size(), 17U);
    ASSERT_EQ(lines[14], "Array1");
    const std::string empty = lines[1].substr(lines[1].rfind(' ') + 1);
    lines.insert(lines.begin() + 15, "grid_lab: give back " + empty + ": given back before");
    const ChildResult text = explain(join(lines));
    EXPECT_EQ(text.status, 3) << text.err;
    EXPECT_NE(
        text.out.find("    15  Array1                                      row 0 destroyed, Z0 already given back; "
                      "then the block of rows G; fault: a double give-back: "),
        std::string::npos)
        << text.out;
    ASSERT_FALSE(text.out_lines().empty());
    EXPECT_EQ(text.out_lines().back(),
              "  Ended: cut short by a storage failure while building row 0; 2 rows destroyed as it passed out.");
}

// A storage failure leaves a transcript that ends in the rows' destruction, as
// the failure passes out of the grid.
TEST(Explain, TranscriptsCutShortByAStorageFailureAddUp)
{
    const Lines good = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_EQ(good.size(), 47U);
    const auto cut = [&good](std::size_t kept, std::size_t destroyed) {
        Lines lines(good.begin(), good.begin() + static_cast<long>(kept));
        lines.insert(lines.end(), destroyed, "Array1");
        return join(lines);
    };
    struct Case {
        const char* failure;
        std::string transcript;
        std::string ending; // the summary's closing line, or the problem
    };
    const std::vector<Case> cases = {
        {"making row 2 empty", cut(0, 2), "  Ended: cut short by a storage failure, after 2 lines."},
        {"row 2's temporary", cut(17, 4),
         "  Ended: cut short by a storage failure while building row 2; 4 rows destroyed as it passed out."},
        {"row 1's copy", cut(12, 1 + 4),
         "  Ended: cut short by a storage failure while building row 1; 4 rows destroyed as it passed out."},
        // Killed while the failure passed out: the rows still to go are lost.
        {"row 1's copy, too few rows destroyed", cut(12, 1 + 1),
         "  Ended: the transcript stops at line 14: the run ended before its grid was torn down."},
        {"a cut in the middle of a row", cut(14, 4), "grid_explain: line 15: expected \"[deep_copy]"},
        {"a report of the failure that is not the last line",
         cut(17, 4) + "grid_demo: the grid could not be built: std::bad_alloc\nArray1\n",
         "grid_explain: line 23: expected the end of the transcript, found \"Array1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const ChildResult result = explain(c.transcript);
        if (c.ending.rfind("grid_explain:", 0) == 0) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err.rfind(c.ending, 0), 0U) << result.err;
        } else {
            EXPECT_EQ(result.status, 0) << result.err;
            ASSERT_FALSE(result.out_lines().empty());
            EXPECT_EQ(result.out_lines().back(), c.ending);
        }
    }
}

TEST(Explain, InputsThatAreNoTranscriptAreAnsweredWithoutACrash)
{
    struct Case {
        const char* input;
        std::string text;
        int status;
        std::string error;
    };
    std::string windows;
    for (const std::string& line : run_program({GRID_DEMO_PATH}).out_lines()) {
        windows += line + "\r\n";
    }
    const std::vector<Case> cases = {
        {"Windows line ends", windows, 0, ""},
        {"no input", "", 1,
         "grid_explain: line 1: the input is empty; expected the grid's block of rows (\"arr2 new   <address>\")\n"},
        {"a binary file",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             "\n",
         1,
         "grid_explain: line 1: expected the grid's block of rows (\"arr2 new   <address>\"), found "
         "\"\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00\"\n"},
        {"a very long line", std::string(1 << 20, 'a'), 1,
         "grid_explain: line 1: a line longer than 4096 characters; not a transcript\n"},
        {"a very long line later", "arr2 new   1000\n" + std::string(5000, 'a') + "\n", 1,
         "grid_explain: line 2: a line longer than 4096 characters; not a transcript\n"},
        {"another program's output", "hello\n", 1, "grid_explain: line 1: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ChildResult result = explain(c.text);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err.rfind(c.error, 0), 0U) << result.err;
        EXPECT_TRUE(result.exited);
    }
}

// A real run's lines all end alike: in LF, or in CRLF from a Windows
// program's text-mode output, standard error as well under 2>&1. Lines whose
// ends change midway were put together otherwise, and the first line whose end
// differs from line 1's is rejected; only the last line may lack its end.
TEST(Explain, ATranscriptsLinesAllEndAlike)
{
    const Lines demo = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_EQ(demo.size(), 47U);
    // The lab's lines on standard error among the program's: line 8 is the
    // program's, line 9 the lab's, and line 8 is told only once line 9 is read.
    const Lines requests = run_program(lab("2", "2", {"--requests"}), Stdout::with_stderr).out_lines();
    ASSERT_EQ(requests.size(), 39U);
    ASSERT_EQ(requests[7].rfind("operator=", 0), 0U);
    ASSERT_EQ(requests[8].rfind("grid_lab: give back ", 0), 0U);
    ASSERT_EQ(requests[20].rfind("grid_lab: ", 0), 0U);
    ASSERT_EQ(requests[22].rfind("[deep_copy] ", 0), 0U);
    struct Case {
        const char* what;
        const Lines* lines;
        const char* before; // the end of the lines in front of line `from`
        std::size_t from;
        const char* after; // the end of line `from` and those after it
        bool last_ended;
        int status;
        std::string error;
    };
    const auto rejected = [](std::size_t line, const char* found, const char* before) {
        return "grid_explain: line " + std::to_string(line) + ": ends in " + found +
               (line == 2 ? " where the line before it ends in " : " where the lines before it end in ") + before +
               "; not a transcript\n";
    };
    const std::vector<Case> cases = {
        {"all CRLF", &demo, "\r\n", 1, "\r\n", true, 0, ""},
        {"all LF", &demo, "\n", 1, "\n", true, 0, ""},
        {"all CRLF, the lab's lines too", &requests, "\r\n", 1, "\r\n", true, 0, ""},
        {"all LF, the lab's lines too", &requests, "\n", 1, "\n", true, 0, ""},
        {"CRLF, the last line without its end", &demo, "\r\n", 1, "\r\n", false, 0, ""},
        {"LF, the last line without its end", &demo, "\n", 1, "\n", false, 0, ""},
        {"CRLF with the lab's lines, the last without its end", &requests, "\r\n", 1, "\r\n", false, 0, ""},
        {"CRLF, then LF on the last line without its end", &demo, "\r\n", 47, "\n", false, 0, ""},
        {"CRLF, then LF", &demo, "\r\n", 20, "\n", true, 1, rejected(20, "LF", "CRLF")},
        {"LF, then CRLF", &demo, "\n", 20, "\r\n", true, 1, rejected(20, "CRLF", "LF")},
        {"CRLF, then LF from line 2", &demo, "\r\n", 2, "\n", true, 1, rejected(2, "LF", "CRLF")},
        {"LF, then CRLF from line 2", &demo, "\n", 2, "\r\n", true, 1, rejected(2, "CRLF", "LF")},
        {"CRLF, then LF on the last line", &demo, "\r\n", 47, "\n", true, 1, rejected(47, "LF", "CRLF")},
        {"LF, then CRLF on the last line", &demo, "\n", 47, "\r\n", true, 1, rejected(47, "CRLF", "LF")},
        {"CRLF, then LF on a program line", &requests, "\r\n", 8, "\n", true, 1, rejected(8, "LF", "CRLF")},
        {"LF, then CRLF on a program line", &requests, "\n", 23, "\r\n", true, 1, rejected(23, "CRLF", "LF")},
        {"CRLF, then LF on a lab line", &requests, "\r\n", 9, "\n", true, 1, rejected(9, "LF", "CRLF")},
        {"LF, then CRLF on a lab line", &requests, "\n", 21, "\r\n", true, 1, rejected(21, "CRLF", "LF")},
        {"CRLF, then LF on the lab's first line", &requests, "\r\n", 2, "\n", false, 1, rejected(2, "LF", "CRLF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines& lines = *c.lines;
        std::string text;
        for (std::size_t n = 1; n <= lines.size(); ++n) {
            text += lines[n - 1];
            if (n < lines.size() || c.last_ended) {
                text += n < c.from ? c.before : c.after;
            }
        }
        const ChildResult result = explain(text);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.error);
        // Every line before the one rejected is told as in the run itself.
        const Lines told = explain(join(lines)).out_lines();
        const Lines out = result.out_lines();
        if (c.status == 0) {
            EXPECT_EQ(out, told);
        } else {
            ASSERT_GE(told.size(), c.from - 1);
            EXPECT_EQ(out, Lines(told.begin(), told.begin() + static_cast<long>(c.from - 1)));
        }
    }
}

TEST(Explain, ReadsStandardInputAsWellAsAFile)
{
    const InputFile input(run_program({GRID_DEMO_PATH}).out);
    const ChildResult from_file = run_program({GRID_EXPLAIN_PATH, input.path()});
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{GRID_EXPLAIN_PATH}, std::vector<std::string>{GRID_EXPLAIN_PATH, "-"},
          std::vector<std::string>{GRID_EXPLAIN_PATH, "--summary", "-"}}) {
        const ChildResult from_stdin = run_program(argv, Stdout::pipe, input.path());
        EXPECT_EQ(from_stdin.status, 0);
        if (argv.size() == 3) {
            EXPECT_EQ(from_file.out.substr(from_file.out.find("\nSummary\n") + 1), from_stdin.out);
        } else {
            EXPECT_EQ(from_stdin.out, from_file.out);
        }
    }
}

// The page holds the very records that --json writes, once.
std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The page holds each line's record in its own smaller form, which its
// script reads back into the JSON record (the browser tests check that), then
// the summary as --json writes it.
TEST(Explain, ThePageHoldsEachLinesRecordInItsOwnFormThenTheSummary)
{
    const std::string transcript = run_program({GRID_DEMO_PATH}).out;
    const ChildResult json = explain(transcript, {"--json"});
    const ChildResult page = explain(transcript, {"--html"});
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.err, "");
    const std::string opening = "<script type=\"application/json\" id=\"grid-model\">\n";
    const std::size_t start = page.out.find(opening);
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(page.out.find(opening, start + 1), std::string::npos);
    const std::size_t records = start + opening.size();
    const std::size_t end = page.out.find("</script>", records);
    ASSERT_NE(end, std::string::npos);
    const std::vector<std::string> embedded = text_lines(page.out.substr(records, end - records));
    const std::vector<std::string> json_lines = text_lines(json.out);
    ASSERT_EQ(embedded.size(), json_lines.size());
    ASSERT_GT(embedded.size(), 1U);
    for (std::size_t k = 0; k + 1 < embedded.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        EXPECT_EQ(embedded[k].rfind("[" + number + ",", 0), 0U) << embedded[k];
        EXPECT_EQ(json_lines[k].rfind("{\"line\":" + number + ",", 0), 0U) << json_lines[k];
        EXPECT_EQ(embedded[k].back(), ']') << embedded[k];
        EXPECT_LT(embedded[k].size(), json_lines[k].size()) << embedded[k];
    }
    EXPECT_EQ(embedded.back(), json_lines.back());
}

TEST(Explain, ATranscriptTooLongForAPageGivesNone)
{
    // 3 + 300 x 905 lines: past the page's 150,000.
    const ChildResult run = run_program(lab("300", "300"));
    ASSERT_EQ(run.status, 0);
    const ChildResult page = explain(run.out, {"--html"});
    EXPECT_EQ(page.status, 2);
    EXPECT_EQ(page.out, "");
    EXPECT_EQ(page.err, "grid_explain: more than 150000 lines: too long for a page\n");

    // Too long, and wrong at its last line: the problem is told as every
    // view tells it.
    std::string damaged = run.out;
    damaged.replace(damaged.rfind("Array1\n"), 7, "Array2\n");
    const ChildResult wrong = explain(damaged, {"--html"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "grid_explain: more than 150000 lines: too long for a page\n"
                         "grid_explain: line 271503: expected \"Array1\", found \"Array2\"\n");
    EXPECT_EQ(explain(damaged, {"--summary"}).err,
              "grid_explain: line 271503: expected \"Array1\", found \"Array2\"\n");
}

// A page holds as many as 150,000 lines: 3 + 3 x 49998 + 3 for one row.
TEST(Explain, ATranscriptOfTheLongestLengthGetsItsPage)
{
    const ChildResult run = run_program(lab("1", "49998"));
    ASSERT_EQ(run.out_lines().size(), 150000U);
    const ChildResult page = explain(run.out, {"--html"});
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find(R"([150000,"Out of index range")"), std::string::npos);
    EXPECT_NE(page.out.find("</html>"), std::string::npos);
}

TEST(Explain, UsageErrorsUnreadableInputAndUnwritableOutputEndWithStatusTwo)
{
    for (const char* help_option : {"--help", "-h"}) {
        const ChildResult help = run_program({GRID_EXPLAIN_PATH, help_option});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: grid_explain [--summary | --json | --html] [FILE | -]\n", 0), 0U);
        EXPECT_NE(help.out.find("\n  -h, --help  shows this text\n"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }

    // A usage error: what was wrong, then where to look; no usage, no help.
    const std::string try_help = "Try 'grid_explain --help' for more information.\n";
    struct Case {
        std::vector<std::string> argv;
        std::string err; // the whole of it, or how it begins when it ends in the system's words
    };
    const std::vector<Case> cases = {
        {{GRID_EXPLAIN_PATH, "a", "b"}, "grid_explain: one file at most: b\n" + try_help},
        {{GRID_EXPLAIN_PATH, "--verbose"}, "grid_explain: unknown option: --verbose\n" + try_help},
        {{GRID_EXPLAIN_PATH, "--json", "--summary"}, "grid_explain: one view at a time: --summary\n" + try_help},
        {{GRID_EXPLAIN_PATH, "--help", "x"}, "grid_explain: --help takes nothing else: --help\n" + try_help},
        {{GRID_EXPLAIN_PATH, "-h", "x"}, "grid_explain: --help takes nothing else: -h\n" + try_help},
        {{GRID_EXPLAIN_PATH, "--html=1"}, "grid_explain: this option takes no value: --html=1\n" + try_help},
        {{GRID_EXPLAIN_PATH, "/nonexistent/transcript"},
         "grid_explain: cannot read /nonexistent/transcript: No such file or directory\n"},
        {{GRID_EXPLAIN_PATH, "/tmp"}, "grid_explain: cannot read /tmp: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const ChildResult result = run_program(c.argv);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }

    const ChildResult full = explain(run_program({GRID_DEMO_PATH}).out, {}, Stdout::full_device);
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "grid_explain: cannot write the explanation to standard output: No space left on device\n");
}

// A folder made for one test, and removed with what is left in it.
class Folder {
public:
    Folder()
    {
        EXPECT_NE(mkdtemp(path_.data()), nullptr);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder(Folder&&) = delete;
    Folder& operator=(Folder&&) = delete;

    [[nodiscard]] const std::string& path() const
    {
        return path_;
    }
    [[nodiscard]] bool is_empty() const
    {
        return std::filesystem::is_empty(path_);
    }

private:
    std::string path_ = "/tmp/grid_explain_tmpdir_XXXXXX";
};

ChildResult page_with(const std::string& transcript, const Environment& environment)
{
    const InputFile input(transcript);
    return run_program({GRID_EXPLAIN_PATH, "--html", input.path()}, Stdout::pipe, "/dev/null", environment);
}

// --html keeps its records in a temporary file, in the folder TMPDIR names,
// and leaves nothing there.
TEST(Explain, APageKeepsItsRecordsWhereTmpdirSays)
{
    const std::string transcript = run_program(lab("2", "2")).out;
    const ChildResult plain = explain(transcript, {"--html"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_NE(plain.out.find("</html>"), std::string::npos);

    const Folder folder;
    for (const Environment& environment : {
             Environment{{"TMPDIR", folder.path()}},
             Environment{{"TMPDIR", folder.path() + "/"}},
             Environment{{"TMPDIR", std::nullopt}},
             Environment{{"TMPDIR", ""}},
         }) {
        SCOPED_TRACE(environment.front().second.value_or("(unset)"));
        const ChildResult page = page_with(transcript, environment);
        EXPECT_EQ(page.status, 0);
        EXPECT_EQ(page.err, "");
        EXPECT_EQ(page.out, plain.out);
        EXPECT_TRUE(folder.is_empty());
    }
}

// Where the file cannot be made, the message says where and why; no page.
TEST(Explain, APageWhoseRecordsHaveNoPlaceEndsWithStatusTwo)
{
    const std::string transcript = run_program(lab("2", "2")).out;
    const InputFile not_a_folder("a file");
    struct Case {
        std::string tmpdir;
        std::string reason;
    };
    for (const Case& c : {
             Case{"/nonexistent", "No such file or directory"},
             Case{"/nonexistent/grid_explain", "No such file or directory"},
             Case{not_a_folder.path(), "Not a directory"},
         }) {
        SCOPED_TRACE(c.tmpdir);
        const ChildResult page = page_with(transcript, {{"TMPDIR", c.tmpdir}});
        EXPECT_EQ(page.status, 2);
        EXPECT_EQ(page.out, "");
        EXPECT_EQ(page.err, "grid_explain: cannot make a temporary file in " + c.tmpdir +
                                " for the page's records: " + c.reason + "\n");
    }
    // The other views need no temporary file.
    const InputFile input(transcript);
    const ChildResult text = run_program({GRID_EXPLAIN_PATH, "--json", input.path()}, Stdout::pipe, "/dev/null",
                                         {{"TMPDIR", "/nonexistent"}});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
}

} // namespace

namespace {

// Where a line of the text view, or of a golden, holds a character that a
// JSON string or a page's script would need escaped, other than the & of
// &arr2[i], which the JSON view writes as \u0026; npos if none.
std::size_t needs_escaping(const std::string& text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool printable = (c >= ' ' && c <= '~') || c == '\n';
        const bool special = c == '"' || c == '\\' || c == '<' || c == '>';
        if (!printable || special || (c == '&' && text.compare(at, 8, "&arr2[i]") != 0)) {
            return at;
        }
    }
    return std::string::npos;
}

// The records' text and explanation are written into JSON as they are: no
// line the reader accepts, nor any explanation it builds, may need escaping.
TEST(Explain, NoLineNorExplanationNeedsEscaping)
{
    std::vector<std::vector<std::string>> runs = {{GRID_DEMO_PATH}};
    const std::vector<std::pair<const char*, const char*>> sizes = {
        {"1", "2"}, {"0", "2"}, {"4", "0"}, {"3", "3"},  {"3", "-1"},  {"-1", "2"},
        {"2", "0"}, {"1", "1"}, {"0", "0"}, {"2", "-1"}, {"-2", "-2"}, {"12", "3"}};
    for (const auto& [rows, length] : sizes) {
        runs.push_back(lab(rows, length));
        runs.push_back(lab(rows, length, {"--requests"}));
    }
    for (int request = 1; request <= 8; ++request) {
        runs.push_back(lab("2", "2", {"--fail-request", std::to_string(request)}));
        runs.push_back(lab("2", "2", {"--fail-request", std::to_string(request), "--requests"}));
    }
    for (const std::vector<std::string>& run : runs) {
        std::string name;
        for (std::size_t k = 1; k < run.size(); ++k) {
            name += run[k] + " ";
        }
        SCOPED_TRACE(name);
        const ChildResult explained = explain(run_program(run, Stdout::with_stderr).out);
        EXPECT_EQ(explained.status, 0) << explained.err;
        EXPECT_EQ(needs_escaping(explained.out), std::string::npos) << explained.out;
    }
    for (const auto& entry : std::filesystem::directory_iterator(GRID_GOLDEN_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string golden = read_text(entry.path().string());
        if (entry.path().extension() == ".jsonl") {
            // Every string escaped: no raw character of a script's end, and
            // the & of &arr2[i] as \u0026.
            EXPECT_EQ(golden.find_first_of("<>&"), std::string::npos);
        } else {
            EXPECT_EQ(needs_escaping(golden), std::string::npos);
        }
    }
}

} // namespace
