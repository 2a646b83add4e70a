// SPDX-License-Identifier: MIT
// The sorted runs of the heap model against std::map, the map they stand in
// for, in the orders an allocator hands storage out and gives it back: each
// lookup after each change must agree.
#include "sorted_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Runs = SortedRuns<std::int64_t>;

// Every lookup of the runs as the map answers it, at each key and around it.
void expect_as_map(Runs& runs, const std::map<std::uint64_t, std::int64_t>& map)
{
    ASSERT_EQ(runs.size(), map.size());
    std::vector<std::uint64_t> keys;
    runs.for_each([&keys](const Runs::Entry& entry) {
        keys.push_back(entry.key);
    });
    std::vector<std::uint64_t> expected;
    for (const auto& [key, value] : map) {
        expected.push_back(key);
        const Runs::Entry* const found = runs.find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->value, value);
        for (const std::uint64_t probe : {key - 1, key, key + 1}) {
            const auto after = map.lower_bound(probe);
            const Runs::Entry* const at_or_after = runs.at_or_after(probe);
            EXPECT_EQ(at_or_after == nullptr, after == map.end()) << probe;
            if (at_or_after != nullptr && after != map.end()) {
                EXPECT_EQ(at_or_after->key, after->first) << probe;
            }
            const Runs::Entry* const before = runs.before(probe);
            EXPECT_EQ(before == nullptr, after == map.begin()) << probe;
            if (before != nullptr && after != map.begin()) {
                EXPECT_EQ(before->key, std::prev(after)->first) << probe;
            }
        }
    }
    EXPECT_EQ(keys, expected);
}

TEST(SortedRuns, AgreesWithAMapInEveryOrderOfTakingAndGivingBack)
{
    constexpr std::uint64_t count = 3 * Runs::run_size + 7;
    std::vector<std::uint64_t> shuffled;
    for (std::uint64_t k = 0; k < count; ++k) {
        shuffled.push_back(16 * (k + 1));
    }
    std::mt19937_64 random(7); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same order every run
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    struct Case {
        const char* what;
        std::vector<std::uint64_t> keys;
    };
    std::vector<Case> cases = {
        {"rising", {}}, {"falling", {}}, {"each before the highest", {}}, {"shuffled", shuffled}};
    for (std::uint64_t k = 0; k < count; ++k) {
        cases[0].keys.push_back(16 * (k + 1));
        cases[1].keys.push_back(16 * (count - k));
        // As the rows' copies come before the temporary, which lies above them all.
        cases[2].keys.push_back(k == 0 ? UINT64_MAX : 16 * k);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runs runs;
        std::map<std::uint64_t, std::int64_t> map;
        for (const std::uint64_t key : c.keys) {
            runs.insert(Runs::Entry{key, static_cast<std::int64_t>(key / 2)});
            map.emplace(key, static_cast<std::int64_t>(key / 2));
            if (map.size() % 97 == 0) {
                expect_as_map(runs, map);
            }
        }
        expect_as_map(runs, map);
        EXPECT_EQ(runs.find(1), nullptr);
        EXPECT_FALSE(runs.erase(1));
        // Give every other block back, then every one, in the order taken.
        for (std::size_t k = 0; k < c.keys.size(); k += 2) {
            EXPECT_TRUE(runs.erase(c.keys[k]));
            map.erase(c.keys[k]);
        }
        expect_as_map(runs, map);
        for (const std::uint64_t key : c.keys) {
            EXPECT_EQ(runs.erase(key), map.erase(key) == 1);
        }
        expect_as_map(runs, map);
        EXPECT_EQ(runs.at_or_after(0), nullptr);
        EXPECT_EQ(runs.before(UINT64_MAX), nullptr);
    }
}

} // namespace
