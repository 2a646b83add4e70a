// SPDX-License-Identifier: MIT
// The last words a crashed run leaves on standard error, read with 2>&1:
// the run's end, wherever they stand, and evidence of what they name.
#include "child_process.h"
#include "harness/program_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// After a whole run, the C library's report proves a double give-back of
// what the last line gave back: row 0's block, then the block of rows; which
// of the two went back twice, the report does not say.
TEST(LastWords, AfterAWholeRunTheCLibrarysReportProvesADoubleGiveBack)
{
    Lines lines = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_EQ(lines.size(), 47U);
    lines.emplace_back("free(): double free detected in tcache 2");
    const ChildResult result = explain(join(lines));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "grid_explain: line 48: fault: a double give-back, as the C library's report on this "
                          "line says: line 47 gives back E0 or G, one of them given back twice, once where no line "
                          "shows it\n");
    EXPECT_EQ(result.out_lines().back(), "  Ended: the transcript stops at line 48, the C library's report \"free(): "
                                         "double free detected in tcache 2\": the run ended after its grid was torn "
                                         "down.");
    // The JSON names both blocks, and stays JSON: the report's own words are
    // in the line's text and the summary's last_words, not in an explanation.
    const ChildResult json = explain(join(lines), {"--json"});
    EXPECT_NE(json.out.find(R"("faults":[{"kind":"double_give_back","block":"E0","or_block":"G","lines":[48,47]}])"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.find(R"(reports ("free)"), std::string::npos);
}

// The C library's report names the block of the give-back right before it:
// after the lab's give-back of a row's block, that block; after a line that
// gives nothing back, no block at all. Right after the teardown's first
// Array1, an invalid pointer may be the row's own give-back or, by delete
// for delete[], the block of rows'.
TEST(LastWords, TheCLibrarysReportIsOfTheGiveBackRightBeforeIt)
{
    const Lines demo = run_program({GRID_DEMO_PATH}).out_lines();
    const Lines lab = run_lab({"2", "2", "--requests"}, Stdout::with_stderr).out_lines();
    ASSERT_EQ(demo.size(), 47U);
    ASSERT_EQ(lab.size(), 39U);
    const auto after = [](const Lines& lines, std::size_t kept, const std::string& words) {
        Lines cut(lines.begin(), lines.begin() + static_cast<long>(kept));
        cut.push_back(words);
        return join(cut);
    };
    struct Case {
        const char* what;
        std::string transcript;
        std::string fault; // the JSON of the summary's fault, or "" for none
    };
    const std::vector<Case> cases = {
        {"after the lab's give-back of row 1's copy", after(lab, 36, "free(): double free detected in tcache 2"),
         R"("faults":[{"kind":"double_give_back","block":"E1","lines":[37,35],"line":37}])"},
        {"after a copied Element's line", after(demo, 7, "free(): double free detected in tcache 2"), ""},
        {"after the value read back", after(demo, 42, "double free or corruption (out)"), ""},
        {"after the teardown's first Array1", after(demo, 44, "free(): invalid pointer"),
         R"("faults":[{"kind":"not_the_start","block":"E3","or_block":"G","lines":[45,44],"line":45}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult json = explain(c.transcript, {"--json"});
        EXPECT_EQ(json.status, c.fault.empty() ? 0 : 3) << json.err;
        const std::string summary = json.out_lines().back();
        EXPECT_NE(summary.find(R"("stopped_by":"c_library")"), std::string::npos) << summary;
        if (c.fault.empty()) {
            EXPECT_EQ(summary.find(R"("faults":)"), std::string::npos) << summary;
        } else {
            EXPECT_NE(summary.find(c.fault), std::string::npos) << summary;
        }
    }
}

// Wherever they stand, the last words end the run: at the end they are read
// as its end, and any line after them is rejected there. A what() line with
// no terminate before it is no one's last words: a line of no form.
TEST(LastWords, EndTheRunWhereverTheyStand)
{
    const std::vector<std::string> last_words = {
        "free(): double free detected in tcache 2",
        "free(): invalid pointer",
        "munmap_chunk(): invalid pointer",
        "double free or corruption (out)",
        "terminate called after throwing an instance of 'std::bad_alloc'",
        "  what():  std::bad_alloc",
    };
    const std::string no_form = "a line of no form";
    const Lines run = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_FALSE(run.empty());
    std::size_t next = 0;
    for (std::size_t at = 0; at <= run.size(); ++at) {
        const std::string& words = last_words[next++ % last_words.size()];
        SCOPED_TRACE(words + " at line " + std::to_string(at + 1));
        Lines with_words = run;
        with_words.insert(with_words.begin() + static_cast<long>(at), words);
        const ChildResult found = explain(join(with_words));
        if (words.rfind("  what():", 0) == 0) {
            Lines with_no_form = run;
            with_no_form.insert(with_no_form.begin() + static_cast<long>(at), no_form);
            const ChildResult expected = explain(join(with_no_form));
            EXPECT_EQ(found.status, 1);
            EXPECT_EQ(found.err, replaced(expected.err, no_form, words));
            continue;
        }
        if (at == run.size()) {
            EXPECT_NE(found.status, 1) << found.err;
            EXPECT_EQ(found.out_lines().back().rfind(
                          "  Ended: the transcript stops at line " + std::to_string(at + 1) + ", the C", 0),
                      0U)
                << found.out_lines().back();
            continue;
        }
        EXPECT_EQ(found.status, 1);
        EXPECT_EQ(found.err, "grid_explain: line " + std::to_string(at + 2) +
                                 ": expected the end of the transcript, found \"" + run[at] +
                                 "\" (nothing follows the run's last words)\n");
        // The lines up to the last words are told, and the last words too.
        EXPECT_EQ(found.out_lines().size(), at + 1);
    }
}

} // namespace
