// SPDX-License-Identifier: MIT
// The last words a crashed run leaves on standard error: recognised as kinds
// of their own, and until the reader tells them, read as any line of no form.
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

// A transcript that ends in the allocator's last words is rejected at that
// line, as a line of no form is.
TEST(LastWords, AtTheEndTheTranscriptIsRejectedThere)
{
    Lines lines = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_FALSE(lines.empty());
    lines.emplace_back("free(): double free detected in tcache 2");
    const ChildResult result = explain(join(lines));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "grid_explain: line " + std::to_string(lines.size()) +
                              ": expected the end of the transcript, found \"free(): double free detected in tcache "
                              "2\"\n");
}

// Wherever they stand, in a run with the lab's lines or without, each form of
// last words gets what a line of no form in its place gets, in every view.
TEST(LastWords, AreReadAsALineOfNoForm)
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
    const std::vector<Lines> runs = {
        run_program({GRID_DEMO_PATH}).out_lines(),
        run_lab({"--requests", "--mistake", "shallow-copy", "2", "2"}, Stdout::with_stderr).out_lines(),
    };
    std::size_t next = 0;
    for (const Lines& run : runs) {
        ASSERT_FALSE(run.empty());
        for (std::size_t at = 0; at <= run.size(); ++at) {
            const std::string& words = last_words[next++ % last_words.size()];
            SCOPED_TRACE(words + " at line " + std::to_string(at + 1));
            Lines with_words = run;
            with_words.insert(with_words.begin() + static_cast<long>(at), words);
            Lines with_no_form = run;
            with_no_form.insert(with_no_form.begin() + static_cast<long>(at), no_form);
            for (const Lines& options : {Lines{}, Lines{"--json"}}) {
                const ChildResult expected = explain(join(with_no_form), options);
                const ChildResult found = explain(join(with_words), options);
                EXPECT_EQ(found.status, 1);
                EXPECT_EQ(found.status, expected.status);
                EXPECT_EQ(found.out, replaced(expected.out, no_form, words));
                EXPECT_EQ(found.err, replaced(expected.err, no_form, words));
            }
        }
    }
}

} // namespace
