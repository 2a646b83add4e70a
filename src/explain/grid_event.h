// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_GRID_EVENT_H
#define GRID_EXPLAIN_GRID_EVENT_H

#include "record.h"

#include <cstdint>
#include <string_view>

// What one line of the transcript did, as the parser and the grid model
// found it: the record the views get (its facts say what the line is), and
// what the narrator needs beyond those facts to tell it in words. Each kind
// of line sets every field its sentence reads.
struct GridEvent {
    // How a row's block went as the row was destroyed.
    // gone_unseen: gone before as far as the lines show, where no
    // allocator's line showed it go.
    // none_held: it holds no block, a null pointer.
    enum class Release { given_back, kept, gone_before, gone_unseen, none_held };
    // The variant of a sentence, where a kind of line has more than one.
    enum class Note {
        none,
        // The block of rows: where its count is, and how that is known.
        count_wide,      // a 64-bit run: 8 bytes by the ABI's rule
        count_open,      // the run's width still open: 4 or 8
        count_requested, // the lab's request shows it
        // Row 1's assignment, when line 1 left the width open.
        count_by_wide_rows,
        count_by_narrow_rows,
        // The last destruction of a teardown or an undoing.
        rows_block_follows, // then the block of rows
        rows_left_behind,   // the block of rows goes back from row 0
        // The program's error line.
        nothing_written,
        failure_reported,
        // The first line of a storage failure's undoing.
        empty_row_failed,
        temporary_failed,
        // The lab's give-back of the block of rows before any line showed it.
        rows_block_undone,
        // A temporary released as the transcript stops, after an operator=
        // with no copy: the copy failed, or the row kept its block.
        copy_or_kept,
        // The by-value parameter of an operator=, a copy of the temporary
        // that a copy constructor made with no line, destroyed.
        by_value_parameter,
        // The same, where the allocator's line shows it give back the
        // temporary's block, which it shares; then the temporary's release,
        // whose block is gone already.
        by_value_shared,
        temporary_gone_before,
        // The by-value parameter of an operator= of the filled grid, a copy
        // of the row it assigns from, destroyed; and where the allocator's
        // line shows it give the row's old block back again.
        reassigned_parameter,
        reassigned_parameter_again,
        // Or another row's block, which that row still holds.
        reassigned_parameter_shares,
        // A by-value parameter whose copy writes no line: the operator=
        // takes its block, which no line shows yet; its release, with the
        // row's empty block.
        unshown_parameter,
        // The same where the allocator's lines show its copy: the request
        // before the operator= took its block; or none, as the compiler's
        // copy constructor shares the temporary's.
        unshown_parameter_copied,
        unshown_parameter_shared,
        // Its release where the operator= gave the empty block back itself.
        unshown_parameter_empty_gone,
        // Such an operator= of the filled grid, whose parameter's copy the
        // request before it took.
        unshown_reassigned,
        // Copy and swap: the by-value parameter's copy of the temporary,
        // before the operator=; and the parameter's release, with the row's
        // old block.
        parameter_copy,
        swapped_parameter,
        // The same once the grid is filled: the parameter copies a row no
        // line names; it dies with the row's old block.
        parameter_copy_again,
        swapped_parameter_again,
        swapped_parameter_none, // where the empty rows hold no block
        // A copy of no Elements that keeps a null pointer.
        copy_holds_none,
        // Its copy could not be made: the temporary released as the failure
        // passes out, before any operator=.
        parameter_copy_failed,
        // The same, where the allocator's line shows the parameter give back
        // the block the row took from it: no swap.
        parameter_kept,
        // The release of a by-value parameter that is the temporary itself,
        // with the row's empty block it was handed by a swap; and the same
        // release where the lines leave open whether the operator= swapped
        // or kept the temporary's pointer.
        elided_parameter,
        elided_open,
        elided_nothing_given,
        // A constructor naming Element 0 of a block of none: an empty row's,
        // as new[] makes the rows, or a temporary's of no Elements.
        empty_row_named,
        empty_temporary_named,
        // Reading cell (1, 1) outside the grid.
        row_outside,
        element_outside,
        // An operator= of a filled row that copies nothing: a row assigned
        // to itself.
        copies_nothing,
        // One that copies: from a row no line names, itself or another.
        reassigned,
        // The same from a temporary the driver made just before it.
        reassigned_from_temporary,
        // Reading a cell of the driver's own choice, which no line names.
        index_not_shown,
        // The same, where the next cell line was due: the driver's own loop
        // runs past the grid.
        index_in_fill,
        // A block still held as the run ends through exit, which destroys
        // no object of main's: no leak of the program's making.
        held_at_exit,
        // A row's block given back in the grid's destructor, before the
        // row's own: the row still points at it.
        given_back_before_its_row,
        // A row's empty block given back by its operator= after the copy.
        old_block_after_copy,
        // A block still held at the end because the allocator refused its
        // give-back by delete.
        held_refused,
        // An empty row, or a temporary of no Elements, that holds no block:
        // no request took one.
        holds_none,
        // The cell read back lies in a block proven given back; or in one
        // that may have gone back, unseen.
        read_given_back,
        read_open,
        // A row a driver makes alone, outside the grid: its Elements, and
        // its release; and an Element asked of it outside it.
        alone_row,
        index_alone,
        // The same release before the grid, without the allocator's lines: a
        // row of no Elements made alone, which writes no line, writes it too.
        alone_open,
        // The copy an operator= returns by value, which shares the row's
        // block, destroyed: the allocator's line shows it give that back.
        returned_copy,
    };

    LineRecord record;

    Note note = Note::none;
    Note opening = Note::none; // the first line of an undoing: what failed
    std::int64_t length = 0;   // the rows' Elements
    std::uint64_t offset = 0;  // bytes into the block or the request
    std::int64_t rows = 0;     // the grid's rows, or the empty row blocks requested
    std::int64_t number = 0;   // a request's number, the row that failed, the requests made
    std::uint64_t bytes = 0;   // a request's bytes
    BlockName block;           // the block the line names
    std::uint64_t address = 0; // an address the line names that no block holds
    std::int64_t gone_on = 0;  // the line that gave the block back
    bool swaps = false;        // an operator= that takes its parameter's block by a swap
    // An operator= with no copy whose temporary is its by-value parameter
    // itself, its copy elided, and swaps: proven by the allocator's lines;
    // open, where the lines fit one that kept the temporary's pointer too;
    // or one whose temporary gives nothing back, as the allocator's lines
    // show.
    enum class Elision : std::uint8_t { none, swap, open, nothing_given };
    Elision elision = Elision::none;
    bool given = true;       // the block went back, as far as the lab's lines show
    bool cut = false;        // the input ends before the lab's line that would show a give-back
    bool holds_block = true; // a row destroyed in an undoing, or an elided parameter, holds a block
    Release release = Release::given_back;
    bool rows_block_given = true; // the block of rows, after row 0
    std::string_view failure;     // the program's report
};

#endif
