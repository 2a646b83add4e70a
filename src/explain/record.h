// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_RECORD_H
#define GRID_EXPLAIN_RECORD_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the reader tells the views: for each line of the transcript, what it
// means and which blocks of storage it takes and gives back; at the end,
// either a summary of the run or the first line that cannot be right.

// A block of storage by its name: G the block of rows, Z<i> the empty block
// row i starts with, T<i> row i's temporary, E<i> row i's own copy.
struct BlockName {
    char kind = 'G';
    std::int64_t row = 0; // not used for G

    friend bool operator==(const BlockName& a, const BlockName& b)
    {
        return a.kind == b.kind && (a.kind == 'G' || a.row == b.row);
    }
};

// Writes "G", "Z3", "E12", ... to out.
void append_name(std::string& out, const BlockName& name);

// A block as one line shows it. What the transcript does not show is unknown.
struct BlockEvent {
    BlockName name;
    bool address_known = false;
    std::uint64_t address = 0; // where the transcript shows the block
    bool bytes_known = false;
    std::uint64_t bytes = 0;
    // The line the block was really taken on, when the transcript proves it
    // only later (an empty row block); 0 when it is this line.
    std::int64_t taken_on = 0;
    // The allocator's view, when the lab's lines are in the input: the
    // request that took the block, where its storage really starts (for the
    // block of rows, before row 0) and how many bytes were asked for.
    bool requested = false;
    std::int64_t request = 0;
    std::uint64_t starts = 0;
    std::uint64_t bytes_requested = 0;
    // Without them, the bytes the block holds in front of its address: the
    // row count new[] keeps before row 0, by the C++ ABI's rule.
    std::uint64_t lead = 0;

    // Where the storage starts, as far as the input shows it.
    [[nodiscard]] std::uint64_t storage_start() const
    {
        return requested ? starts : address - lead;
    }
};

// What a line is, as its record names it.
enum class Fact {
    rows_block,         // arr2 new
    temporary_element,  // [1] arr1 new
    assignment,         // operator=
    copy_block,         // [deep_copy] arr1 new
    copied_element,     // [deep_copy], an Element
    temporary_released, // Array1, a temporary destroyed
    row_finished,       // &arr2[i] Array1D()
    cell_written,       // main
    value_read,         // the value
    grid_released,      // Array2
    row_released,       // Array1, a row destroyed
    index_out_of_range, // Out of index range
    program_error,      // grid_demo: the grid could not be built
    // The lab's lines.
    request,
    failed_request,
    give_back,
    no_failure,
    // Those of a mistaken run.
    given_back_before,
    not_a_start,
    not_requested,
    delete_for_array,
    still_held,
    // The run's last words on standard error, read with 2>&1.
    c_library_report,   // free(): double free detected in tcache 2, ...
    uncaught_exception, // terminate called after throwing an instance of '...'
    exception_what,     //   what():  ...
};

// An ownership fault a line proves: a mistake in the row or the grid that
// the run survived, and that the transcript or the lab's lines show.
enum class FaultKind {
    shallow_copy,        // operator= followed by no copy: the row shares the other row's block
    use_after_give_back, // a cell written into a block already given back
    double_give_back,    // a block given back a second time
    leak,                // a block still held at the end
    not_the_start,       // storage given back from a place that is not its start
    never_destroyed,     // a row whose destructor never runs
    write_past_block,    // an Element line whose index is not below its row's length
    delete_for_array,    // storage new[] took, given back by delete
    not_requested,       // an address no request took, given back by delete[]
};

struct Fault {
    FaultKind kind = FaultKind::leak;
    BlockName block;
    // The line that proves it, then those that took the block, made the row
    // hold it or gave it back.
    std::vector<std::int64_t> lines;
    std::string text; // what went wrong, in words
    // The lines leave it open: it happened if a block went back where only
    // a destructor's line, not the allocator, says so. Told, never counted.
    bool possible = false;
    // It is about `block` or `other`: the lines do not say which.
    bool either = false;
    BlockName other;
    // not_requested, which is about no block: the address given back.
    std::uint64_t address = 0;
};

class Ownership;

// The faults of a run, proven or possible, each kept once by the model that
// named it and put in words only as it is told: a run full of faults names
// one for nearly every line, and a copy of each in words would cost the
// reader far more than the run.
class FaultList {
public:
    FaultList() = default; // none
    FaultList(const Ownership& named, bool possible) : named_(&named), possible_(possible) {}

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const
    {
        return size() == 0;
    }
    // Each, in words, in the order of the lines that prove them.
    void each(const std::function<void(const Fault&)>& tell) const;

private:
    const Ownership* named_ = nullptr;
    bool possible_ = false;
};

// The object an Array1 line destroys, and the step of a storage failure's
// undoing a line is.
// parameter: an operator='s by-value parameter, a copy of the temporary.
// returned: the copy an operator= that returns its row by value returns,
// which no line made.
enum class Role { none, temporary, row, parameter, returned };

// The facts a line proves, beyond what its explanation says in words; what
// does not apply is none, -1 or not known.
struct LineFacts {
    Fact kind = Fact::rows_block;
    std::int64_t row = -1;
    std::int64_t element = -1;
    Role role = Role::none;
    Role undo = Role::none;
    bool row_address_known = false;
    std::uint64_t row_address = 0;
    std::int64_t request = -1;
    bool bytes_known = false;
    std::uint64_t bytes = 0;
    bool block_known = false;
    BlockName block;
    std::string_view failure; // the program's report of a storage failure
};

// The facts only a line or two of a run prove, apart from the others: they
// are set where those lines are made, and cleared only after a line had them.
struct RareFacts {
    // The cell the driver reads back, and its value: the last one written there.
    bool read_known = false;
    std::int64_t read_row = 0;
    std::int64_t read_column = 0;
    std::int64_t read_value = 0;
    // The index that is out of range, and whether it is a row's or an Element's.
    // unknown: the driver asked for a cell the line does not name.
    enum class IndexOf { none, row, element, unknown };
    IndexOf index_of = IndexOf::none;
    std::int64_t index = -1;
};

// What a row holds after a line: its block, or none (a row whose copy
// failed), and its length; `since` the line it came to hold it on, when only
// a later line proves it, else 0.
struct RowHold {
    std::int64_t row = 0;
    bool has_block = false;
    BlockName block;
    std::int64_t length = 0;
    std::int64_t since = 0;
};

struct LineRecord {
    std::int64_t number = 0;
    std::string_view text;        // the line as read
    std::string_view explanation; // what happened
    std::vector<BlockEvent> taken;
    std::vector<BlockEvent> given_back;
    bool has_cell = false; // a cell the driver writes
    std::int64_t cell_row = 0;
    std::int64_t cell_column = 0;
    std::int64_t cell_value = 0;
    LineFacts facts;
    bool has_rare = false; // rare holds a fact
    RareFacts rare;
    std::vector<Fault> faults; // those this line proves
    // What each row the line changes holds after it; filled only for a
    // view that wants the facts.
    std::vector<RowHold> holds;
};

// stopped: the transcript ends before the run returned.
enum class Ending { normal, invalid_index, storage_failure, stopped };

// What ended a run that stopped: the transcript's end alone, or the last
// words of the C library or of the C++ runtime.
enum class StoppedBy { end_of_input, c_library, uncaught_exception };

// How a run ended, in the terms the text summary tells it.
enum class EndingDetail {
    normal,
    bad_row_index,     // row 1 outside the grid
    bad_element_index, // Element 1 outside row 1
    index_not_shown,   // a cell the driver chose, which no line names
    index_alone,       // an Element outside a row made alone, which no line names
    nothing_written,   // the first storage request failed
    empty_rows,        // a row's empty block could not be made
    temporary_failed,  // a row's temporary could not be made
    copy_failed,       // a row's copy could not be made
    stopped,           // the transcript ends before the run returned
};

// The memory map shows so many rows at each end of a larger grid: a summary
// keeps only those, as a big grid has a row for every two lines.
constexpr std::int64_t memory_rows_each_end = 4;

struct MemoryRow {
    std::uint64_t row_address = 0;
    BlockName block; // its own copy, or the temporary's block it kept
    std::uint64_t block_address = 0;
    std::int64_t cells_written = 0;
    bool copied_unseen = false;  // its Elements copied from a row no line names
    bool from_temporary = false; // or from a temporary, whose values no line shows
    bool holds_none = false;     // its copy of no Elements keeps a null pointer
};

// What is known of the bytes new[] keeps in front of row 0.
struct CountFact {
    enum class By { nothing, request, abi }; // nothing: there is no block of rows
    By by = By::nothing;
    bool bytes_known = false; // else 4 or 8, as the ABI tells
    std::uint64_t bytes = 0;
};

// Where a run first departs from the demonstration's order: it is still a
// run, told in its own order.
struct Departure {
    std::int64_t line = 0; // 0: it follows the demonstration
    std::string expected;  // what the demonstration writes there
};

struct Summary {
    std::int64_t lines = 0;
    std::int64_t rows = -1;         // -1: not shown
    std::int64_t length = -1;       // -1: not shown
    std::int64_t row_size = -1;     // -1: not shown
    std::int64_t element_size = -1; // -1: not shown
    std::int64_t blocks_taken = 0;
    std::int64_t blocks_given_back = 0;
    // Of the blocks taken: the block of rows, empty row blocks, temporaries,
    // row copies.
    std::int64_t taken_rows_block = 0;
    std::int64_t taken_empty = 0;
    std::int64_t taken_temporaries = 0;
    std::int64_t taken_copies = 0;
    std::int64_t taken_alone = 0;
    std::vector<BlockName> held_at_end;
    Ending ending = Ending::normal;
    EndingDetail detail = EndingDetail::normal;
    std::int64_t failed_row = -1; // the row being built when storage failed
    // The finished rows (every one of the `rows`) the memory map shows, in
    // order: all of them, or the first and the last memory_rows_each_end of
    // a larger grid; empty when the run ended in a storage failure.
    std::vector<MemoryRow> memory;
    CountFact count;
    // Those the lines prove, and those they leave open, each in the order of the lines that prove them.
    FaultList faults;
    FaultList possible;
    bool leaks_shown = false; // only the lab's lines show a block still held at the end
    Departure departure;
    // A run that stopped: what ended it, and the last words' own text (the
    // C library's report, or the exception's type).
    StoppedBy stopped_by = StoppedBy::end_of_input;
    std::string last_words;
    bool torn_down = false; // the last words came after the grid's teardown
    // Requests the lab's lines show whose blocks no line of the program
    // showed before the transcript stopped (standard output lost with the run).
    std::int64_t requests_unshown = 0;
};

struct Problem {
    std::int64_t line = 0;
    bool has_text = false; // false at the end of the input, and for a line too long to hold
    std::string_view text; // the line as read, while the line source stays on it
    std::string message;   // "line N: ..."
};

// A way of telling the run: the reader calls line() for each line, then
// either summary() or problem() once.
class View {
public:
    View() = default;
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    View(View&&) = delete;
    View& operator=(View&&) = delete;

    // False when the view tells only the summary or the problem: the
    // reader then builds no explanation.
    [[nodiscard]] virtual bool wants_lines() const
    {
        return true;
    }
    // Whether the view tells each line's facts: else the reader need not
    // clear them between lines.
    [[nodiscard]] virtual bool wants_facts() const
    {
        return false;
    }
    virtual void line(const LineRecord& record) = 0;
    virtual void summary(const Summary& summary) = 0;
    virtual void problem(const Problem& problem) = 0;
};

#endif
