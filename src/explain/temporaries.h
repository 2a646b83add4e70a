// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TEMPORARIES_H
#define GRID_EXPLAIN_TEMPORARIES_H

#include <cstdint>
#include <vector>

// Each row's temporary, as the grid was built: where its block lay, and the
// lines that took it and gave it back, should a later line show that the
// row holds it. Kept as runs of rows whose temporaries follow one pattern
// (the same address, the lines the same distance apart), as a big grid's
// nearly always do: the allocator hands each temporary the storage the one
// before gave back.
class Temporaries {
public:
    struct Temporary {
        std::uint64_t address = 0;
        std::int64_t taken = 0;    // the line that took its block
        std::int64_t released = 0; // the line that gave it back
    };

    // Row `row`'s, the rows in order from 0, each once.
    void add(std::int64_t row, const Temporary& temporary);
    // Whether row `row`'s is known, and then what it was.
    [[nodiscard]] bool has(std::int64_t row) const;
    [[nodiscard]] Temporary of(std::int64_t row) const;
    // Whether the next row's temporary was put where row `row`'s was, which
    // proves that row's given back before.
    [[nodiscard]] bool place_taken_again(std::int64_t row) const;

private:
    struct Run {
        std::int64_t first_row = 0;
        std::int64_t rows = 0;
        Temporary first;
        std::int64_t step = 0; // the lines from one row's to the next's
    };
    [[nodiscard]] const Run* run_of(std::int64_t row) const;

    std::vector<Run> runs_;
};

#endif
