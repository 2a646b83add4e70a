// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_SORTED_RUNS_H
#define GRID_EXPLAIN_SORTED_RUNS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// A map from addresses to values, kept as a row of sorted runs of at most
// `run_size` entries each: nearly as compact as one sorted vector (a big grid
// holds a block for every row), yet a change moves at most one run, never
// every entry after it. Finding an entry takes two binary searches.
//
// A full run splits where the new entry goes, keeping at least half of it,
// and what it gives away joins the next run when both fit in one: entries
// taken in rising order, as an allocator mostly hands them out, fill every
// run.
template <typename Value> class SortedRuns {
public:
    struct Entry {
        std::uint64_t key;
        Value value;
    };

    static constexpr std::size_t run_size = 512;

    [[nodiscard]] std::size_t size() const
    {
        return size_;
    }

    // The entry at key, or nullptr. Any change to the map may move it.
    [[nodiscard]] Entry* find(std::uint64_t key)
    {
        if (runs_.empty()) {
            return nullptr;
        }
        Run& run = runs_[run_for(key)];
        const auto at = lower_bound(run, key);
        return at != run.end() && at->key == key ? &*at : nullptr;
    }

    // The first entry at key or after it, or nullptr.
    [[nodiscard]] const Entry* at_or_after(std::uint64_t key) const
    {
        if (runs_.empty()) {
            return nullptr;
        }
        const std::size_t r = run_for(key);
        const Run& run = runs_[r];
        const auto at = lower_bound(run, key);
        if (at != run.end()) {
            return &*at;
        }
        return r + 1 < runs_.size() ? &runs_[r + 1].front() : nullptr;
    }

    // The last entry before key, or nullptr.
    [[nodiscard]] const Entry* before(std::uint64_t key) const
    {
        if (runs_.empty()) {
            return nullptr;
        }
        const std::size_t r = run_for(key);
        const Run& run = runs_[r];
        const auto at = lower_bound(run, key);
        if (at != run.begin()) {
            return &*std::prev(at);
        }
        return r > 0 ? &runs_[r - 1].back() : nullptr;
    }

    // Adds an entry whose key is not in the map yet.
    void insert(const Entry& entry)
    {
        ++size_;
        if (runs_.empty()) {
            runs_.push_back(Run{entry});
            return;
        }
        const std::size_t r = run_for(entry.key);
        Run& run = runs_[r];
        const auto at = lower_bound(run, entry.key);
        if (run.size() < run_size) {
            run.insert(at, entry);
            return;
        }
        const auto place = static_cast<std::size_t>(at - run.begin());
        const std::size_t keep = std::max(place, run_size / 2);
        Run given(run.begin() + static_cast<std::ptrdiff_t>(keep), run.end());
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(keep), run.end());
        if (place < keep) {
            run.insert(run.begin() + static_cast<std::ptrdiff_t>(place), entry);
        } else if (given.empty()) {
            given.push_back(entry); // after every entry of the run
        } else {
            run.push_back(entry); // between the part kept and the part given away
        }
        if (r + 1 < runs_.size() && runs_[r + 1].size() + given.size() <= run_size) {
            Run& next = runs_[r + 1];
            next.insert(next.begin(), given.begin(), given.end());
        } else {
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(given));
        }
    }

    // Removes the entry at key; false when there is none.
    bool erase(std::uint64_t key)
    {
        if (runs_.empty()) {
            return false;
        }
        const std::size_t r = run_for(key);
        Run& run = runs_[r];
        const auto at = lower_bound(run, key);
        if (at == run.end() || at->key != key) {
            return false;
        }
        run.erase(at);
        --size_;
        if (run.empty()) {
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
        }
        return true;
    }

    // Calls visit on each entry, by key.
    template <typename Visit> void for_each(Visit visit) const
    {
        for (const Run& run : runs_) {
            for (const Entry& entry : run) {
                visit(entry);
            }
        }
    }

private:
    using Run = std::vector<Entry>; // never empty

    // The run key belongs in: the last that starts at or before it, or the first.
    [[nodiscard]] std::size_t run_for(std::uint64_t key) const
    {
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), key, [](std::uint64_t k, const Run& run) {
            return k < run.front().key;
        });
        return after == runs_.begin() ? 0 : static_cast<std::size_t>(after - runs_.begin()) - 1;
    }

    template <typename Entries> static auto lower_bound(Entries& run, std::uint64_t key)
    {
        return std::lower_bound(run.begin(), run.end(), key, [](const Entry& entry, std::uint64_t k) {
            return entry.key < k;
        });
    }

    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

#endif
