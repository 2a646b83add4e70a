// SPDX-License-Identifier: MIT
#include "temporaries.h"

#include <algorithm>

// Packs the rows' temporaries into runs and works each one out again on request. add() lengthens
// the last run while row, address and line distances follow its pattern, and otherwise starts a
// new one. run_of() finds a row's run by binary search, so rows must be added in rising order.
void Temporaries::add(std::int64_t row, const Temporary& temporary)
{
    if (!runs_.empty()) {
        Run& last = runs_.back();
        const bool next = row == last.first_row + last.rows;
        const bool same_place = temporary.address == last.first.address &&
                                temporary.released - temporary.taken == last.first.released - last.first.taken;
        const std::int64_t step = temporary.taken - last.first.taken - (last.rows - 1) * last.step;
        if (next && same_place && (last.rows == 1 || step == last.step)) {
            if (last.rows == 1) {
                last.step = step;
            }
            ++last.rows;
            return;
        }
    }
    runs_.push_back(Run{row, 1, temporary, 0});
}

const Temporaries::Run* Temporaries::run_of(std::int64_t row) const
{
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), row, [](std::int64_t r, const Run& run) {
        return r < run.first_row;
    });
    if (after == runs_.begin()) {
        return nullptr;
    }
    const Run& run = *(after - 1);
    return row < run.first_row + run.rows ? &run : nullptr;
}

bool Temporaries::has(std::int64_t row) const
{
    return run_of(row) != nullptr;
}

Temporaries::Temporary Temporaries::of(std::int64_t row) const
{
    const Run* run = run_of(row);
    if (run == nullptr) {
        return Temporary{};
    }
    const std::int64_t lines = (row - run->first_row) * run->step;
    return Temporary{run->first.address, run->first.taken + lines, run->first.released + lines};
}

bool Temporaries::place_taken_again(std::int64_t row) const
{
    return has(row) && has(row + 1) && of(row + 1).address == of(row).address;
}
