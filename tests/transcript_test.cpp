// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "text_file.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the demo program as a child process and compares what it prints with a stored golden
// transcript, after mask_addresses has replaced the heap addresses, which can differ from run to
// run. The other tests cover a standard output that cannot be written and, on a fixed transcript,
// the masking that the comparison rests on.
TEST(Transcript, MatchesTheGoldenTranscriptToAPipeAndToAFile)
{
    const std::string golden = read_text(std::string(GRID_GOLDEN_DIR) + "/transcript_4x2.txt");
    ASSERT_FALSE(golden.empty());
    for (const Stdout target : {Stdout::pipe, Stdout::file}) {
        SCOPED_TRACE(target == Stdout::pipe ? "pipe" : "file");
        const ChildResult result = run_program({GRID_DEMO_PATH}, target);
        EXPECT_EQ(mask_addresses(result.out), golden);
        // The count stands apart from the golden file, so replacing that file with a transcript of
        // another length still fails here.
        EXPECT_EQ(result.out_lines().size(), 47U);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
    }
}

TEST(Transcript, OutputThatCannotBeWrittenIsAFailure)
{
    const ChildResult result = run_program({GRID_DEMO_PATH}, Stdout::full_device);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "grid_demo: the transcript could not be written to standard output: No space left on device\n");
}

TEST(TranscriptMask, NamesNewBlocksAfreshAndEverythingElseByDistance)
{
    // A block of rows at 0x100000, a temporary whose address comes back for the
    // row's copy, and a cell reached through the copy.
    const std::string transcript = "arr2 new   100000\n"
                                   "[1] arr1 new   200000    0   len:2\n"
                                   "[1] arr1 new   200004    1   len:2\n"
                                   "operator=   this  :  100010\n"
                                   "[deep_copy] arr1 new    200000\n"
                                   "main    100010  200004  1\n";
    // Offsets are decimal though addresses are hexadecimal: 100010 less 100000 is 0x10, so @1+16.
    // The second block at 200000 takes the new name @3, and from then on 200004 reads @3+4, no
    // longer @2+4.
    EXPECT_EQ(mask_addresses(transcript), "arr2 new   @1\n"
                                          "[1] arr1 new   @2    0   len:2\n"
                                          "[1] arr1 new   @2+4    1   len:2\n"
                                          "operator=   this  :  @1+16\n"
                                          "[deep_copy] arr1 new    @3\n"
                                          "main    @1+16  @3+4  1\n");
}

} // namespace
