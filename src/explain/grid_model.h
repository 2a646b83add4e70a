// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_GRID_MODEL_H
#define GRID_EXPLAIN_GRID_MODEL_H

#include "allocator_lines.h"
#include "grid_event.h"
#include "grid_geometry.h"
#include "heap_model.h"
#include "line_source.h"
#include "line_teller.h"
#include "ownership.h"
#include "record.h"
#include "rejection.h"
#include "temporaries.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The grid as its lines show it: the model of the heap and who owns which
// block, and the grid's geometry (where the block of rows is, how far apart
// its rows lie, the count in front of row 0, how far the block reaches). The
// parser tells it each thing a line does; it checks that a real run could
// have done it, puts the blocks taken and given back on the line's event,
// and at the end makes the summary.
class GridModel {
public:
    GridModel(LineSource& lines, Rejection& rejection, LineTeller& teller, AllocatorLines& lab)
        : lines_(lines), rejection_(rejection), teller_(teller), lab_(lab)
    {
    }

    // What the lines do, in the order they come.
    void rows_block(std::uint64_t address, GridEvent& event);
    void temporary(std::int64_t i, std::uint64_t address, std::int64_t length);
    // Row 1's assignment at `address` shows the row size, when it lies past row 0.
    void size_rows(std::uint64_t address)
    {
        if (address > rows_block_) {
            row_size_ = address - rows_block_;
        }
    }
    [[nodiscard]] bool row_size_known() const
    {
        return row_size_ > 0;
    }
    // Whether row i's assignment may stand at `address`.
    [[nodiscard]] bool is_row_at(std::int64_t i, std::uint64_t address) const
    {
        return address == row_address(i) && (i != 1 || row_size_known());
    }
    // Whether `address` is that of one of rows 0 to i - 1. Before row 1 shows
    // the row size, only row 0's is known: no later row lies there.
    [[nodiscard]] bool is_made_row(std::int64_t i, std::uint64_t address) const
    {
        if (address < rows_block_ || (row_size_ > 0 && address >= row_address(i))) {
            return false;
        }
        return row_size_ > 0 ? (address - rows_block_) % row_size_ == 0 : address == rows_block_;
    }
    // swaps: the row takes its by-value parameter's copy, and gives its
    // empty block to the parameter, which gives it back as it dies.
    void assignment(std::int64_t i, GridEvent& event, bool swaps = false);
    void copy(std::int64_t i, std::uint64_t address);
    // Copy and swap: the by-value parameter's copy constructor copies the
    // temporary into row i's block to be, at `address`, before the operator=.
    void parameter_copy(std::int64_t i, std::uint64_t address);
    void swapped_parameter_released(std::int64_t i, GridEvent& event);
    // An operator= that copies nothing, then one Array1 and the row's line:
    // a by-reference operator= that keeps the temporary's pointer, or a
    // by-value one whose parameter is the temporary itself, its copy
    // elided, that swaps, or keeps the pointer. Whether the current line is
    // such an operator= of row i: `open` without the allocator's lines;
    // `swap` where they show the row's empty block go after the Array1, as
    // the parameter dies; `nothing_given` where they show nothing given
    // back there (the temporary held no block any more, or its destructor
    // gives none back); `no` otherwise.
    enum class Elided : std::uint8_t { no, swap, open, nothing_given };
    [[nodiscard]] Elided parameter_elided(std::int64_t i);
    // Its operator= and its release: told as the swap, the shallow copy
    // left open where the lines are.
    void elided_assignment(std::int64_t i, GridEvent& event, Elided how);
    void elided_parameter_released(std::int64_t i, GridEvent& event);
    // A by-value operator= whose parameter's copy writes no line (the
    // compiler's copy constructor, or one of the row's own that writes
    // none): the row takes the parameter's block, which only the row's first
    // cell line shows; the parameter dies with the row's empty block.
    // Whether the current line is such an operator= of row i: the
    // parameter's Array1, the temporary's and the row's line follow, with
    // only the allocator's lines between them.
    [[nodiscard]] bool parameter_copy_unshown(std::int64_t i);
    void unshown_assignment(std::int64_t i, GridEvent& event);
    void unshown_parameter_released(std::int64_t i, GridEvent& event);
    [[nodiscard]] bool block_unshown(std::int64_t i) const
    {
        return unshown_blocks_ && static_cast<std::size_t>(i) < copies_.size() &&
               copies_[static_cast<std::size_t>(i)] == 0;
    }
    // Once the grid is filled, with the allocator's lines: the row of the
    // filled grid whose operator= the current line is, with its parameter's
    // copy requested before it and its release next; -1 for none.
    [[nodiscard]] std::int64_t unshown_reassigned_row(std::size_t k);
    // Row i's operator= of the filled grid takes the parameter's copy the
    // request before it took, and hands it its old block.
    void unshown_reassignment(std::int64_t i, GridEvent& event);
    // Row i's first cell line, at `cell`, shows the block it took.
    void unshown_block_at(std::int64_t i, std::uint64_t cell);
    // Once the run is read, the first row whose block is still to be shown
    // by its cells, rejected.
    void check_all_shown() const;
    // Copy and swap once the grid is filled: the parameter copies a row no
    // line names into a new block at `address` while row i keeps its own;
    // the operator= swaps the two; the parameter dies with the row's old one.
    void parameter_copy_again(std::int64_t i, std::uint64_t address);
    void swapped_again(std::int64_t i, GridEvent& event);
    void swapped_again_released(std::int64_t i, GridEvent& event);
    // The row whose operator= follows a by-value parameter's copy that
    // starts `k` lines ahead (0: the current line), its Element lines and
    // then the operator='s line; -1 where the lines ahead are not those.
    [[nodiscard]] std::int64_t row_assigned_after_copy(std::size_t k);
    // Whether the rows showed their by-value parameter's copy before their
    // operator=, as a copy and swap writes it.
    [[nodiscard]] bool copies_before_assignment() const
    {
        return copies_before_assignment_;
    }
    // Whether row i holds a block of its own it has not given back.
    [[nodiscard]] bool holds_own_block(std::int64_t i) const
    {
        return static_cast<std::size_t>(i) < copies_.size() && !ownership_.gone(i);
    }
    // Row i of the filled grid assigned again, from a row no line names:
    // it gives its block back, then copies into a new one at `address`.
    void reassignment(std::int64_t i, GridEvent& event);
    // Once the grid is filled, a driver's own `grid[i] = Array1D(n)`: a
    // temporary of the rows' length, then row i's operator=, which copies
    // it. Whether line `start` (0: the current one) is its Element 0, with
    // its Elements and that operator= and copy after it, and only the
    // allocator's lines between them: row i; -1 for none.
    [[nodiscard]] std::int64_t temporary_assigned_ahead(std::size_t start);
    // Its block taken, T<i> again; the operator= told as an assignment
    // from it; the row's copy of it, whose values no line shows; and the
    // temporary's release.
    void temporary_again(std::int64_t i, std::uint64_t address);
    void assigned_from_temporary(std::int64_t i);
    void temporary_again_released(std::int64_t i, GridEvent& event);
    void copy_again(std::int64_t i, std::uint64_t address);
    // Whether row i's copy, of no Elements, keeps a null pointer.
    [[nodiscard]] bool copy_holds_none(std::int64_t i) const
    {
        return null_copies_.count(i) != 0;
    }
    // Then, with a by-value operator=, its parameter is destroyed: a copy of
    // the row it was assigned from, which no line made.
    void reassigned_parameter_released(std::int64_t i, GridEvent& event);
    // Whether a value read back may be other than the cells' lines wrote:
    // a by-value parameter may have given a row's block back, unseen.
    [[nodiscard]] bool value_open() const
    {
        return value_open_;
    }
    // Whether row i of the filled grid may be assigned again: it holds its
    // block, or points at one the allocator's lines showed given back. Not
    // where the rows' deep_copy was seen to keep the other row's pointer:
    // the row would hold the block of a row no line names.
    [[nodiscard]] bool reassignable(std::int64_t i)
    {
        if (copies_keep_) {
            return false;
        }
        if (holds_own_block(i)) {
            return true;
        }
        return lab_.shown() && static_cast<std::size_t>(i) < copies_.size() && ownership_.gone(i);
    }
    // Row i's Elements were copied from a row no line names: what they hold
    // no line shows.
    [[nodiscard]] bool copied_again(std::int64_t i) const
    {
        return copied_again_.count(i) != 0;
    }
    // The row of the filled grid being assigned again, whose new block the
    // next request takes; -1 for none.
    [[nodiscard]] std::int64_t reassigned_row() const
    {
        return reassigned_row_;
    }
    void shallow_copy(std::int64_t i);
    // The copy row i's operator= returned by value destroyed: it shares the
    // row's block, and gives it back.
    void returned_copy_released(std::int64_t i, GridEvent& event);
    void temporary_released(std::int64_t i, GridEvent& event);
    // Row i's operator= took its row by value: its parameter, which no line
    // made, is destroyed first; what it held the lines do not show.
    void parameter_released(std::int64_t i, GridEvent& event);
    // Row i's temporary released straight after its operator=, as the
    // transcript stops: its copy failed, or the row kept the temporary's block.
    void copy_or_kept(std::int64_t i, GridEvent& event);
    void row_finished(std::int64_t i);
    // Row i's cells, as the driver writes them one after another: what
    // each line needs is found once for the row.
    struct CellRow {
        std::int64_t row = 0;
        std::uint64_t address = 0; // the row's
        std::uint64_t block = 0;   // the block its cells are in
        BlockName name;
        bool gone = false; // the block went back already, or may have
    };
    [[nodiscard]] CellRow cell_row(std::int64_t i) const
    {
        return CellRow{i, row_address(i), copies_[static_cast<std::size_t>(i)], ownership_.block_of(i),
                       ownership_.gone(i) || ownership_.maybe_returned(i)};
    }
    // Whether row i's cells, the first at `cell`, lie in its temporary's
    // block and not in its copy: then the row is taken to hold it from its
    // deep_copy on, which kept the other row's pointer. Only a learner's
    // containers do this, never the lab's.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the address its line shows
    bool kept_temporary(std::int64_t i, std::uint64_t cell);
    // The cell read back, in row r: whether its block was given back before.
    void read_back(std::int64_t r, GridEvent& event) const
    {
        event.note = value_open_ ? GridEvent::Note::read_open : GridEvent::Note::none;
        if (ownership_.gone(r) && ownership_.gone_shown(r)) {
            event.note = GridEvent::Note::read_given_back;
            event.block = ownership_.block_of(r);
            event.gone_on = ownership_.gone_on(r);
        }
    }
    void cell_written(const CellRow& row, std::int64_t j, GridEvent& event)
    {
        LineRecord& record = event.record;
        record.has_cell = true;
        record.cell_row = row.row;
        record.cell_column = j;
        record.cell_value = 1;
        event.block = row.name;
        event.offset = element_offset(j);
        if (teller_.wants_facts()) {
            record.facts.row_address_known = true;
            record.facts.row_address = row.address;
        }
        if (row.gone) {
            ownership_.written(row.row, lines_.number());
        }
        ++cells_written_;
    }
    // The teardown: row r released, the last first; only_row_zero when
    // the block of rows goes back from row 0 with delete, not delete[].
    void row_released(std::int64_t r, bool only_row_zero, GridEvent& event);
    // Line `line` names Element k of the row's temporary (or, copied, of
    // its copy) past the block's end.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the Element, as a cell names them
    void past_the_block(std::int64_t i, std::int64_t k, bool copied)
    {
        const BlockName block{copied ? 'E' : 'T', i};
        ownership_.past_the_block(block, k, length_, copied ? copy_line_ : temporary_line_, lines_.number(), copied);
    }
    // The line names Element 0, at `address`, of a block of no Elements: row
    // r's empty block, as new[] makes the row, or (temporary) row r's
    // temporary's; the block is taken here, where the line shows it.
    void empty_named(std::int64_t r, bool temporary, std::uint64_t address, GridEvent& event);
    // How many empty rows such lines named.
    [[nodiscard]] std::int64_t empty_rows_named() const
    {
        return static_cast<std::int64_t>(empty_named_.size());
    }
    // The transcript stops after the teardown's first Array1, the last
    // row's by delete[]'s order, which may have been row 0's, destroyed
    // alone by delete.
    void maybe_only_row_zero(std::int64_t last_row)
    {
        ownership_.maybe_not_the_start(last_row, rows_line_, lines_.number());
    }
    // A storage failure's undoing: row r destroyed as it passes out.
    void empty_rows_taken(std::int64_t made);
    void empty_row_destroyed(std::int64_t r, GridEvent& event);
    void row_destroyed(std::int64_t r, GridEvent& event);
    void rows_block_after(std::int64_t r, GridEvent& event);
    // A row's temporary or its copy could not be made; with the lab's
    // lines, the request that failed must be of its size.
    void temporary_failed(std::int64_t i);
    // Copy and swap: the by-value parameter's copy of row i's temporary
    // could not be made; no operator= ran, and the row keeps its empty block.
    void parameter_copy_failed(std::int64_t i, GridEvent& event);
    void copy_failed(std::int64_t i, GridEvent& event);

    // What the lab's lines report of the blocks.
    void check_clear_of(const BlockEvent& storage, const char* expected); // a request's storage
    void rows_block_undone(const BlockEvent& block); // taken and given back before any line showed it
    void kept_by_allocator(const BlockEvent& block); // given back from inside it
    void given_back_from_row_zero(std::uint64_t offset, std::int64_t taken);
    // Given back by delete where new[] took it: the allocator refused it.
    void given_back_by_delete(const BlockEvent& block);
    // Storage at `address`, clear of every block held, which no request
    // took, given back: the allocator refuses it.
    void not_requested(std::uint64_t address);
    void leaked(const BlockName& block, std::int64_t request, std::int64_t taken);
    [[nodiscard]] std::vector<HeapModel::Placed> placed() const
    {
        return heap_.placed();
    }
    [[nodiscard]] std::uint64_t heap_changes() const
    {
        return heap_.changes();
    }

    // A row a driver makes alone, before its grid, whose Element 0's line
    // names `address`: its own block A<k> of `length` Elements, taken.
    void alone_row(std::uint64_t address, std::int64_t length, GridEvent& event);
    // The latest row made alone: its block and its Elements.
    [[nodiscard]] std::uint64_t alone_block() const
    {
        return alone_.back().block;
    }
    [[nodiscard]] std::int64_t alone_rows() const
    {
        return static_cast<std::int64_t>(alone_.size());
    }
    // How many rows made alone are not yet released.
    [[nodiscard]] std::int64_t alone_alive() const
    {
        return static_cast<std::int64_t>(alive_alone_.size());
    }
    // A line about the row made alone `name`, such as its Elements'.
    static void names_alone(GridEvent& event, const BlockName& name);
    // The latest row made alone's constructor names its Element k, past its
    // end, as a loop that runs once too often does.
    void alone_past_the_block(std::int64_t k)
    {
        const Alone& row = alone_.back();
        ownership_.past_the_block(BlockName{'A', alone_rows() - 1}, k, row.length, row.line, lines_.number(), false);
    }
    // Whether row made alone k is alive, and so still holds its block.
    [[nodiscard]] bool alone_holds(std::int64_t k) const
    {
        return std::find(alive_alone_.begin(), alive_alone_.end(), k) != alive_alone_.end();
    }
    // A row made alone released: the latest made of those alive, as
    // automatic objects die in the reverse order of their construction.
    void alone_released(GridEvent& event);
    // Where the run first departs from the demonstration's order, and
    // what the demonstration writes there.
    void departs(std::int64_t line, const std::string& expected)
    {
        if (summary_.departure.line == 0) {
            summary_.departure = Departure{line, expected};
        }
    }
    // The run's last words: the C library's report, after the block the
    // last line gave back; the C++ runtime's, of an uncaught exception.
    // `after`: the program's line the report follows; a report after a line
    // that gave nothing back names no block. `or_rows_block`: the bad
    // give-back may instead be the block of rows', by delete for delete[].
    // kind: a double give-back or one at no block's start.
    void reported_bad_give_back(FaultKind kind, std::string_view report, std::int64_t after, bool or_rows_block);
    void reported_uncaught(std::string_view exception);
    // How the run ends.
    void ends(Ending ending, EndingDetail detail = EndingDetail::normal);
    void fails_at(std::int64_t row, EndingDetail detail);
    void run_returns()
    {
        run_over_ = true;
    }
    // The grid's destructor returned without destroying a row, as the
    // allocator's last words show: every row is left behind with its block.
    void rows_never_destroyed();
    void requests_unshown(std::int64_t count)
    {
        summary_.requests_unshown = count;
    }
    void rows_counted(std::int64_t rows);
    // The empty rows hold no block, as the allocator's lines show.
    [[nodiscard]] bool rows_hold_none() const
    {
        return rows_hold_none_;
    }
    // The line being told, when it is not the current one (a row an
    // undoing destroyed, told once the rows are counted); 0 for the current.
    void tell_as(std::int64_t line)
    {
        line_told_ = line;
    }

    // Where lines must be.
    [[nodiscard]] std::uint64_t row_address(std::int64_t i) const
    {
        return rows_block_ + row_size_ * static_cast<std::uint64_t>(i);
    }
    // The row of the grid at `address`; -1 for none.
    [[nodiscard]] std::int64_t row_index_at(std::uint64_t address) const
    {
        if (rows_ <= 0 || address < rows_block_) {
            return -1;
        }
        const std::uint64_t offset = address - rows_block_;
        const std::uint64_t i = row_size_ == 0 ? 0 : offset / row_size_;
        const auto row = static_cast<std::int64_t>(i);
        return i < static_cast<std::uint64_t>(rows_) && is_row_at(row, address) ? row : -1;
    }
    [[nodiscard]] static std::uint64_t element_address(std::uint64_t block, std::int64_t k)
    {
        return block + element_offset(k);
    }
    [[nodiscard]] static std::uint64_t element_offset(std::int64_t k)
    {
        return geometry::element_size * static_cast<std::uint64_t>(k);
    }
    [[nodiscard]] std::uint64_t temporary_block() const
    {
        return temporary_;
    }
    // The lab's give-back at `address`, in the grid's destructor before any
    // row's: false unless it is the start of a block a row still holds, which
    // the row then points at given back; `block` names it.
    bool given_back_before_its_row(std::uint64_t address, BlockName& block);
    // The same, of a block the row shared and the allocator had back before:
    // a second give-back.
    bool given_back_again_before_its_row(std::uint64_t address, BlockName& block);
    // The allocator's give-back, after its copy, of the block the row just
    // copied held before (its empty block, or, for a row of the filled grid
    // assigned again, its old copy): an operator= that copies first and
    // gives the old block back after. True, with its name, when address is
    // that block's.
    bool old_block_given_back_after_copy(std::uint64_t address, BlockName& block);
    [[nodiscard]] std::uint64_t row_block_address(std::int64_t i) const
    {
        return copies_[static_cast<std::size_t>(i)];
    }

    // What the lines have shown so far.
    [[nodiscard]] std::int64_t length() const
    {
        return length_;
    }
    void set_length(std::int64_t length)
    {
        length_ = length;
    }
    [[nodiscard]] std::int64_t rows() const
    {
        return rows_;
    }
    [[nodiscard]] std::int64_t rows_line() const
    {
        return rows_line_;
    }
    [[nodiscard]] std::uint64_t rows_block() const
    {
        return rows_block_;
    }
    [[nodiscard]] std::int64_t rows_finished() const
    {
        return rows_finished_;
    }
    [[nodiscard]] bool run_over() const
    {
        return run_over_;
    }
    [[nodiscard]] const Summary& ending() const
    {
        return summary_;
    }
    // The bytes of a row's block.
    [[nodiscard]] std::uint64_t row_bytes() const
    {
        return bytes_of(std::max<std::int64_t>(length_, 0));
    }
    [[nodiscard]] static std::uint64_t bytes_of(std::int64_t length)
    {
        return geometry::element_size * static_cast<std::uint64_t>(length);
    }
    // Without the lab's requests, how many the grid's shape shows there were; -1 when it cannot tell.
    [[nodiscard]] std::int64_t requests_made() const;
    // The highest address shown, by the program or the lab.
    void note_address(std::uint64_t address)
    {
        widest_ = std::max(widest_, address);
    }
    // Who owns which block, for the faults it names; the reader's teller takes them from it.
    Ownership& ownership()
    {
        return ownership_;
    }

    [[nodiscard]] Summary summary();

private:
    void rows_sized();
    void check_row_alignment(bool wide, const Expected& expected);
    void empty_temporary(std::int64_t i);
    [[nodiscard]] std::int64_t row_at(std::uint64_t address);
    void take_copy(std::int64_t i, const Expected& expected);
    void check_rows_request(std::int64_t rows, const std::string& expected);
    [[nodiscard]] GridEvent::Release give_back_row_block(std::int64_t r);
    [[nodiscard]] BlockEvent row_sized(const BlockName& name, std::uint64_t address) const;
    [[nodiscard]] BlockEvent row_block(std::int64_t r) const;
    void take(BlockEvent block, const Expected& expected);
    bool give_back(BlockEvent block, bool shown = false); // shown: the lab's line giving it back is the current one
    bool give_back_rows_block();
    bool give_back_temporary(std::int64_t i);
    [[nodiscard]] BlockEvent empty_row_block(std::int64_t i) const;
    void take_empty_row_block(std::int64_t i);
    bool give_back_empty_row_block(std::int64_t i);
    [[nodiscard]] CountFact count_fact() const;
    // The line that took a block: its request's, or the current one.
    [[nodiscard]] std::int64_t taken_line(const BlockEvent& block)
    {
        return block.taken_on != 0 ? block.taken_on : lines_.number();
    }
    [[nodiscard]] std::int64_t line_told()
    {
        return line_told_ > 0 ? line_told_ : lines_.number();
    }

    LineSource& lines_;
    Rejection& rejection_;
    LineTeller& teller_;
    AllocatorLines& lab_;
    HeapModel heap_;
    Ownership ownership_;
    Summary summary_;

    std::int64_t rows_line_ = 0;       // the line of the block of rows
    std::uint64_t rows_block_ = 0;     // G0, the block of rows as the transcript shows it
    std::uint64_t row_size_ = 0;       // G1 - G0, once row 1 shows it
    std::int64_t length_ = -1;         // the rows' length, once row 0 shows it
    std::int64_t rows_ = -1;           // the row count, once known
    std::uint64_t temporary_ = 0;      // the current temporary's block
    std::deque<std::uint64_t> copies_; // where each row's own block is (the temporary's, after a shallow copy)
    Temporaries temporaries_;
    std::int64_t cells_written_ = 0;
    std::int64_t line_told_ = 0;      // the line being told, when it is not the current one
    std::int64_t temporary_line_ = 0; // the line that took the current temporary
    std::int64_t copy_line_ = 0;      // the line that took the current row's copy
    // The block the last line gave back, or would have, had it been held;
    // a line that gives back two (row 0's block, then the block of rows)
    // leaves open which of them the C library found given back before,
    // unless the first was known to be.
    struct Released {
        BlockName block;
        std::int64_t line = 0; // 0: none yet
        bool before = false;   // known to be given back before
        bool either = false;   // or `earlier`, given back first on the same line
        BlockName earlier;
        std::int64_t gone_on = 0; // known to be given back before, on this line, where no row tells
    };
    Released last_released_;
    std::int64_t assignment_line_ = 0; // the current row's operator=
    std::int64_t parameter_line_ = 0;  // the line that destroyed its by-value parameter; 0: none
    bool parameter_gave_back_ = false; // and the allocator's line showed it give the temporary's block back
    // Where lines before the block of rows showed each empty row's block,
    // and whether the current temporary of no Elements showed its own.
    std::vector<std::uint64_t> empty_named_;
    bool temporary_named_ = false;
    bool temporary_taken_ = false;          // the row's temporary of no Elements is taken already
    bool failed_before_assignment_ = false; // the failed row's copy failed before its operator=
    // With the allocator's lines, no request took the empty rows' blocks:
    // the rows hold none (a null pointer), nor does a temporary of no
    // Elements for which no request comes.
    bool rows_hold_none_ = false;
    bool temporary_holds_none_ = false;
    std::unordered_set<std::int64_t> null_copies_;    // the rows whose copy keeps a null pointer
    std::unordered_set<std::int64_t> copied_again_;   // rows whose Elements came from a row no line names
    std::unordered_set<std::int64_t> from_temporary_; // of those, rows whose Elements came from a temporary
    std::int64_t reassigned_row_ = -1;
    // The block a row assigned again still held after its operator=, which
    // may go back once the copy is made.
    BlockEvent replaced_;
    std::int64_t replaced_taken_ = 0; // the line that took the replaced block
    std::int64_t replaced_since_ = 0; // the line the row came to hold the replaced block
    bool replaced_held_ = false;
    bool value_open_ = false;  // see value_open()
    bool copies_keep_ = false; // a row's cells showed its deep_copy kept the other row's pointer
    // The rows made alone, in the order they were made.
    struct Alone {
        std::uint64_t block = 0;
        std::int64_t length = 0;
        std::int64_t line = 0; // that took its block
    };
    std::vector<Alone> alone_;
    // Those alive, the latest made last: they die in the reverse order.
    std::vector<std::int64_t> alive_alone_;
    [[nodiscard]] BlockEvent alone_block_event(std::int64_t k) const;
    // The lab's lines showed a temporary's destructor give its block back,
    // or a by-value parameter give back the block it shares.
    bool destructor_gives_back_ = false;
    bool parameters_share_ = false;
    bool copies_before_assignment_ = false; // see copies_before_assignment()
    // Where such a by-value operator= lets its empty block go, as the first
    // row showed it with the allocator's lines: at the operator=, or with
    // the parameter; every row's the same.
    enum class EmptyGoes : std::uint8_t { unknown, at_assignment, with_parameter };
    EmptyGoes empty_goes_ = EmptyGoes::unknown;
    bool unshown_blocks_ = false;       // the rows took blocks no line shows: see unshown_assignment()
    Elided elided_ = Elided::no;        // the rows' operator= as parameter_elided() found it
    std::int64_t replaced_gone_on_ = 0; // the line that gave the replaced block back
    // Without the allocator's lines, the rows that took their parameter's
    // copy by a swap, by where that block lies: the lines of its copy, of
    // the operator= and of the parameter's release.
    struct Swap {
        std::int64_t row = 0;
        std::int64_t taken = 0;
        std::int64_t assigned = 0;
        std::int64_t released = 0;
        // The block the row handed to the parameter: its empty one, or, once
        // the grid is filled, a block of a row's size at `handed_at`.
        BlockName handed;
        std::uint64_t handed_at = 0;
        // The parameter was the temporary itself: the row took the
        // temporary's block, and its empty one went back either way.
        bool elided = false;
        // The line that said the shallow copy possible, where not the
        // parameter's release: the row's first cell line.
        std::int64_t said = 0;
    };
    std::uint64_t swap_copy_ = 0; // where the parameter's copy of a filled grid's row lies
    // Without the allocator's lines, the blocks rows of the filled grid
    // handed their parameters by a swap, by where they lie: a block taken
    // there later proves the swap, and so no shallow copy.
    struct Handed {
        std::int64_t released = 0; // the parameter's release
        BlockName taken;           // the block the row took from it
        std::uint64_t address = 0; // where that lies
    };
    std::unordered_map<std::uint64_t, Handed> handed_at_;
    std::unordered_map<std::uint64_t, Swap> swapped_at_;
    void holds_swapped(std::int64_t i);
    [[nodiscard]] Elided elided_as_shown(bool empty_goes, bool nothing_given, bool stopped) const;
    void check_shown(std::int64_t r) const;
    // The allocator's line after a by-value parameter's release shows it
    // give back `taken`, the block row i took from it at its operator=
    // (taken on line `taken_on`): no swap.
    void parameter_kept(std::int64_t i, const BlockEvent& taken, std::int64_t taken_on, GridEvent& event);
    void kept_block_taken_again(std::uint64_t address);
    std::int64_t take_row_block(const BlockName& name, std::uint64_t address, const Expected& expected);
    void take_empty_temporary(std::int64_t i);
    void give_back_replaced();
    std::int64_t rows_finished_ = 0;
    std::unordered_map<std::uint64_t, std::int64_t> row_at_address_; // made on the first use
    std::unordered_set<std::int64_t> given_back_before_row_;         // rows whose block the grid gave back
    bool run_over_ = false;    // the run has returned: only the lab's last words may follow
    std::uint64_t widest_ = 0; // the highest address shown
    // Without the allocator's lines the block of rows shows its end only as
    // its rows show themselves; no block taken while it was held may ever
    // turn out to lie inside it. The lowest such block taken past its end:
    struct Past {
        std::uint64_t start = UINT64_MAX;
        BlockName name;
        std::int64_t line = 0;
    };
    Past lowest_past_rows_;
    // The block taken in front of the block of rows that reaches highest,
    // should the count there turn out wider than first counted.
    struct Before {
        std::uint64_t end = 0;
        BlockName name;
        std::int64_t line = 0;
    };
    Before highest_before_rows_;
    std::uint64_t rows_last_ = 0;  // the last byte the block of rows is shown to reach
    std::uint64_t rows_start_ = 0; // where its storage starts, by the ABI's rule or its request
};

#endif
