// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whatever a program writes on a full device is lost; it must say so and end
// with a failure status, whichever way its run ends.
TEST(WriteErrors, EveryProgramSaysItsOutputWasLost)
{
    struct Case {
        std::vector<std::string> argv;
        std::string err;
        int status;
    };
    const std::string lost = "grid_demo: the transcript could not be written to standard output\n";
    for (const Case& c : {
             Case{{GRID_DEMO_PATH}, lost, 1},
             Case{{GRID_LAB_PATH, "4", "2"}, lost, 1},
             // An invalid index ends the run through exit.
             Case{{GRID_LAB_PATH, "1", "2"}, lost, 1},
             Case{{GRID_LAB_PATH, "4", "0"}, lost, 1},
             Case{{GRID_LAB_PATH, "1", "2", "--fail-request", "9"},
                  lost + "grid_lab: no request failed: the run made 4 requests\n",
                  1},
             Case{{GRID_LAB_PATH, "2", "2", "--fail-request", "5"},
                  "grid_demo: the grid could not be built: std::bad_alloc\n" + lost,
                  1},
             Case{{GRID_LAB_PATH, "--help"}, "grid_lab: the help could not be written to standard output\n", 1},
             Case{{GRID_LAB_PATH, "--version"}, "grid_lab: the version could not be written to standard output\n", 1},
             Case{{GRID_EXPLAIN_PATH, "--help"}, "grid_explain: cannot write the usage to standard output\n", 2},
             Case{{GRID_EXPLAIN_PATH, "-h"}, "grid_explain: cannot write the usage to standard output\n", 2},
             Case{{GRID_EXPLAIN_PATH, "--version"}, "grid_explain: cannot write the version to standard output\n", 2},
         }) {
        std::string shown;
        for (const std::string& word : c.argv) {
            shown += " " + word;
        }
        SCOPED_TRACE(shown);
        const ChildResult result = run_program(c.argv, Stdout::full_device);
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status);
    }
}

// The same runs on a working standard output say nothing on standard error,
// so the messages above come from the full device alone.
TEST(WriteErrors, NothingIsSaidWhenTheOutputIsWritten)
{
    for (const std::vector<std::string>& argv : {
             std::vector<std::string>{GRID_LAB_PATH, "1", "2"},
             std::vector<std::string>{GRID_LAB_PATH, "--help"},
             std::vector<std::string>{GRID_EXPLAIN_PATH, "--help"},
         }) {
        SCOPED_TRACE(argv.back());
        const ChildResult result = run_program(argv, Stdout::file);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out, "");
    }
}

} // namespace
