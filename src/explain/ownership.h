// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_OWNERSHIP_H
#define GRID_EXPLAIN_OWNERSHIP_H

#include "record.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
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
        // Not a row's: the temporary's block, shared with the copy the
        // compiler's copy constructor would make of it for a by-value
        // operator=.
        shared,
        // Those below are a fault's words only, never how a row holds its
        // block: a row's holding keeps the four above in two bits.
        // The row's own block, shared with the by-value parameter of an
        // operator= that assigns the row to itself.
        parameter,
        // Its own copy, which it took from its by-value parameter: kept as a
        // pointer the parameter still holds, where no swap gave it over.
        kept_parameter,
        // The temporary's block, which the row took from its by-value
        // parameter, a copy that shares the temporary's pointer.
        took_shared,
        // The same, which no request for the parameter's copy proves.
        took_unrequested,
        // The temporary's block, which the row took at an operator= that
        // made no copy, by reference or by value with the temporary itself
        // as its parameter, and kept as a pointer the temporary still held.
        took_temporary,
        // The same where the allocator's lines show the temporary give
        // nothing back: shared with it, if its destructor gives none.
        took_unreleased,
        // The row's own block, shared with the copy its operator= returns by
        // value, which the compiler's copy constructor made.
        returned,
    };

    // Row `row` holds `block`, taken on line `taken`, since line `since`.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
    void holds(std::int64_t row, const BlockName& block, How how, std::int64_t taken, std::int64_t since);
    // The block went back on line `line`; shown: the allocator's line says
    // so, not only a destructor's.
    void given_back(const BlockName& block, std::int64_t line, bool shown);
    // The allocator refused its give-back: the row that held it holds it still.
    void refused(const BlockName& block);

    // The row's operator= (line `assigned`) was followed by no copy: it keeps
    // the temporary's block, which line `line` shows.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                      std::int64_t line);
    // The same, where the lines leave open whether the copy failed instead.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void maybe_shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                            std::int64_t line);
    // Row `row`'s operator= (line `assigned`) takes its row by value, and
    // line `line` destroys the parameter, which no line made: if the
    // compiler's copy constructor made it, it shared the temporary's block
    // (taken on line `taken`) and gave it back. shown: the allocator's line
    // shows the temporary's block given back there, which proves it.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void compiler_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                       std::int64_t line, bool shown);
    // Then the temporary itself is destroyed, on line `line`: its block went
    // back before, on line `gone_on`, if the parameter shared it.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void shared_destroyed_again(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                                std::int64_t gone_on, std::int64_t line, bool shown);
    // Line `line`, the release of the by-value parameter of row `row`'s
    // operator= (line `assigned`), gives back `block`, taken on line `taken`
    // and held by the row it is named for since line `since`: the parameter
    // is a copy of that row, which shares its pointer (the row itself, for
    // its old block). gone_on: the line that gave it back before, where it
    // went back already, which makes it a double give-back too; else 0.
    struct ParameterGaveBack {
        std::int64_t row = 0;
        BlockName block;
        std::int64_t taken = 0;
        std::int64_t since = 0;
        std::int64_t assigned = 0;
        std::int64_t gone_on = 0;
        std::int64_t line = 0;
    };
    void parameter_gave_back(const ParameterGaveBack& given);
    // Copy and swap: line `line`, the by-value parameter's release after
    // row `row`'s operator= (line `assigned`), gives back `block`, the copy
    // taken on line `taken`, which the row took from it: the operator= kept
    // the parameter's pointer, with no swap. shown: the allocator's line
    // says so; else a swap writes the same lines, and it is only possible.
    // released: the line of the parameter's release, where a later line,
    // `line`, tells of it (a block taken where the row's lay proves it; a
    // cell line of a row whose copy no line showed leaves it open); else 0.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void kept_parameter(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                        std::int64_t line, bool shown, std::int64_t released = 0);
    // The same for an operator= that made no copy of the temporary, its
    // parameter's copy elided or its row taken by reference: the
    // temporary's Array1 (`released`, or `line` itself) gives back the
    // block the row took from it, where no swap handed it the row's own.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void took_temporary(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                        std::int64_t line, bool shown, std::int64_t released = 0);
    // The same where the allocator's lines show the temporary's Array1
    // (`line`) give nothing back: possible, if its destructor gives none.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void took_unreleased(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                         std::int64_t line);
    // Line `line` destroys the copy row `row`'s operator= returned by value,
    // which shares the row's `block` (taken on line `taken`, held since
    // `since`) and gives it back, as the allocator's line after it shows.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void returned_copy(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t since,
                       std::int64_t line, bool possible = false);
    // The same lines without the allocator's: the copy may have given back
    // the row's block on line `line`, or been a by-value parameter; the
    // row's later writes and its release are then possible faults.
    void maybe_returned_copy(std::int64_t row, std::int64_t line);
    // The C library's report proves line `line` gave back the temporary's
    // block: the by-value parameter's, not a returned copy's.
    void returned_ruled_out(std::int64_t row, std::int64_t line);
    [[nodiscard]] bool maybe_returned(std::int64_t row) const
    {
        return !maybe_returned_.empty() && maybe_returned_.count(row) != 0;
    }
    // A possible fault of this kind, how, line and block, which a later line
    // proves or rules out: no longer counted among the possible ones.
    void withdraw_possible(FaultKind kind, How how, std::int64_t line, const BlockName& block);
    // Line `line` writes row `row`'s cells into its temporary's block, taken
    // on line `taken` and given back on `gone_on`: its operator=
    // (`assigned`) took the block of its by-value parameter, which shares the
    // temporary's pointer. shown: a later block put at its address proves it
    // went back.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void took_shared(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                     std::int64_t gone_on, std::int64_t line, bool shown);
    // The same where the allocator's lines show it at the operator= itself
    // (`line`): no request came for the parameter's copy.
    void took_unrequested(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t line);
    // Line `line` writes row `row`'s cells into its temporary's block, taken
    // on line `taken` and given back on `gone_on`, not into the copy its
    // deep_copy took: the copy kept the other row's pointer. shown: a later
    // block put at its address proves it went back.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
    void copy_kept_temporary(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t gone_on,
                             std::int64_t line, bool shown);
    // The line that took the row's block.
    [[nodiscard]] std::int64_t taken(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).taken();
    }
    // The line that made the row hold its block.
    [[nodiscard]] std::int64_t since(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).since;
    }
    // Whether the row holds its own copy, as operator= makes it.
    [[nodiscard]] bool holds_copy(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).how() == How::copy;
    }
    // Line `line` writes into the row's block.
    void written(std::int64_t row, std::int64_t line);
    // The row is destroyed on line `line`: false when its block went back
    // before, a double give-back.
    bool destroyed(std::int64_t row, std::int64_t line);
    // The row's destructor never runs, as line `line` proves.
    void never_destroyed(std::int64_t row, std::int64_t line);
    // The block of rows went back from row 0, `offset` bytes past its start.
    void not_the_start(std::uint64_t offset, std::int64_t taken, std::int64_t line);
    // `block`, taken on line `taken`, given back by delete, not delete[]: the
    // allocator's line `line` says so and refuses it.
    void delete_for_array(const BlockName& block, std::int64_t taken, std::int64_t line);
    // Storage at `address`, which no request took, given back: the
    // allocator's line `line` says so and refuses it.
    void not_requested(std::uint64_t address, std::int64_t line);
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
    // on line `gave_back`: given back before (kind double_give_back), or at
    // no block's start (not_the_start); `or_`, where not null, the block
    // that line gave back after it, which the report may be of instead.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
    // `gone_before`: the line that gave it back before, where the rows do
    // not tell (a block no row holds); 0 to look it up.
    // `later`: the run had lines still to write, which it may have lost
    // unflushed as it aborted: the report may be of a give-back among them.
    void reported(FaultKind kind, const BlockName& block, std::int64_t gave_back, std::int64_t line,
                  const BlockName* or_, std::int64_t gone_before = 0, bool later = false);
    // The block, taken on line `taken`, is still held when the run ends.
    void leak(const BlockName& block, std::int64_t request, std::int64_t taken, std::int64_t line);

    // The block the row holds, and whether it went back already.
    [[nodiscard]] BlockName block_of(std::int64_t row) const
    {
        return BlockName{rows_.at(static_cast<std::size_t>(row)).kind(), row};
    }
    // Whether row `row` still holds `block`, not given back.
    [[nodiscard]] bool still_holds(std::int64_t row, const BlockName& block) const
    {
        return row >= 0 && static_cast<std::size_t>(row) < rows_.size() && block_of(row) == block && !gone(row);
    }
    [[nodiscard]] bool gone(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).gone_on > 0;
    }
    // The line that gave the row's block back; 0 while it holds it.
    [[nodiscard]] std::int64_t gone_on(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).gone_on;
    }
    // Whether the allocator's line showed the row's block go.
    [[nodiscard]] bool gone_shown(std::int64_t row) const
    {
        return rows_.at(static_cast<std::size_t>(row)).gone_shown();
    }

    // Whether faults were named since the last take_new(); inline, as the
    // reader asks for every line.
    [[nodiscard]] bool has_new() const
    {
        return fresh_;
    }
    // The faults named since the last call, put in words and added to `to`;
    // kept too, for the summary.
    void take_new(std::vector<Fault>& to);
    // How many faults were named, and each, in the order named, in words.
    [[nodiscard]] std::size_t count() const
    {
        return named_.size();
    }
    [[nodiscard]] Fault fault(std::size_t index) const;
    [[nodiscard]] bool is_possible(std::size_t index) const
    {
        return named_[index].possible;
    }
    [[nodiscard]] bool is_withdrawn(std::size_t index) const
    {
        return named_[index].withdrawn;
    }
    // Of those named, how many are possible only, the lines leaving them
    // open, and how many possible ones a later line proved.
    [[nodiscard]] std::size_t possible_count() const
    {
        return possible_count_;
    }
    [[nodiscard]] std::size_t withdrawn_count() const
    {
        return withdrawn_count_;
    }
    // The line of the first fault proven of a kind the lab's mistakes make
    // (not a write past a block, nor the C library's report); 0 while none.
    [[nodiscard]] std::int64_t mistake_line() const
    {
        return mistake_line_;
    }
    // Those proven, and those the lines leave open.
    [[nodiscard]] FaultList proven() const
    {
        return {*this, false};
    }
    [[nodiscard]] FaultList possible() const
    {
        return {*this, true};
    }

private:
    // A row holds only a block named for it (Z, E or T and its own row),
    // so its kind tells which. Kept small: a big grid has one for each row.
    struct Holding {
        Holding() = default;
        // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
        Holding(char kind, How how, std::int64_t taken, std::int64_t since_line);

        [[nodiscard]] char kind() const;
        [[nodiscard]] How how() const;
        [[nodiscard]] std::int64_t taken() const; // the line that took the block
        [[nodiscard]] bool gone_shown() const;    // the allocator's line showed it go
        void show_gone();
        void held_again(); // its give-back refused: held, as if it had never gone

        // The line that took the block, above a bit that says whether the
        // allocator showed it go, two bits of its kind and two of how the
        // row holds it. A line's number never needs 59 bits: the reader
        // would take centuries to count so far.
        std::uint64_t taken_kind_how = 0;
        std::int64_t since = 0;   // the line that made the row hold it
        std::int64_t gone_on = 0; // the line that gave it back, 0 while held
    };

    // A fault as it is kept until it is told: what it is and the lines that
    // tell it, its words made only when it is told. A run full of faults
    // names one for nearly every line.
    struct Named {
        FaultKind kind = FaultKind::leak;
        How how = How::empty; // how the row held the block, for a use after give-back or a double one
        // The lines leave it open: it follows only from a give-back that no
        // allocator's line shows, or the lines fit a run without it.
        bool possible = false;
        bool reported = false; // the C library's last words prove it
        BlockName block;
        std::int64_t row = 0;
        std::int64_t line = 0; // the line that proves it
        std::int64_t taken = 0;
        std::int64_t since = 0;
        std::int64_t gone_on = 0;
        std::uint64_t number = 0; // the leak's request, how far past the start the block of rows went back, the Element
                                  // past the block, or the address no request took
        std::int64_t length = 0;  // a write past the block: the block's Elements
        bool either = false;      // reported: of `block` or of `other`, the report does not say which
        BlockName other;
        bool by_copy = false;   // a shallow copy that deep_copy made, keeping the other row's pointer
        bool withdrawn = false; // possible, until a later line proved it (and named it there) or ruled it out
        bool later = false;     // reported: the other give-back may be in lines the run lost
    };

    Holding& row_at(std::int64_t row);
    Holding* holder_of(const BlockName& block);
    void name(const Named& fault);
    void maybe_returned_again(FaultKind kind, std::int64_t row, std::int64_t line);
    [[nodiscard]] static std::string words(const Named& fault);
    [[nodiscard]] static std::string reported_words(const Named& fault);
    [[nodiscard]] static std::string past_the_block_words(const Named& fault);
    [[nodiscard]] static std::string shallow_copy_words(const Named& fault);
    [[nodiscard]] static std::string took_temporary_words(const Named& fault);
    [[nodiscard]] static std::string returned_copy_words(const Named& fault);
    [[nodiscard]] static std::string returned_if(const Named& fault);
    // A shallow copy of a pointer the row took from one that then gave its
    // block back: possible, or proven by `line`, and then no longer open on
    // the release's.
    void kept_pointer(How how, std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                      std::int64_t line, bool shown, std::int64_t released);
    [[nodiscard]] static std::vector<std::int64_t> lines_of(const Named& fault);
    [[nodiscard]] static std::string how_held(const Named& fault);

    std::deque<Holding> rows_; // grown a piece at a time, never copied whole
    // Rows whose block a copy their operator= returned by value may have
    // given back, unseen, and the line of that copy's release.
    std::unordered_map<std::int64_t, std::int64_t> maybe_returned_;
    std::deque<Named> named_; // grown without moving what it holds
    std::size_t possible_count_ = 0;
    std::size_t withdrawn_count_ = 0;
    std::int64_t mistake_line_ = 0;
    std::size_t told_ = 0; // of named_, those already taken
    bool fresh_ = false;   // some are not
};

#endif
