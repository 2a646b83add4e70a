// SPDX-License-Identifier: MIT
// The ownership checks in-process: small sequences of what the lines do, and
// the faults they prove.
#include "ownership.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const BlockName t0{'T', 0};
const BlockName e0{'E', 0};
const BlockName z0{'Z', 0};
const BlockName t1{'T', 1};

// The faults named since the last look.
std::vector<Fault> new_faults(Ownership& ownership)
{
    std::vector<Fault> faults;
    ownership.take_new(faults);
    return faults;
}

TEST(Ownership, ARowWithItsOwnCopyProvesNoFault)
{
    Ownership ownership;
    ownership.holds(0, z0, Ownership::How::empty, 1, 1);
    ownership.given_back(z0, 4, true);
    ownership.holds(0, e0, Ownership::How::copy, 5, 5);
    ownership.given_back(t0, 8, true); // the temporary's block, which no row holds
    ownership.written(0, 34);
    EXPECT_FALSE(ownership.gone(0));
    EXPECT_TRUE(ownership.destroyed(0, 47));
    EXPECT_TRUE(new_faults(ownership).empty());
    EXPECT_EQ(ownership.count(), 0U);
}

TEST(Ownership, AShallowCopyLeadsToAUseAfterGiveBackAndADoubleGiveBack)
{
    Ownership ownership;
    ownership.holds(0, z0, Ownership::How::empty, 1, 1);
    ownership.given_back(z0, 4, true);
    ownership.shallow_copy(0, t0, 2, 4, 5);
    std::vector<Fault> faults = new_faults(ownership);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(faults[0].kind, FaultKind::shallow_copy);
    EXPECT_EQ(faults[0].block, t0);
    EXPECT_EQ(faults[0].lines, (std::vector<std::int64_t>{5, 2, 4}));
    EXPECT_EQ(faults[0].text, "a shallow copy: row 0 now shares the temporary's block T0: its operator= (line 4) made "
                              "no copy");
    EXPECT_EQ(ownership.block_of(0), t0);

    // The temporary goes, and the row still holds its block.
    ownership.given_back(t0, 5, true);
    EXPECT_TRUE(ownership.gone(0));
    ownership.written(0, 12);
    faults = new_faults(ownership);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(faults[0].kind, FaultKind::use_after_give_back);
    // The line that proves it, then those of the block, each once.
    EXPECT_EQ(faults[0].lines, (std::vector<std::int64_t>{12, 2, 4, 5}));
    EXPECT_EQ(faults[0].text,
              "a use after give-back: row 0 kept the temporary's block T0 (line 4); line 5 gave it back; "
              "this line writes into it");

    EXPECT_FALSE(ownership.destroyed(0, 18));
    faults = new_faults(ownership);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(faults[0].kind, FaultKind::double_give_back);
    EXPECT_EQ(faults[0].lines, (std::vector<std::int64_t>{18, 2, 4, 5}));
    // A block given back once more is not given back again: the first give-back stays the one told.
    ownership.given_back(t0, 18, true);
    ownership.written(0, 19);
    EXPECT_NE(new_faults(ownership).at(0).text.find("line 5 gave it back"), std::string::npos);
    EXPECT_EQ(ownership.count(), 4U);
}

TEST(Ownership, AGiveBackOfAnotherRowsBlockLeavesTheRowAlone)
{
    Ownership ownership;
    ownership.shallow_copy(0, t0, 2, 4, 5);
    ownership.shallow_copy(1, t1, 7, 9, 10);
    new_faults(ownership);
    ownership.given_back(t1, 10, true);
    ownership.given_back(BlockName{'G', 0}, 30, true);
    EXPECT_FALSE(ownership.gone(0));
    EXPECT_TRUE(ownership.gone(1));
    ownership.written(0, 12);
    EXPECT_TRUE(new_faults(ownership).empty());
}

TEST(Ownership, TheRowsADeleteLeavesAndTheBlocksStillHeld)
{
    Ownership ownership;
    ownership.holds(0, e0, Ownership::How::copy, 5, 5);
    ownership.holds(1, BlockName{'E', 1}, Ownership::How::copy, 13, 13);
    ownership.shallow_copy(2, BlockName{'T', 2}, 18, 20, 21);
    ownership.given_back(BlockName{'T', 2}, 21, true);
    new_faults(ownership);
    ownership.never_destroyed(1, 44);
    ownership.never_destroyed(2, 44);
    ownership.not_the_start(8, 1, 46);
    ownership.not_the_start(0, 1, 44);
    ownership.leak(BlockName{'G', 0}, 1, 1, 47);
    const std::vector<Fault> faults = new_faults(ownership);
    ASSERT_EQ(faults.size(), 5U);
    EXPECT_EQ(faults[0].kind, FaultKind::never_destroyed);
    EXPECT_EQ(faults[0].text, "a row never destroyed: row 1's destructor never runs, so its block E1 is left behind");
    EXPECT_EQ(faults[1].text, "a row never destroyed: row 2's destructor never runs, and its block T2 went back on "
                              "line 21");
    EXPECT_EQ(faults[1].lines, (std::vector<std::int64_t>{44, 18, 20, 21}));
    EXPECT_EQ(faults[2].kind, FaultKind::not_the_start);
    EXPECT_EQ(faults[2].block, (BlockName{'G', 0}));
    EXPECT_EQ(faults[2].lines, (std::vector<std::int64_t>{46, 1}));
    EXPECT_NE(faults[2].text.find("from row 0 at G0, 8 bytes past its start"), std::string::npos);
    // Where the lab does not show the start, no distance is told.
    EXPECT_EQ(faults[3].text.find("bytes past"), std::string::npos);
    EXPECT_EQ(faults[4].kind, FaultKind::leak);
    EXPECT_EQ(faults[4].text, "a leak: G, taken by request 1 (line 1), was never given back");
    EXPECT_EQ(faults[4].lines, (std::vector<std::int64_t>{47, 1}));
    EXPECT_EQ(ownership.count(), 6U);
}

} // namespace

// Without the allocator's lines a destructor's line shows no give-back: one
// that keeps its block writes the same. What would follow from it is open.
TEST(Ownership, AGiveBackOnlyADestructorShowsLeavesItsConsequencesOpen)
{
    Ownership ownership;
    ownership.holds(0, z0, Ownership::How::empty, 1, 1);
    ownership.given_back(z0, 4, false);
    ownership.shallow_copy(0, t0, 2, 4, 5);
    ownership.given_back(t0, 5, false);
    ownership.written(0, 12);
    EXPECT_FALSE(ownership.destroyed(0, 19));
    const std::vector<Fault> faults = new_faults(ownership);
    ASSERT_EQ(faults.size(), 3U);
    EXPECT_FALSE(faults[0].possible); // the shallow copy itself the order of the lines proves
    EXPECT_EQ(faults[1].kind, FaultKind::use_after_give_back);
    EXPECT_EQ(faults[2].kind, FaultKind::double_give_back);
    for (std::size_t k = 1; k < faults.size(); ++k) {
        EXPECT_TRUE(faults[k].possible);
        EXPECT_NE(faults[k].text.find(", if line 5 gave the block back: "), std::string::npos) << faults[k].text;
    }
    EXPECT_EQ(ownership.proven().size(), 1U);
    EXPECT_EQ(ownership.possible().size(), 2U);
}
