// SPDX-License-Identifier: MIT
// The model of the heap: blocks taken, given back and grown, and the
// conflicts between them.
#include "heap_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a block reads as its name, place and size
BlockEvent block(char kind, std::int64_t row, std::uint64_t address, std::uint64_t bytes)
{
    // With both known flags set, the model can compare ranges. The bytes run from address up to
    // address + bytes, the end left out: 8 bytes at 0x1000 end with 0x1007.
    BlockEvent b;
    b.name = BlockName{kind, row};
    b.address_known = true;
    b.address = address;
    b.bytes_known = true;
    b.bytes = bytes;
    return b;
}

// Only the name is filled in, so there is no range to compare: the tests expect such a block to be
// taken beside placed ones and given back by its name.
BlockEvent unplaced(char kind, std::int64_t row)
{
    BlockEvent b;
    b.name = BlockName{kind, row};
    return b;
}

TEST(HeapModel, BlocksHeldTogetherNeverOverlapNorShareAnAddress)
{
    // The sums behind the cases: 0xff8 + 8 is 0x1000, where E0 begins, so the two only touch,
    // while 0xffc + 8 is 0x1004 and cuts into it. Four bytes from 0xfffffffffffffffc fill memory
    // to its last byte; a fifth would wrap round to address 0.
    struct Case {
        const char* what;
        BlockEvent second;
        std::string conflict; // empty: it may be taken
    };
    // E0 holds 0x1000 up to 0x1008 from line 5.
    const std::vector<Case> cases = {
        {"right after it", block('E', 1, 0x1008, 8), ""},
        {"right before it", block('E', 1, 0xff8, 8), ""},
        {"at its address", block('E', 1, 0x1000, 8), "it shares its address with E0, held since line 5"},
        {"inside it", block('T', 1, 0x1004, 8), "it overlaps E0, held since line 5"},
        {"reaching into it", block('T', 1, 0xffc, 8), "it overlaps E0, held since line 5"},
        {"around it", block('T', 1, 0xff0, 64), "it overlaps E0, held since line 5"},
        {"of no bytes, at its address", block('E', 1, 0x1000, 0), "it shares its address with E0, held since line 5"},
        {"of no bytes, inside it", block('E', 1, 0x1004, 0), "it overlaps E0, held since line 5"},
        {"of no bytes, right after it", block('E', 1, 0x1008, 0), ""},
        {"past the end of memory", block('E', 1, 0xfffffffffffffffc, 8), "it runs past the end of memory"},
        {"one byte past the end of memory", block('E', 1, 0xfffffffffffffffc, 5), "it runs past the end of memory"},
        {"ending at the end of memory", block('E', 1, 0xfffffffffffffffc, 4), ""},
        {"of no bytes, at the last byte", block('E', 1, 0xffffffffffffffff, 0), ""},
        {"where nobody knows", unplaced('Z', 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapModel heap;
        ASSERT_TRUE(heap.take(block('E', 0, 0x1000, 8), 5));
        EXPECT_EQ(heap.take(c.second, 9), c.conflict.empty());
        EXPECT_EQ(heap.conflict(), c.conflict);
        // A refused block is not counted: the total stays at 1, for E0.
        EXPECT_EQ(heap.taken(), c.conflict.empty() ? 2 : 1);
    }
}

TEST(HeapModel, ABlockOfNoBytesKeepsItsAddressToItself)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('E', 0, 0x2000, 0), 3));
    // Two empty ranges have no byte in common, so comparing bytes alone would let this pair
    // through.
    EXPECT_FALSE(heap.take(block('E', 1, 0x2000, 0), 7));
    EXPECT_EQ(heap.conflict(), "it shares its address with E0, held since line 3");
    // 0x1ff8 + 16 is 0x2008, so E0's address falls strictly inside T1: an overlap, not a shared
    // address.
    EXPECT_FALSE(heap.take(block('T', 1, 0x1ff8, 16), 7));
    EXPECT_EQ(heap.conflict(), "it overlaps E0, held since line 3");
}

TEST(HeapModel, ABlockGoesBackOnceAndItsAddressIsFreeAgain)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('T', 0, 0x1000, 8), 2));
    ASSERT_TRUE(heap.take(unplaced('Z', 0), 2));
    EXPECT_TRUE(heap.give_back(block('T', 0, 0x1000, 8)));
    EXPECT_FALSE(heap.give_back(block('T', 0, 0x1000, 8)));
    EXPECT_EQ(heap.conflict(), "T0 is not held: it was given back already, or never taken");
    EXPECT_TRUE(heap.give_back(unplaced('Z', 0)));
    EXPECT_FALSE(heap.give_back(unplaced('Z', 0)));
    EXPECT_EQ(heap.conflict(), "Z0 is not held: it was given back already, or never taken");
    // Another block at the address, as a temporary often reuses its
    // predecessor's; but not given back under the other's name.
    EXPECT_TRUE(heap.take(block('T', 1, 0x1000, 8), 10));
    EXPECT_FALSE(heap.give_back(block('T', 0, 0x1000, 8)));
    // Refusals leave the counts alone: T0, Z0 and T1 were taken, T0 and Z0 given back. taken_of
    // still counts T0, though it is no longer held.
    EXPECT_EQ(heap.taken(), 3);
    EXPECT_EQ(heap.given_back(), 2);
    EXPECT_EQ(heap.taken_of('T'), 2);
    ASSERT_EQ(heap.held().size(), 1U);
    EXPECT_EQ(heap.held()[0], (BlockName{'T', 1}));
}

TEST(HeapModel, TheBlockOfRowsGrowsAsItsRowsShowThemselves)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('G', 0, 0x1000, 1), 1));
    // A copy just past row 0 is fine until row 1 turns out to lie there.
    ASSERT_TRUE(heap.take(block('E', 0, 0x1010, 8), 5));
    // The second argument is the block's last byte, not one past it: 0x100f stops just short of E0
    // at 0x1010, and one byte more hits it.
    EXPECT_TRUE(heap.extend(0x1000, 0x100f));
    EXPECT_FALSE(heap.extend(0x1000, 0x1010));
    EXPECT_EQ(heap.conflict(), "it overlaps E0, held since line 5");
    EXPECT_FALSE(heap.take(block('E', 1, 0x1008, 8), 9));
    EXPECT_EQ(heap.conflict(), "it overlaps G, held since line 1");
    // The block of rows may reach the very end of memory.
    HeapModel top;
    ASSERT_TRUE(top.take(block('G', 0, 0xffffffffffffffe0, 1), 1));
    // Naming the last byte makes this range expressible; an end one past it would wrap round to 0.
    EXPECT_TRUE(top.extend(0xffffffffffffffe0, 0xffffffffffffffff));
    // Eight bytes from here end exactly at the last byte, so the refusal is for the overlap, not
    // for running past memory.
    EXPECT_FALSE(top.take(block('E', 0, 0xfffffffffffffff8, 8), 2));
    EXPECT_EQ(top.conflict(), "it overlaps G, held since line 1");
}

TEST(HeapModel, TellsTheBlocksStillHeldTheBlockOfRowsFirstThenByRow)
{
    HeapModel heap;
    // Taken as E1, G, Z2, E0, with E1 at a lower address than E0, so neither the order of taking
    // nor that of addresses yields the expected list.
    ASSERT_TRUE(heap.take(block('E', 1, 0x3000, 8), 13));
    ASSERT_TRUE(heap.take(block('G', 0, 0x1000, 1), 1));
    ASSERT_TRUE(heap.take(unplaced('Z', 2), 1));
    ASSERT_TRUE(heap.take(block('E', 0, 0x5000, 8), 5));
    const std::vector<BlockName> held = heap.held();
    const std::vector<BlockName> expected = {{'G', 0}, {'E', 0}, {'E', 1}, {'Z', 2}};
    EXPECT_EQ(held, expected);
}

} // namespace
