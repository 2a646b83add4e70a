// SPDX-License-Identifier: MIT
// grid_explain on the runs of the ownership mistakes: each fault on the line
// that proves it, in the explanation, the JSON, the summary and standard
// error, with status 3; and forged mistakes rejected.
#include "child_process.h"
#include "harness/program_runs.h"
#include "text_file.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int consistent = 0;
constexpr int inconsistent = 1;
constexpr int faulty = 3;

// grid_lab ROWS LENGTH with each mistake, and more options.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the grid, then the mistakes, then the rest
ChildResult lab(const std::string& rows, const std::string& length, const Lines& mistakes, const Lines& options = {})
{
    Lines arguments = {rows, length};
    for (const std::string& mistake : mistakes) {
        arguments.push_back("--mistake");
        arguments.push_back(mistake);
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    return run_lab(arguments, Stdout::with_stderr);
}

// The lines of standard error that name a fault, and the line each names.
std::vector<int> fault_lines_on_stderr(const std::string& err)
{
    static const std::regex fault_line("grid_explain: line ([0-9]+): fault: [^\n]+");
    std::vector<int> lines;
    for (auto it = std::sregex_iterator(err.begin(), err.end(), fault_line); it != std::sregex_iterator(); ++it) {
        lines.push_back(std::stoi((*it)[1]));
    }
    return lines;
}

// The "line" of each fault in the JSON summary, in order; not those it
// lists as possible, which come after them.
std::vector<int> fault_lines_in_summary(std::string summary)
{
    const std::size_t open = summary.find(R"("possible_faults":)");
    if (open != std::string::npos) {
        summary.resize(open);
    }
    static const std::regex fault(R"(\{"kind":"[a-z_]+","block":"[GZTE][0-9]*","lines":\[[0-9,]+\],"line":([0-9]+)\})");
    std::vector<int> lines;
    for (auto it = std::sregex_iterator(summary.begin(), summary.end(), fault); it != std::sregex_iterator(); ++it) {
        lines.push_back(std::stoi((*it)[1]));
    }
    return lines;
}

struct Mistaken {
    Lines mistakes;
    std::string name; // as in the golden files' names
};

const std::vector<Mistaken>& mistaken_runs()
{
    static const std::vector<Mistaken> runs = {
        {{"shallow-copy"}, "shallow-copy"},
        {{"leak"}, "leak"},
        {{"keep-old-block"}, "keep-old-block"},
        {{"scalar-delete"}, "scalar-delete"},
        {{"shallow-copy", "scalar-delete"}, "shallow-copy+scalar-delete"},
        {{"leak", "keep-old-block"}, "leak+keep-old-block"},
    };
    return runs;
}

// Without the lab's lines no mistake is proven: a leak cannot show, and a
// row that keeps its empty block writes what a right one does; a grid given
// back with delete writes what a run that stopped after its last row does;
// a row that keeps its temporary's pointer writes what a swap does whose
// by-value parameter is the temporary itself, and the lab never puts a
// later block where a temporary lay.
TEST(ExplainFaults, EachMistakeIsToldWithItsFaultsOnTheLinesThatProveThem)
{
    for (const Mistaken& run : mistaken_runs()) {
        for (const std::string rows : {"2", "4"}) {
            for (const bool requests : {false, true}) {
                const std::string golden =
                    "explain_mistake_" + run.name + "_" + rows + "x2" + (requests ? "_requests" : "");
                SCOPED_TRACE(golden);
                const ChildResult transcript = lab(rows, "2", run.mistakes, requests ? Lines{"--requests"} : Lines{});
                ASSERT_EQ(transcript.status, 0);
                const ChildResult text = explain(transcript.out);
                const ChildResult json = explain(transcript.out, {"--json"});
                expect_golden(mask_addresses(text.out), golden + ".txt");
                expect_golden(mask_addresses(json.out), golden + ".jsonl");
                const bool shown = requests;
                EXPECT_EQ(text.status, shown ? faulty : consistent) << text.err;
                EXPECT_EQ(json.status, text.status);
                // Standard error names the faults the summary lists, in order.
                const std::vector<int> told = fault_lines_on_stderr(text.err);
                EXPECT_EQ(told, fault_lines_in_summary(json.out_lines().back()));
                EXPECT_EQ(told.empty(), !shown);
                EXPECT_EQ(json.err, text.err);
                // Without the lab's lines the summary says that leaks cannot show.
                EXPECT_EQ(text.out.find("  Leaks: cannot be seen") != std::string::npos, !requests);
            }
        }
    }
}

// Any request of a 2 x 2 grid failed under each mistake, with and without
// the lab's lines: a run that grid_explain reads to its end.
TEST(ExplainFaults, EveryStorageFailureUnderEachMistakeIsConsistent)
{
    for (const Mistaken& run : mistaken_runs()) {
        for (int request = 1; request <= 8; ++request) {
            for (const bool requests : {false, true}) {
                SCOPED_TRACE(run.name + ", request " + std::to_string(request) + (requests ? ", --requests" : ""));
                Lines options = {"--fail-request", std::to_string(request)};
                if (requests) {
                    options.push_back("--requests");
                }
                const ChildResult transcript = lab("2", "2", run.mistakes, options);
                const ChildResult json = explain(transcript.out, {"--json"});
                ASSERT_TRUE(json.exited);
                EXPECT_TRUE(json.status == consistent || json.status == faulty) << json.err;
                // One record for each line read, and the summary.
                EXPECT_EQ(json.out_lines().size(), transcript.out_lines().size() + 1);
                EXPECT_EQ(json.out_lines().back().rfind("{\"summary\":", 0), 0U);
            }
        }
    }
}

// Transcripts that look like a mistake's but no row or grid can write.
TEST(ExplainFaults, ForgedMistakesAreRejectedAtTheLineThatProvesIt)
{
    const Lines shallow = lab("2", "2", {"shallow-copy"}).out_lines();
    const Lines shallow_lab = lab("2", "2", {"shallow-copy"}, {"--requests"}).out_lines();
    const Lines leak_lab = lab("2", "2", {"leak"}, {"--requests"}).out_lines();
    const Lines scalar_lab = lab("2", "2", {"scalar-delete"}, {"--requests"}).out_lines();
    ASSERT_EQ(shallow.size(), 19U);
    ASSERT_EQ(shallow_lab.size(), 31U);
    ASSERT_EQ(leak_lab.size(), 39U);
    ASSERT_EQ(scalar_lab.size(), 39U);
    ASSERT_EQ(shallow_lab[27].find(": given back before"), shallow_lab[27].size() - 19);
    const auto with = [](Lines lines, std::size_t line, const std::string& text) {
        lines[line - 1] = text;
        return lines;
    };
    const auto inserted = [](Lines lines, std::size_t before, const std::string& text) {
        lines.insert(lines.begin() + static_cast<long>(before - 1), text);
        return lines;
    };
    const auto word = [](const std::string& line, std::size_t n) {
        std::size_t start = 0;
        for (std::size_t k = 0; k < n; ++k) {
            start = line.find_first_not_of(' ', line.find(' ', start));
        }
        return line.substr(start, line.find(' ', start) - start);
    };
    const std::string g0 = word(shallow[0], 2);
    // Where the storage of T1 starts, and that of the block of rows, as the lab says.
    const std::string t1_lab = word(shallow_lab[12], 6);
    const std::string g_start = word(scalar_lab[0], 6);
    struct Case {
        const char* forgery;
        Lines lines;
        int line;
    };
    const std::vector<Case> cases = {
        {"a shallow copy whose cell lies outside every block", with(shallow, 12, "main    " + g0 + "  10  1"), 12},
        {"a double give-back of a block never taken",
         with(shallow_lab, 28, "grid_lab: give back 10: given back before"), 28},
        {"a double give-back where the block went back once", with(shallow_lab, 28, "grid_lab: give back " + t1_lab),
         28},
        {"a double give-back the program never made", inserted(shallow_lab, 13, shallow_lab[27]), 13},
        {"a block still held that went back",
         inserted(shallow_lab, 32, "grid_lab: still held at the end: request 4, 8 bytes at " + word(shallow_lab[4], 6)),
         32},
        {"a block still held before the run returned", inserted(leak_lab, 32, leak_lab[35]), 32},
        {"a leak left untold", Lines(leak_lab.begin(), leak_lab.end() - 1), 39},
        {"leaks told out of order", with(with(leak_lab, 36, leak_lab[36]), 37, leak_lab[35]), 36},
        {"the block of rows given back from a place that is not row 0",
         with(scalar_lab, 37,
              "grid_lab: give back " + g_start + ": not the start of any request (8 bytes into request 1)"),
         37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forgery);
        const ChildResult result = explain(join(c.lines));
        EXPECT_EQ(result.status, inconsistent) << result.err;
        EXPECT_EQ(result.err.rfind("grid_explain: line " + std::to_string(c.line) + ": expected ", 0), 0U)
            << result.err;
        EXPECT_EQ(fault_lines_on_stderr(result.err), std::vector<int>{});
    }
}

} // namespace

namespace {

// The lines with one more Element line after each line that `last` matches
// (the last Element line of a block, or a block's own line): the next Element,
// as a loop that runs once too often writes it. `last` catches the text
// before the address, the address, and the text up to the index.
Lines one_element_too_many(const Lines& lines, const std::string& last, const std::string& prefix, int length)
{
    const std::regex block(last);
    Lines out;
    for (const std::string& line : lines) {
        out.push_back(line);
        std::smatch m;
        if (std::regex_match(line, m, block)) {
            const unsigned long long address = std::stoull(m[1].str(), nullptr, 16) + (length > 0 ? 4 : 0);
            std::ostringstream text;
            text << prefix << std::hex << address << std::dec << "    " << length << "   len:" << length;
            out.push_back(text.str());
        }
    }
    return out;
}

// The lines with `count` lines of Element 0 of a block of none (a
// constructor's loop that runs once too often) in front of each line that
// `before` matches; the blocks lie past the address it catches.
Lines named_empty(const Lines& lines, const std::string& before, int count)
{
    const std::regex line_before(before);
    Lines out;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, line_before)) {
            const unsigned long long address = std::stoull(m[1].str(), nullptr, 16);
            for (int k = 0; k < count; ++k) {
                std::ostringstream text;
                text << "[1] arr1 new   " << std::hex << address + 0x1000 + 0x20ULL * static_cast<unsigned long long>(k)
                     << std::dec << "    0   len:0";
                out.push_back(text.str());
            }
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

// An Element line whose index is not below its row's length names storage
// past the block's end. The copy's line follows the copy of that Element, so
// it proves a write there; the constructor's only names its Element, so a
// write is possible, not proven.
TEST(ExplainFaults, AnElementPastItsRowsLengthIsAWritePastTheBlock)
{
    const std::string copied = R"(^\[deep_copy\]   ([0-9a-f]+)    1   len:2$)";
    const std::string copy_form = "[deep_copy]   ";
    const std::string made = R"(^\[1\] arr1 new   ([0-9a-f]+)    1   len:2$)";
    const std::string made_form = "[1] arr1 new   ";
    const Lines run = lab("2", "2", {}).out_lines();
    const Lines with_requests = lab("2", "2", {}, {"--requests"}).out_lines();
    const Lines empty_rows = lab("2", "0", {}).out_lines();
    struct Case {
        const char* what;
        std::size_t lines_before;
        Lines lines;
        std::vector<int> faults; // the lines of the faults proven
        std::size_t possible;    // faults the lines leave open
    };
    const std::vector<Case> cases = {
        {"the copy's loop", run.size(), one_element_too_many(run, copied, copy_form, 2), {8, 17}, 0},
        {"the copy's loop, with the lab's lines",
         with_requests.size(),
         one_element_too_many(with_requests, copied, copy_form, 2),
         {14, 27},
         0},
        {"the constructor's loop", run.size(), one_element_too_many(run, made, made_form, 2), {}, 2},
        // A row of length 0: Element 0 is already past its block.
        {"the copy's loop in a row of length 0",
         empty_rows.size(),
         one_element_too_many(empty_rows, R"(^\[deep_copy\] arr1 new    ([0-9a-f]+)$)", copy_form, 0),
         {4, 9},
         0},
        // A constructor that names Element 0 of a block of none: each empty
        // row new[] makes, before the grid's own line, and each temporary
        // of no Elements.
        {"the constructor's loop in the grid's empty rows",
         run.size(),
         named_empty(run, R"(^arr2 new   ([0-9a-f]+)$)", 2),
         {},
         2},
        {"the constructor's loop in temporaries of no Elements",
         empty_rows.size(),
         named_empty(empty_rows, R"(^operator=   this  :  ([0-9a-f]+)$)", 1),
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.lines.size(), c.lines_before);
        const ChildResult text = explain(join(c.lines));
        EXPECT_EQ(text.status, c.faults.empty() ? consistent : faulty) << text.err;
        EXPECT_EQ(fault_lines_on_stderr(text.err), c.faults);
        const ChildResult json = explain(join(c.lines), {"--json"});
        EXPECT_EQ(fault_lines_in_summary(json.out_lines().back()), c.faults);
        for (const int line : c.faults) {
            const std::string record = json.out_lines().at(static_cast<std::size_t>(line - 1));
            EXPECT_NE(record.find(R"("faults":[{"kind":"write_past_block","block":"E)"), std::string::npos) << record;
        }
        const std::string open = "  Possible faults, not counted: " + std::to_string(c.possible) + "\n";
        EXPECT_EQ(text.out.find(open) != std::string::npos, c.possible > 0) << text.out;
    }
    // The lines show where each empty block lies, and the heap holds them
    // to it: no two at one address, none inside the block of rows, each at
    // an Element's alignment; and the lab's containers never write them.
    const std::string& rows_line = run.at(0);
    const unsigned long long g0 = std::stoull(rows_line.substr(rows_line.rfind(' ') + 1), nullptr, 16);
    const auto named_at = [&](const Lines& lines, std::initializer_list<unsigned long long> addresses) {
        Lines out;
        for (const unsigned long long address : addresses) {
            std::ostringstream text;
            text << "[1] arr1 new   " << std::hex << address << std::dec << "    0   len:0";
            out.push_back(text.str());
        }
        out.insert(out.end(), lines.begin(), lines.end());
        return out;
    };
    const std::vector<Lines> impossible = {
        named_at(run, {g0 + 0x1000, g0 + 0x1000}),
        named_at(run, {g0, g0 + 0x1000}),
        named_at(run, {g0 + 0x1000, g0 + 0x1002}),
        named_at(with_requests, {g0 + 0x1000, g0 + 0x1020}),
    };
    for (const Lines& lines : impossible) {
        EXPECT_EQ(explain(join(lines)).status, inconsistent) << lines.at(0) << "\n" << lines.at(1);
    }
    EXPECT_EQ(explain(join(named_at(run, {g0 + 0x1000, g0 + 0x1020}))).status, consistent);
    // One empty row named more than the grid makes: no run writes that.
    const ChildResult extra = explain(join(named_empty(run, R"(^arr2 new   ([0-9a-f]+)$)", 3)));
    EXPECT_EQ(extra.status, inconsistent);
    EXPECT_NE(extra.err.find("(the lines before the block of rows name Element 0 of 3 empty row blocks)"),
              std::string::npos)
        << extra.err;
}

// A shallow copy in a grid that names each row before its temporary dies:
// operator= is followed by the row's name, with no copy between; the row
// kept the temporary's block, and the run departs from the demonstration's
// order at the first row's name.
// A row of no Elements that kept its temporary's block shows it nowhere
// without the lab's lines: the memory map says so, with no address.
TEST(ExplainFaults, ABlockNoLineShowsHasNoAddressInTheMemoryMap)
{
    const ChildResult read = explain(lab("2", "0", {"shallow-copy"}).out, {"--summary"});
    EXPECT_EQ(read.status, consistent) << read.err;
    EXPECT_TRUE(std::regex_search(read.out, std::regex("\n    G0 [0-9a-f]+  block T0 \\(no line shows where\\)  no "
                                                       "cell written\n    G1 [0-9a-f]+  block T1 \\(no line "
                                                       "shows where\\)  no cell written\n")))
        << read.out;
}

TEST(ExplainFaults, AShallowCopyNamedBeforeItsTemporaryDiesIsStillOne)
{
    Lines lines = lab("2", "2", {"shallow-copy"}).out_lines();
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        if (lines[k] == "Array1" && lines[k + 1].rfind("&arr2[i] Array1D()", 0) == 0) {
            std::swap(lines[k], lines[k + 1]);
        }
    }
    const ChildResult text = explain(join(lines));
    EXPECT_EQ(text.status, faulty) << text.err;
    EXPECT_EQ(fault_lines_on_stderr(text.err), (std::vector<int>{5, 10}));
    EXPECT_NE(text.out.find("  Order: departs from the demonstration at line 5: expected the temporary's release "
                            "(\"Array1\")\n"),
              std::string::npos)
        << text.out;
}

// An operator= that takes its row by value: each row writes one Array1 more
// than the demonstration, the parameter's, which no line constructed. If the
// compiler's copy constructor made it, it shares the temporary's block, and
// the temporary gives it back a second time; but a copy constructor of the
// row's own that copies deeply and writes no line writes the same lines, so
// without the C library's report both faults are only possible. So is the
// other reading of the same lines: an operator= that takes its row by
// reference and returns it by value, whose returned copy, the compiler's,
// shares the row's own block and gives it back.
TEST(ExplainFaults, AByValueAssignmentMayShareTheTemporarysBlock)
{
    const auto with_parameters = [](const Lines& lines, std::size_t rows) {
        Lines out;
        for (const std::string& line : lines) {
            if (line.rfind("&arr2[i] Array1D()", 0) == 0 && rows > 0) {
                out.push_back("Array1");
                --rows;
            }
            out.push_back(line);
        }
        return out;
    };
    const Lines run = lab("2", "2", {}).out_lines();
    const Lines lines = with_parameters(run, 2);
    const ChildResult text = explain(join(lines));
    EXPECT_EQ(text.status, consistent) << text.err;
    EXPECT_EQ(fault_lines_on_stderr(text.err), std::vector<int>{});
    EXPECT_NE(text.out.find("  Possible faults, not counted: 12\n    line 8: a shallow copy, if the row has no copy "
                            "constructor of its own: "),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    line 8: a shallow copy, if row 0's operator= takes its row by reference and returns "
                            "it by value: this Array1 then destroys the copy it returns, which the compiler's copy "
                            "constructor made sharing the row's block E0, and gives E0 back"),
              std::string::npos)
        << text.out;
    // Then the row's cells, and its release, are faults too in that reading.
    EXPECT_NE(text.out.find("    line 20: a use after give-back, if row 0's operator= returns its row by value: the "
                            "copy it returned, sharing its block E0 (line 5), gave it back on line 8; this line writes "
                            "into it; "),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    line 27: a double give-back, if row 0's operator= returns its row by value: "),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    line 9: a double give-back, if line 8 gave the block back: row 0's temporary shares "
                            "its block T0"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  Order: departs from the demonstration at line 9: expected \"&arr2[i] Array1D()"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  Ended: normally"), std::string::npos) << text.out;
    const ChildResult json = explain(join(lines), {"--json"});
    const std::string parameter = json.out_lines().at(7);
    EXPECT_NE(parameter.find(R"("possible_faults":[{"kind":"shallow_copy","block":"T0","lines":[8,2,4]},)"
                             R"({"kind":"shallow_copy","block":"E0","lines":[8,5]}])"),
              std::string::npos)
        << parameter;
    // The C library's report of the double free proves it.
    Lines reported(lines.begin(), lines.begin() + 9);
    reported.emplace_back("free(): double free detected in tcache 2");
    const ChildResult report = explain(join(reported));
    EXPECT_EQ(report.status, faulty);
    EXPECT_EQ(fault_lines_on_stderr(report.err), std::vector<int>{10});
    EXPECT_NE(report.err.find("line 9 gives back T0, which line 8 gave back before"), std::string::npos) << report.err;
    // It rules out the returned copy: line 8 gave back the temporary's block.
    EXPECT_NE(report.out.find("  Possible faults, not counted: 2\n    line 8: a shallow copy, if the row has no copy "
                              "constructor of its own: "),
              std::string::npos)
        << report.out;
    EXPECT_EQ(report.out.find("    line 8: a shallow copy, if row 0's operator= takes its row by reference"),
              std::string::npos)
        << report.out;
    // One operator= serves every row: a parameter in one row and not the
    // other is no run.
    EXPECT_EQ(explain(join(with_parameters(run, 1))).status, inconsistent);
    // The lab's containers never write it: with their lines, no run can.
    const ChildResult lab_lines = explain(join(with_parameters(lab("2", "2", {}, {"--requests"}).out_lines(), 2)));
    EXPECT_EQ(lab_lines.status, inconsistent) << lab_lines.out;
}

// A deep_copy that takes its block and copies into it, then keeps the other
// row's pointer: the cells' lines show each row's Elements in its
// temporary's block, not in its copy. That proves the shared block; the
// writes into it and the row's give-back are faults if the temporary's
// destructor gave it back, which its line alone does not show, but a block
// taken later at its address does.
TEST(ExplainFaults, CellsInTheTemporarysBlockProveTheCopyKeptItsPointer)
{
    const Lines run = lab("2", "2", {}).out_lines();
    std::vector<std::string> temporaries; // each row's, by its Element 0
    std::vector<std::string> rows;        // each row's address, by its operator=
    const std::regex element_0(R"(^\[1\] arr1 new   ([0-9a-f]+)    0   len:2$)");
    const std::regex assignment(R"(^operator=   this  :  ([0-9a-f]+)$)");
    const std::regex cell(R"(^main    ([0-9a-f]+)  ([0-9a-f]+)  1$)");
    Lines lines;
    for (const std::string& line : run) {
        std::smatch m;
        if (std::regex_match(line, m, element_0)) {
            temporaries.push_back(m[1]);
        } else if (std::regex_match(line, m, assignment)) {
            rows.push_back(m[1]);
        }
        if (!std::regex_match(line, m, cell)) {
            lines.push_back(line);
            continue;
        }
        // The cell's Element follows from how many of its row came before.
        const auto row = static_cast<std::size_t>(std::find(rows.begin(), rows.end(), m[1].str()) - rows.begin());
        const auto column =
            static_cast<unsigned long long>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.rfind("main    " + m[1].str() + "  ", 0) == 0;
            }));
        std::ostringstream text;
        text << "main    " << m[1] << "  " << std::hex << std::stoull(temporaries.at(row), nullptr, 16) + 4 * column
             << "  1";
        lines.push_back(text.str());
    }
    ASSERT_EQ(temporaries.size(), 2U);
    // Row 1's temporary where row 0's lay, as an allocator that hands out
    // the storage just given back puts it: lines 10 and 11, and its cells.
    const unsigned long long t0 = std::stoull(temporaries[0], nullptr, 16);
    for (const int k : {0, 1}) {
        std::ostringstream text;
        text << "[1] arr1 new   " << std::hex << t0 + 4ULL * static_cast<unsigned long long>(k) << std::dec << "    "
             << k << "   len:2";
        lines.at(9 + static_cast<std::size_t>(k)) = text.str();
        std::ostringstream cell_line;
        cell_line << "main    " << rows.at(1) << "  " << std::hex << t0 + 4ULL * static_cast<unsigned long long>(k)
                  << "  1";
        lines.at(19 + static_cast<std::size_t>(k)) = cell_line.str();
    }
    const ChildResult text = explain(join(lines));
    EXPECT_EQ(text.status, faulty) << text.err;
    // Row 1's temporary, taken where row 0's lay, proves row 0's given back:
    // row 0's writes into it and its give-back at the teardown are proven.
    EXPECT_EQ(fault_lines_on_stderr(text.err), (std::vector<int>{18, 18, 19, 20, 25}));
    EXPECT_NE(text.out.find("line 18: a shallow copy: row 0's cells are written in the temporary's block T0, not in "
                            "the block its deep_copy took (line 5): the copy kept the other row's pointer\n"),
              std::string::npos)
        << text.out;
    // Row 1's two writes and its give-back, if its temporary gave the block back.
    EXPECT_NE(text.out.find("  Possible faults, not counted: 3\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  Ended: normally, with blocks still held as far as the transcript shows: E0, E1.\n"),
              std::string::npos)
        << text.out;
    // Cells in a block the row never held are still no run.
    lines.at(17) = "main    " + rows.at(0) + "  10  1";
    EXPECT_EQ(explain(join(lines)).status, inconsistent);
}
