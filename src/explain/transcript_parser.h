// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TRANSCRIPT_PARSER_H
#define GRID_EXPLAIN_TRANSCRIPT_PARSER_H

#include "allocator_lines.h"
#include "grid_model.h"
#include "line_source.h"
#include "line_teller.h"
#include "rejection.h"

#include <cstdint>
#include <string>

// The program's grammar: one function for each part of a transcript, in
// the order the parts come. Each line it accepts becomes an event, which
// the grid model checks and completes and the teller passes on; moving past
// a line lets the lab's lines after it be read. Looking at a line never
// moves past it.
class TranscriptParser {
public:
    TranscriptParser(LineSource& lines, Rejection& rejection, LineTeller& teller, AllocatorLines& lab, GridModel& grid)
        : lines_(lines), rejection_(rejection), teller_(teller), lab_(lab), grid_(grid)
    {
    }

    // The whole transcript, or the first line that cannot be right (thrown
    // as Inconsistent, or Unreadable).
    void transcript();

private:
    void read_transcript();
    bool rows_alone(); // false when an index ends the run
    void row_alone();
    void alone_released();
    void alone_after_grid();
    void releases_of_every_row();
    void empty_rows_named();
    void block_of_rows();
    bool rows(); // false when a storage failure ends the run
    [[nodiscard]] bool starts_a_row(LineKind next) const;
    void rows_made(std::int64_t i);
    [[nodiscard]] bool empty_parameter_copy_failed() const;
    bool row(std::int64_t i); // false when a storage failure ends the run
    void copied(std::int64_t i);
    void temporary(std::int64_t i);
    void assignment(std::int64_t i, bool swaps = false);
    [[nodiscard]] bool shallow_copy_follows(std::int64_t i);
    void shallow_copy(std::int64_t i);
    // Whose copy the lines make: the row's, as it is made or once more once
    // the grid is filled, or the by-value parameter's, before the operator=
    // that takes its block by a swap.
    // again_by_swap: the by-value parameter's, before an operator= of the
    // filled grid.
    enum class Copy { row, again, parameter, again_by_swap };
    void copy(std::int64_t i, Copy of = Copy::row);
    // Copy and swap: the parameter's copy, the operator=, the parameter's release.
    void swapped_row(std::int64_t i);
    // A by-value operator= whose parameter's copy writes no line, and that
    // takes the parameter's block: the operator=, two Array1 lines (the
    // parameter's, then the temporary's) and the row's line.
    [[nodiscard]] bool unshown_copy_follows(std::int64_t i);
    void unshown_row(std::int64_t i);
    [[nodiscard]] bool elided_row(std::int64_t i);
    // The temporary's release and the row's line, in either order.
    void row_ends(std::int64_t i);
    [[nodiscard]] bool by_value_parameter_follows(std::int64_t i);
    // An operator= that takes its row by reference and returns it by value:
    // the copy it returns dies first, and, with the allocator's lines, gives
    // back the row's own block, which it shares.
    [[nodiscard]] bool returned_copy_follows(std::int64_t i);
    // The by-value parameter's release, or (returned) the returned copy's.
    void parameter_released(std::int64_t i, bool returned = false);
    void past_the_block(LineKind wanted, Fact fact, std::uint64_t block, std::int64_t i);
    void temporary_released(std::int64_t i);
    void row_finished(std::int64_t i);
    // False when the driver's own index ends the run before every cell is written.
    bool cells();
    void assignments_after_fill();
    // An assignment of the filled grid by the rows' swapping operator=:
    // none (the rows' operator= is another), one read, or lines that are
    // not one.
    enum class Swapped { no, read, not_read };
    Swapped swapped_again_follows();
    bool swapped_again();      // false where the lines ahead are not one
    bool unshown_reassigned(); // the same
    bool temporary_again();    // false where the lines are not a temporary assigned to a row
    [[nodiscard]] std::string read_back_expected() const;
    bool read_back(); // false when the read ends the run
    // expected: the line the demonstration writes there; note: where the
    // driver asked for the cell.
    void index_not_shown(const std::string& expected, GridEvent::Note note);
    void check_index_is_the_grids(const std::string& expected);
    void teardown();
    [[nodiscard]] bool destroys_row_zero_first();
    // The undoing of a storage failure, as it passes out of the grid.
    void nothing_written();
    void empty_rows_undone();
    void temporary_failed(std::int64_t i);
    void parameter_copy_failed(std::int64_t i);
    void copy_failed(std::int64_t i);
    void rows_destroyed(std::int64_t failed_row, bool copy_failed);
    void after_undo();
    void end_of_input();

    // The "Array1" lines of the rows a storage failure destroys, when only
    // how many there are tells how many rows the grid had: held as they
    // come, then told in order once they are counted. They are all one
    // text, so the hold is where they start and how many there are.
    struct Held {
        std::int64_t first = 0;
        std::int64_t count = 0;
    };
    Held hold_rows_released();
    void tell_held(const Held& held, std::int64_t n);

    // The current line, which looking at never moves past.
    [[nodiscard]] LineKind kind()
    {
        return lines_.current().kind;
    }
    [[nodiscard]] const TranscriptLine& line()
    {
        return lines_.current();
    }
    // length: the row's Elements, where they are not the grid's rows'.
    void expect_element(LineKind wanted, const char* form, std::uint64_t block, std::int64_t k,
                        std::int64_t length = -1);
    // A line that cannot be right; or, where the input ends before the run
    // has returned, the run stopped there (killed, or aborted by the C
    // library): thrown as Stopped.
    [[noreturn]] void fail(const std::string& expected, const std::string& why = std::string());
    struct Stopped {};
    void stopped();
    // The run's last words, as 2>&1 gives them: the C library's report of a
    // bad give-back, or the C++ runtime's of an uncaught exception. Nothing
    // follows them.
    void last_words();
    // A what() line is the C++ runtime's only after its terminate line.
    [[nodiscard]] bool at_last_words()
    {
        return is_last_words(kind()) && kind() != LineKind::what;
    }
    // The current line told, then past it and the lab's lines after it.
    void emit();

    std::int64_t last_program_line_ = 0; // the last of the program's lines told
    // How the rows' operator= takes its row, as the first row shows it: by
    // reference, by value (its parameter a copy no line makes), or by value
    // with a copy constructor of the row's own that copies before a swap.
    // unshown: by value, where the parameter's copy writes no line and the
    // row takes its block, which only the row's cells show. elided: by
    // value, the temporary itself the parameter, swapped; or, where the
    // lines leave it open, by reference, keeping the temporary's pointer.
    // returns_copy: by reference, returning the row by value.
    enum class Assigning { unknown, by_reference, by_value, copy_and_swap, unshown, elided, returns_copy };
    Assigning assigning_ = Assigning::unknown;
    // Whether the rows may be assigned by copy and swap.
    [[nodiscard]] bool may_swap() const
    {
        return assigning_ == Assigning::unknown || assigning_ == Assigning::copy_and_swap;
    }
    bool first_row_released_ = false; // the last line was the teardown's first Array1, of many
    LineSource& lines_;
    Rejection& rejection_;
    LineTeller& teller_;
    AllocatorLines& lab_;
    GridModel& grid_;
};

#endif
