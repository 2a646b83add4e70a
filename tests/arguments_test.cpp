// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "harness/program_runs.h"
#include "lab_arguments.h"
#include "mistake.h"
#include "text_file.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Brackets keep the word boundaries visible in a failure message: {"2", "2"} becomes [2][2], and
// an empty word would still show as [].
std::string shown(const Words& words)
{
    std::string text;
    for (const std::string& word : words) {
        text += "[" + word + "]";
    }
    return text;
}

// Each spelling of a command line must run exactly as the first one does:
// the same transcript (but for the addresses), standard error and status.
TEST(Arguments, EverySpellingOfAnOptionRunsAsTheFirst)
{
    // The first spelling of each group is the reference for the rest. The groups move an option
    // before, between and after the numbers, join its value with = or give it as the next word,
    // and put -- at several places. The last two hold negative numbers, which must be read as
    // numbers with or without -- in front.
    const std::vector<std::vector<Words>> groups = {
        {
            {"2", "2", "--fail-request", "3"},
            {"2", "2", "--fail-request=3"},
            {"--fail-request", "3", "2", "2"},
            {"--fail-request=3", "--", "2", "2"},
            {"2", "--fail-request", "3", "2"},
        },
        {
            {"2", "3", "--requests", "--fail-request", "5"},
            {"--requests", "--fail-request=5", "2", "3"},
            {"2", "--requests", "--fail-request", "5", "--", "3"},
        },
        {
            {"3", "-1"},
            {"--", "3", "-1"},
            {"3", "--", "-1"},
        },
        {
            {"-1", "-2"},
            {"--", "-1", "-2"},
        },
    };
    for (const std::vector<Words>& group : groups) {
        // The reference is run once here and again in the loop below, so the first spelling is
        // also compared with itself: two runs of one command line must agree once their addresses
        // are masked.
        const ChildResult first = run_lab(group.front());
        // Without a reference that ended by exiting there is nothing to compare the group with, so
        // the test stops here.
        ASSERT_TRUE(first.exited);
        for (const Words& words : group) {
            SCOPED_TRACE(shown(words));
            const ChildResult result = run_lab(words);
            // Each run is a process of its own and its blocks may lie elsewhere, so the raw texts
            // could differ where the behaviour does not.
            EXPECT_EQ(mask_addresses(result.out), mask_addresses(first.out));
            EXPECT_EQ(mask_addresses(result.err), mask_addresses(first.err));
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.status, first.status);
        }
    }
}

// The groups above agree with each other; these pin down what the first of
// each writes.
TEST(Arguments, TheFirstSpellingsRunAsTheLessonsSay)
{
    const ChildResult failed = run_lab({"2", "2", "--fail-request", "3"});
    // The third request is the second row's empty block: the first row goes.
    EXPECT_EQ(failed.out, "Array1\n");
    EXPECT_EQ(failed.err, "grid_demo: the grid could not be built: std::bad_alloc\n");
    EXPECT_EQ(failed.status, 1);

    const ChildResult negative = run_lab({"3", "-1"});
    // The golden file is compared as it stands and only the run's output is masked, so the file
    // must hold its addresses in the masked form.
    EXPECT_EQ(mask_addresses(negative.out), read_text(std::string(GRID_GOLDEN_DIR) + "/transcript_3x-1.txt"));
    // A negative length fails with another exception than a refused request does, so this message
    // differs from the std::bad_alloc above while the status stays 1.
    EXPECT_EQ(negative.err, "grid_demo: the grid could not be built: std::bad_array_new_length\n");
    EXPECT_EQ(negative.status, 1);

    // A copy of three Elements fails: the spelling with -- really fails request 5.
    const ChildResult requests = run_lab({"2", "3", "--requests", "--fail-request", "5"});
    // The line is searched for, not compared with the whole of standard error, which may hold
    // lines for other requests. Its 12 bytes are 3 Elements of 4 bytes.
    EXPECT_NE(requests.err.find("grid_lab: request 5: 12 bytes: fails\n"), std::string::npos) << requests.err;
}

// The GNU form: the name and the project's version, then the copyright and
// the licence, word for word.
TEST(Arguments, VersionIsTheNameTheProjectsVersionAndTheLicence)
{
    const std::string version = GRID_VERSION;
    // The expected text is built from the same macro as the program's, so an empty version would
    // match on both sides and go unnoticed without this check.
    ASSERT_FALSE(version.empty());
    // The notice is spelled out again instead of being taken from version_text(), so that a change
    // of its wording there fails here.
    const std::string notice = "Copyright (C) 2026 the grid_demo developers.\n"
                               "License MIT: <https://opensource.org/licenses/MIT>.\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n";
    const std::string lab = "grid_lab " + version + "\n" + notice;
    const std::string explain_version = "grid_explain " + version + "\n" + notice;
    struct Case {
        Words argv;
        std::string out;
    };
    // --version wins wherever it stands among the options: after two numbers that would make a run
    // of their own, and before an operand, x, that is no number.
    for (const Case& c : {
             Case{{GRID_LAB_PATH, "--version"}, lab},
             Case{{GRID_LAB_PATH, "4", "2", "--version"}, lab},
             Case{{GRID_LAB_PATH, "--version", "--", "x"}, lab},
             Case{{GRID_EXPLAIN_PATH, "--version"}, explain_version},
         }) {
        SCOPED_TRACE(shown(c.argv));
        // run_program takes the program's path as its first word, while run_lab is given the
        // arguments alone.
        const ChildResult result = run_program(c.argv);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// grid_lab cannot yet show a mistake's effect; the parse shows which it runs.
TEST(Arguments, EachMistakeNamedIsInTheRunAndNoOther)
{
    struct Case {
        Words words;
        std::vector<Mistake> named;
    };
    // The cases go from no mistake to four at once, in both spellings and on either side of the
    // numbers. The order within named does not matter, since each mistake is looked up in it.
    for (const Case& c : {
             Case{{"4", "2"}, {}},
             Case{{"4", "2", "--mistake", "leak"}, {Mistake::leak}},
             Case{{"--mistake=shallow-copy", "4", "2", "--mistake", "scalar-delete"},
                  {Mistake::shallow_copy, Mistake::scalar_delete}},
             Case{{"4", "--mistake", "keep-old-block", "2"}, {Mistake::keep_old_block}},
             Case{{"--mistake", "shallow-copy", "--mistake=leak", "--mistake", "keep-old-block", "--mistake",
                   "scalar-delete", "--", "4", "2"},
                  {Mistake::shallow_copy, Mistake::leak, Mistake::keep_old_block, Mistake::scalar_delete}},
         }) {
        SCOPED_TRACE(shown(c.words));
        const LabArguments parsed = parse_lab_arguments(c.words);
        // The run's fields are read below only for a command line that parsed as a run; otherwise
        // the test stops and shows the parser's problem.
        ASSERT_EQ(parsed.outcome, LabArguments::Outcome::run) << parsed.problem;
        EXPECT_EQ(parsed.run.rows, 4);
        EXPECT_EQ(parsed.run.length, 2);
        EXPECT_EQ(parsed.run.mistakes.any(), !c.named.empty());
        // The loop walks every mistake there is, not just those named, so one that is set without
        // being asked for fails too. With "--mistake leak", has() must be true for leak and false
        // for each of the others.
        for (const Mistake mistake : all_mistakes) {
            const bool named = std::find(c.named.begin(), c.named.end(), mistake) != c.named.end();
            EXPECT_EQ(parsed.run.mistakes.has(mistake), named) << mistake_name(mistake);
        }
    }
}

// Both texts are searched for each name in all_mistakes, so a mistake added there but left out of
// the help or of the error message fails this test.
TEST(Arguments, TheHelpAndTheUsageNameEveryMistake)
{
    // No mistake is called x, so the parse ends in a usage error, whose problem text has to list
    // the names that would do.
    const LabArguments unknown = parse_lab_arguments({"4", "2", "--mistake", "x"});
    ASSERT_EQ(unknown.outcome, LabArguments::Outcome::usage_error);
    for (const Mistake mistake : all_mistakes) {
        const std::string name(mistake_name(mistake));
        EXPECT_NE(std::string(lab_help).find(name), std::string::npos) << name;
        EXPECT_NE(unknown.problem.find(name), std::string::npos) << name;
    }
    // rfind with position 0 can match only at the very start, so a result of 0 means that the help
    // begins with this line; anything else gives npos.
    EXPECT_EQ(std::string(lab_help).rfind(
                  "usage: grid_lab ROWS LENGTH [--fail-request N] [--requests] [--mistake NAME]...\n", 0),
              0U);
}

// A word that reaches the attempt to open a file is answered with "cannot read", and one taken for
// an option with a usage error. The message therefore tells which way grid_explain read it.
TEST(Arguments, GridExplainReadsAnythingAfterTheEndOfTheOptionsAsTheFile)
{
    // Only the usage errors end with this hint. A file that cannot be read gives its one line
    // alone, though the status is 2 for both.
    const std::string try_help = "Try 'grid_explain --help' for more information.\n";
    struct Case {
        Words argv;
        std::string err;
    };
    for (const Case& c : {
             // The file names in these cases are relative, so they count on a working directory
             // that holds no file called --json, -x or -h.
             Case{{GRID_EXPLAIN_PATH, "--", "--json"}, "grid_explain: cannot read --json: No such file or directory\n"},
             Case{{GRID_EXPLAIN_PATH, "--summary", "--", "-x"},
                  "grid_explain: cannot read -x: No such file or directory\n"},
             Case{{GRID_EXPLAIN_PATH, "--", "-h"}, "grid_explain: cannot read -h: No such file or directory\n"},
             Case{{GRID_EXPLAIN_PATH, "--json=1"}, "grid_explain: this option takes no value: --json=1\n" + try_help},
             Case{{GRID_EXPLAIN_PATH, "--version", "x"},
                  "grid_explain: --version takes nothing else: --version\n" + try_help},
             Case{{GRID_EXPLAIN_PATH, "-x"}, "grid_explain: unknown option: -x\n" + try_help},
         }) {
        SCOPED_TRACE(shown(c.argv));
        const ChildResult result = run_program(c.argv);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, 2);
    }
}

// "-" is standard input, also after "--"; options may follow the file.
TEST(Arguments, GridExplainTakesTheFileAndTheViewInAnyOrder)
{
    const ChildResult run = run_program({GRID_DEMO_PATH});
    ASSERT_EQ(run.status, 0);
    const std::string transcript = testing::TempDir() + "arguments_test_transcript.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before grid_explain opens it. Binary mode keeps the bytes as the demo wrote them.
    std::ofstream(transcript, std::ios::binary) << run.out;

    const ChildResult plain = run_program({GRID_EXPLAIN_PATH, "--summary", transcript});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Every comparison below is with this output; were it empty, equal outputs would prove
    // nothing.
    ASSERT_NE(plain.out, "");
    for (const Words& argv : {
             Words{GRID_EXPLAIN_PATH, transcript, "--summary"},
             Words{GRID_EXPLAIN_PATH, "--summary", "--", transcript},
             Words{GRID_EXPLAIN_PATH, "--summary", "--", "-"},
             Words{GRID_EXPLAIN_PATH, "-", "--summary"},
         }) {
        SCOPED_TRACE(shown(argv));
        // The transcript is also each run's standard input, so the cases that name "-" read the
        // same bytes as those that name the file.
        const ChildResult result = run_program(argv, Stdout::pipe, transcript);
        EXPECT_EQ(result.out, plain.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    // After -- the word --summary is no option any more but a second file name, and grid_explain
    // takes only one.
    const ChildResult late = run_program({GRID_EXPLAIN_PATH, "--", transcript, "--summary"});
    EXPECT_EQ(late.status, 2);
    EXPECT_EQ(late.err, "grid_explain: one file at most: --summary\n"
                        "Try 'grid_explain --help' for more information.\n");
    std::remove(transcript.c_str());
}

} // namespace
