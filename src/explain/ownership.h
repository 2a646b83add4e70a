// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_OWNERSHIP_H
#define GRID_EXPLAIN_OWNERSHIP_H

#include "record.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Who owns which block: what each row holds and how it came to hold it, and
// when each block went back. The reader tells it what the lines do; it names
// the ownership faults those lines prove, each on the line that proves it.
class Ownership {
public:
    // How a row came to hold its block.
    enum class How : std::uint8_t {
        empty, // the empty block every row starts with
        copy,  // its own copy, as operator= makes it
        kept,  // the temporary's block, which a shallow copy keeps
    };

    // Row `row` holds `block`, taken on line `taken`, since line `since`.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
    void holds(std::int64_t row, const BlockName& block, How how, std::int64_t taken, std::int64_t since);
    // The block went back on line `line`; shown: the allocator's line says
    // so, not only a destructor's.
    void given_back(const BlockName& block, std::int64_t line, bool shown);

    // The row's operator= (line `assigned`) was followed by no copy: it keeps
    // the temporary's block, which line `line` shows.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                      std::int64_t line);
    // Line `line` writes into the row's block.
    void written(std::int64_t row, std::int64_t line);
    // The row is destroyed on line `line`: false when its block went back
    // before, a double give-back.
    bool destroyed(std::int64_t row, std::int64_t line);
    // The row's destructor never runs, as line `line` proves.
    void never_destroyed(std::int64_t row, std::int64_t line);
    // The block of rows went back from row 0, `offset` bytes past its start.
    void not_the_start(std::uint64_t offset, std::int64_t taken, std::int64_t line);
    // Line `line`, the last row's destruction by delete[]'s order, may have
    // been row 0's by delete, which gives the block of rows back from row 0:
    // the lines leave it open.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void maybe_not_the_start(std::int64_t last_row, std::int64_t taken, std::int64_t line);
    // Line `line` names Element `element` of `block`, a block of `length`
    // Elements taken on line `taken`: past its end. copied: the copy's line,
    // which writes the Element before it names it; a constructor's line only
    // names it, so a write there is possible, not proven.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the Element, then the length, as the line gives them
    void past_the_block(const BlockName& block, std::int64_t element, std::int64_t length, std::int64_t taken,
                        std::int64_t line, bool copied);
    // The C library's report, on line `line`, of the give-back of `block`
    // on line `gave_back`: given back before, or at no block's start.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
    void reported_double_free(const BlockName& block, std::int64_t gave_back, std::int64_t line,
                              std::string_view report);
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
    void reported_invalid_free(const BlockName& block, std::int64_t gave_back, std::int64_t line,
                               std::string_view report);
    // The block, taken on line `taken`, is still held when the run ends.
    void leak(const BlockName& block, std::int64_t request, std::int64_t taken, std::int64_t line);

    // The block the row holds, and whether it went back already.
    [[nodiscard]] BlockName block_of(std::int64_t row) const
    {
        return BlockName{rows_.at(static_cast<std::size_t>(row)).kind, row};
    }
    [[nodiscard]] bool gone(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).gone_on > 0;
    }

    // Whether faults were named since the last take_new(); inline, as the
    // reader asks for every line.
    [[nodiscard]] bool has_new() const
    {
        return fresh_;
    }
    // The faults named since the last call, copied to `to`; kept too, for the summary.
    void take_new(std::vector<Fault>& to);
    [[nodiscard]] const std::vector<Fault>& all() const
    {
        return all_;
    }
    // Of all(), those proven, and those the lines leave open.
    [[nodiscard]] std::vector<Fault> proven() const;
    [[nodiscard]] std::vector<Fault> possible() const;

private:
    // A row holds only a block named for it (Z, E or T and its own row),
    // so its kind tells which. Kept small: a big grid has one for each row.
    struct Holding {
        char kind = 'Z';
        How how = How::empty;
        std::int64_t taken = 0;   // the line that took the block
        std::int64_t since = 0;   // the line that made the row hold it
        std::int64_t gone_on = 0; // the line that gave it back, 0 while held
        bool gone_shown = false;  // the allocator showed it go
    };

    Holding& row_at(std::int64_t row);
    void name(FaultKind kind, const BlockName& block, std::vector<std::int64_t> lines, std::string text,
              bool possible = false);
    [[nodiscard]] static std::string how_held(std::int64_t row, const Holding& holding);

    std::deque<Holding> rows_; // grown a piece at a time, never copied whole
    std::vector<Fault> all_;
    std::size_t told_ = 0; // of all_, those already taken
    bool fresh_ = false;   // some are not
};

#endif
