// SPDX-License-Identifier: MIT
#include "text_view.h"

#include "number_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Writes the explained transcript as text: a row of columns for each line, then a closing summary.
// TextView::line() writes straight into room taken from out_, and TextView::summary() passes the
// pieces of summary_text() on to the same output. summary_text() chooses its opening by how the
// run ended, then adds faults and ending, from helpers that return or put whole lines, newline
// included. With summary_only_ set, the rows and the blank line before the summary are left out.
constexpr std::size_t number_width = 6;
// Width kept for a transcript line before its explanation starts. A text of this length or more
// pushes the explanation right instead of being cut.
constexpr std::size_t line_column = 44;
// Cells shown in a row of the memory map.
constexpr std::int64_t map_cells = 8;

// Only a count of exactly 1 takes the singular, so 0 reads "0 rows".
std::string plural(std::int64_t count, const char* one, const char* many)
{
    return decimal(count) + " " + (count == 1 ? one : many);
}

// A negative count or length stands for one the transcript did not show, which differs from 0: a
// grid of 0 rows is still reported as a grid.
std::string grid_lines(const Summary& s)
{
    // Starts with its own blank or comma because it is joined directly to the row count, as in "3
    // rows of 4 Elements".
    const std::string length =
        s.length >= 0 ? " of " + plural(s.length, "Element", "Elements") : std::string(", their length not shown");
    // A run that stopped may not have shown its grid, or all of its rows.
    std::string text =
        s.rows >= 0 ? "  Grid: " + plural(s.rows, "row", "rows") + length + "\n"
        : s.taken_rows_block == 0
            ? std::string("  Grid: not shown\n")
            : "  Grid: its rows not all shown" +
                  (s.length >= 0 ? ", each of " + plural(s.length, "Element", "Elements") : std::string()) + "\n";
    text += "  Row size: " + (s.row_size > 0 ? decimal(s.row_size) + " bytes (G1 - G0)" : std::string("not shown")) +
            "; Element size: " + (s.element_size > 0 ? decimal(s.element_size) + " bytes" : std::string("not shown")) +
            "\n";
    // Said only where the transcript leaves the run's width open or shows a
    // 32-bit one; a 64-bit run's count is the one line 1 told.
    constexpr std::int64_t narrow_row_size = 8;
    // Both conditions matter: a width the transcript settled needs no note, nor does one that was
    // not taken from the ABI rules. A row size that was not shown fails the comparison with 8 and
    // so gets the wording that covers both widths.
    if (s.count.by == CountFact::By::abi && !s.count.bytes_known) {
        text += s.row_size == narrow_row_size
                    ? "  Row count in front of row 0: 4 bytes on x86, 8 on ARM (a row's size and the "
                      "count), by the C++ ABIs' rules for a 32-bit run\n"
                    : "  Row count in front of row 0: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by "
                      "the C++ ABIs' rules\n";
    }
    return text;
}

// Blocks still held are worked out here as taken less given back: 12 taken and 9 given back print
// 3. Rows made alone and unshown requests are mentioned only when there are some, while the other
// kinds are listed even at 0.
std::string blocks_line(const Summary& s)
{
    return "  Storage blocks: " + decimal(s.blocks_taken) + " taken (" +
           (s.taken_rows_block == 1 ? std::string("the block of rows") : std::string("no block of rows")) + ", " +
           plural(s.taken_empty, "empty row block", "empty row blocks") + ", " +
           plural(s.taken_temporaries, "temporary", "temporaries") + ", " +
           plural(s.taken_copies, "row copy", "row copies") +
           (s.taken_alone > 0 ? ", " + plural(s.taken_alone, "row made alone", "rows made alone") : std::string()) +
           "), " + decimal(s.blocks_given_back) + " given back, " + decimal(s.blocks_taken - s.blocks_given_back) +
           (s.ending == Ending::stopped ? " held where the transcript stops" : " still held at the end") +
           (s.requests_unshown > 0
                ? "; and " +
                      plural(s.requests_unshown, "storage request whose block", "storage requests whose blocks") +
                      " no line of the program shows\n"
                : std::string("\n"));
}

// One line for each row held in s.memory, or an empty string when there is none, so that the
// caller can append the result without a check.
std::string memory_map(const Summary& s)
{
    if (s.memory.empty()) {
        return {};
    }
    std::string text = "  Memory map:\n";
    // The summary holds the rows at each end of a larger grid.
    const auto shown = static_cast<std::int64_t>(s.memory.size());
    for (std::int64_t k = 0; k < shown; ++k) {
        // Position k in s.memory is the row's own index only in the first part. Past the gap, rows
        // are counted back from the end: with 100 rows, 8 entries and 4 at each end, k = 4 gives
        // 100 - (8 - 4) = 96 and k = 7 gives 99.
        std::int64_t r = k;
        if (s.rows > shown && k >= memory_rows_each_end) {
            // Tested at the first entry after the gap, so that the line about left out rows comes
            // once, between the two parts.
            if (k == memory_rows_each_end) {
                text += "    ... (" + plural(s.rows - shown, "row", "rows") + " more)\n";
            }
            r = s.rows - (shown - k);
        }
        const MemoryRow& row = s.memory[static_cast<std::size_t>(k)];
        const std::int64_t cells = row.cells_written;
        std::string values = cells == 0 ? std::string("no cell written") : std::string("1");
        // Starts at 1 because the first value is already in the string: 3 cells give "1 1 1". With
        // 10 cells, eight are written and the total follows; with none, the loop does not run.
        for (std::int64_t j = 1; j < std::min(cells, map_cells); ++j) {
            values += " 1";
        }
        if (cells > map_cells) {
            values += " ... (" + decimal(cells) + " cells, all 1)";
        }
        // Replaces the values built above, since the cells of such a row were filled by a copy
        // whose contents the transcript does not tell.
        if (row.copied_unseen) {
            values = row.from_temporary ? "Elements copied from a temporary, whose values no line shows"
                                        : "Elements copied from a row no line names";
        }
        const std::string index = decimal(r);
        text += "    G";
        text += index;
        text += " " + hex(row.row_address);
        // A row without a block has neither block name nor address to print, so its line ends
        // here, before the null address below could be taken for a block no line shows.
        if (row.holds_none) {
            text += "  no block (a null pointer)  " + values + "\n";
            continue;
        }
        text += "  block ";
        append_name(text, row.block);
        // No allocator hands out address 0: a block of no Elements that no
        // line shows.
        text += row.block_address == 0 ? std::string(" (no line shows where)") : " " + hex(row.block_address);
        text += "  " + values + "\n";
    }
    return text;
}

// Each fault on the line that proves it. Without the lab's lines no leak can
// show: a row that keeps its block writes the very lines of one that gives it
// back, so a run that ends normally is told with that said.
void faults_lines(const Summary& s, const std::function<void(std::string_view)>& put)
{
    // Names just the first of the fault's lines, so each fault must carry at least one.
    const auto fault_line = [&put](const Fault& fault) {
        put("    line " + decimal(fault.lines.front()) + ": " + fault.text + "\n");
    };
    if (!s.faults.empty()) {
        put("  Ownership faults: " + count_text(s.faults.size()) + "\n");
        s.faults.each(fault_line);
    }
    if (!s.possible.empty()) {
        put("  Possible faults, not counted: " + count_text(s.possible.size()) + "\n");
        s.possible.each(fault_line);
    }
    // The note is also given beside faults, whatever the ending. A run without faults that ended
    // on an invalid index or a storage failure goes without it.
    if (!s.leaks_shown &&
        (!s.faults.empty() || s.detail == EndingDetail::normal || s.detail == EndingDetail::stopped)) {
        put("  Leaks: cannot be seen without the lab's lines (grid_lab --requests), which tell each block still "
            "held at the end\n");
    }
}

// Words for a transcript that breaks off, by what stopped it. Each case that knows the cause
// returns its own sentence; the end of the input alone leaves the switch for the general one at
// the bottom.
std::string stopped_line(const Summary& s)
{
    const std::string stops = "  Ended: the transcript stops at line " + decimal(s.lines);
    switch (s.stopped_by) {
    case StoppedBy::end_of_input:
        break;
    case StoppedBy::c_library:
        // The report may come after the teardown, so torn_down decides between "after" and
        // "before".
        return stops + ", the C library's report \"" + s.last_words + "\": the run ended " +
               (s.torn_down ? "after" : "before") + " its grid was torn down.\n";
    case StoppedBy::uncaught_exception: {
        // These two standard exceptions are what a failing new expression throws, so they are told
        // as a storage failure. The match is on the exact name; anything else is called an
        // exception.
        const bool storage = s.last_words == "std::bad_alloc" || s.last_words == "std::bad_array_new_length";
        return stops + ", the C++ runtime's report of an uncaught " + (storage ? "storage failure, " : "exception, ") +
               s.last_words +
               ": the run ended through std::terminate, and what it wrote after its last flush is lost.\n";
    }
    }
    return stops + ": the run ended before its grid was torn down.\n";
}

// Returns one full line for each way a run can end. The cases that share a closing text leave the
// switch and meet at the last return.
std::string ending_line(const Summary& s)
{
    // Shared by the invalid index endings, each of which puts its own reason in front.
    const std::string nothing_destroyed = "; nothing was destroyed, the process gives the rest back.\n";
    switch (s.detail) {
    case EndingDetail::normal:
        // Blocks still held do not make the ending abnormal; they are listed by name after it.
        // Whether leaks can be seen only changes how firmly either sentence is put.
        if (!s.held_at_end.empty()) {
            std::string held;
            for (const BlockName& name : s.held_at_end) {
                // The separator goes before each name but the first, so the list has no trailing
                // comma.
                held += held.empty() ? "" : ", ";
                append_name(held, name);
            }
            // Without the lab's lines a block may have gone back where no line shows it.
            return std::string("  Ended: normally, with blocks still held") +
                   (s.leaks_shown ? "" : " as far as the transcript shows") + ": " + held + ".\n";
        }
        return s.leaks_shown ? "  Ended: normally: the grid and every block were given back.\n"
                             : "  Ended: normally: the grid and every block were given back, as far as the "
                               "transcript shows.\n";
    case EndingDetail::bad_row_index:
        return "  Ended: an invalid index: row 1 is outside a grid of " + plural(s.rows, "row", "rows") +
               nothing_destroyed;
    case EndingDetail::bad_element_index:
        return "  Ended: an invalid index: Element 1 is outside a row of " + plural(s.length, "Element", "Elements") +
               nothing_destroyed;
    case EndingDetail::index_not_shown:
        return "  Ended: an invalid index: the cell the driver asked for is outside the grid of " +
               plural(s.rows, "row", "rows") + " of " + plural(s.length, "Element", "Elements") +
               " (the line does not say which index)" + nothing_destroyed;
    case EndingDetail::index_alone:
        return "  Ended: an invalid index: a row made alone was asked for an Element outside it (the line does not "
               "say which index)" +
               nothing_destroyed;
    case EndingDetail::nothing_written:
        return "  Ended: cut short by a storage failure, before any line.\n";
    case EndingDetail::empty_rows:
        return "  Ended: cut short by a storage failure, after " + plural(s.lines, "line", "lines") + ".\n";
    case EndingDetail::stopped:
        return stopped_line(s);
    case EndingDetail::temporary_failed:
    case EndingDetail::copy_failed:
        break;
    }
    // Reached for a failed temporary and a failed copy alike: both stop the building of
    // failed_row.
    return "  Ended: cut short by a storage failure while building row " + decimal(s.failed_row) + "; " +
           plural(s.rows, "row", "rows") + " destroyed as it passed out.\n";
}

} // namespace

// Hands the summary to put in order: opening, faults, ending. Faults go out one by one instead of
// being gathered in one string first, so put must keep or write each piece before it returns; the
// view may refer to a temporary string.
void summary_text(const Summary& s, const std::function<void(std::string_view)>& put)
{
    std::string text = "Summary\n";
    // Without a single line there are no blocks, grid or memory to describe, so those parts are
    // skipped.
    if (s.detail == EndingDetail::nothing_written) {
        text += "  The grid could not be built: storage failed before any line of the transcript was written.\n";
    } else if (s.detail == EndingDetail::empty_rows) {
        // Rows count from 0, so the index of the failed row is also the number made before it: row
        // 3 failing means 3 rows were destroyed. The verb follows that number, "was" for 1 and
        // "were" otherwise.
        text += "  The grid could not make its rows: row " + decimal(s.failed_row) + " failed; the " +
                plural(s.failed_row, "row", "rows") + " made before it " + (s.failed_row == 1 ? "was" : "were") +
                " destroyed and the block of rows given back.\n";
        text += blocks_line(s);
    } else {
        text += grid_lines(s) + blocks_line(s) + memory_map(s);
    }
    // Line numbers start at 1, so 0 means that the order did not depart.
    if (s.departure.line > 0) {
        text += "  Order: departs from the demonstration at line " + decimal(s.departure.line) + ": expected " +
                s.departure.expected + "\n";
    }
    put(text);
    faults_lines(s, put);
    put(ending_line(s));
}

// Gathers the pieces of the overload above into one string, for callers that want the whole text.
std::string summary_text(const Summary& summary)
{
    std::string text;
    summary_text(summary, [&text](std::string_view piece) {
        text += piece;
    });
    return text;
}

void TextView::line(const LineRecord& record)
{
    if (summary_only_) {
        return;
    }
    // Written in place, with blanks of a fixed width set first and the text
    // over them: this runs for every line of a long transcript.
    const std::string_view text = record.text;
    // Text column with its gap: a text of 10 characters takes 44, one of 50 takes 52. At exactly
    // 44 the padding would leave no blank, so that length already counts as long and gets two.
    const std::size_t text_size = text.size() < line_column ? line_column : text.size() + 2;
    // Asks for the most the row can need, with the number at its longest; commit() below then
    // takes only what was written.
    char* const start = out_.room(longest_decimal + 2 + text_size + record.explanation.size() + 1);
    char* at = start;
    // A line's number is right-aligned in its column, unless it is wider:
    // written after as many blanks, then moved back to end where the column
    // does, so that every copy is of the column's width.
    std::memset(at, ' ', number_width);
    // For 42, six blanks and "42" are written, and the last six characters, four blanks and "42",
    // move to the start. 1234567 is wider than the column, so its seven digits move there as they
    // are. Source and target can overlap, hence memmove.
    char* const end = write_decimal(at + number_width, record.number);
    const auto size = static_cast<std::size_t>(end - at) - number_width;
    if (record.number > 0 && size <= number_width) {
        std::memmove(at, end - number_width, number_width);
        at += number_width;
    } else {
        std::memmove(at, at + number_width, size);
        at += size;
    }
    // Digits left behind by the move may lie from here on. The two blanks and the text column
    // after them write over all of them, so these steps must follow the move.
    std::memset(at, ' ', 2);
    at += 2;
    if (text.size() < line_column) {
        std::memset(at, ' ', line_column);
    } else {
        // A long text covers its own place, so blanks are needed only in the gap behind it.
        std::memset(at + text.size(), ' ', 2);
    }
    std::memcpy(at, text.data(), text.size());
    at += text_size;
    std::memcpy(at, record.explanation.data(), record.explanation.size());
    at += record.explanation.size();
    *at++ = '\n';
    // Must be the size actually used, which is less than the room asked for whenever the number is
    // short.
    out_.commit(static_cast<std::size_t>(at - start));
}

// Comes after the last line(), as the blank line written first sets the summary apart from the
// rows above.
void TextView::summary(const Summary& summary)
{
    if (!summary_only_) {
        out_.append("\n");
    }
    summary_text(summary, [this](std::string_view piece) {
        out_.append(piece);
    });
}
