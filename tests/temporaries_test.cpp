// SPDX-License-Identifier: MIT
// Each row's temporary, kept as runs of rows that follow one pattern: what
// comes back for a row is what was added for it, however the runs fall.
#include "temporaries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

bool same(const Temporaries::Temporary& a, const Temporaries::Temporary& b)
{
    return a.address == b.address && a.taken == b.taken && a.released == b.released;
}

} // namespace

TEST(Temporaries, EachRowGetsBackWhatWasAddedForIt)
{
    using T = Temporaries::Temporary;
    struct Case {
        const char* what;
        std::vector<T> rows; // rows 0, 1, ... in order
    };
    // Each row is {address, taken, released}. In the first case every take comes 8 after the last
    // and every release 6 after its take. The third case breaks the step (10 to 19), the fourth
    // also the distance within a row (10 to 17).
    const std::vector<Case> cases = {
        {"one place, lines evenly apart", {{0x500, 2, 8}, {0x500, 10, 16}, {0x500, 18, 24}, {0x500, 26, 32}}},
        {"a place that changes", {{0x500, 2, 8}, {0x500, 10, 16}, {0x540, 18, 24}, {0x540, 26, 32}}},
        {"lines that stop being evenly apart", {{0x500, 2, 8}, {0x500, 10, 16}, {0x500, 19, 25}, {0x500, 27, 33}}},
        {"a release further from its take", {{0x500, 2, 8}, {0x500, 10, 17}, {0x500, 19, 25}}},
        {"every row its own", {{0x500, 2, 8}, {0x520, 14, 20}, {0x540, 30, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Temporaries temporaries;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            temporaries.add(static_cast<std::int64_t>(r), c.rows[r]);
        }
        // Reading starts only after every row is added, so an add that disturbed an earlier row
        // shows up here.
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            const auto row = static_cast<std::int64_t>(r);
            // Stops the test before of() is asked for a row that is not known.
            ASSERT_TRUE(temporaries.has(row)) << r;
            EXPECT_TRUE(same(temporaries.of(row), c.rows[r])) << r;
        }
        EXPECT_FALSE(temporaries.has(-1));
        EXPECT_FALSE(temporaries.has(static_cast<std::int64_t>(c.rows.size())));
    }
}

TEST(Temporaries, ARowSkippedIsNotKnown)
{
    Temporaries temporaries;
    temporaries.add(0, {0x500, 2, 8});
    // Row 2 lies two steps of 8 after row 0, so a row 1 of {0x500, 10, 16} would fit between them;
    // has(1) must still be false.
    temporaries.add(2, {0x500, 18, 24});
    EXPECT_FALSE(temporaries.has(1));
    EXPECT_TRUE(same(temporaries.of(2), {0x500, 18, 24}));
}
