/*
 * Checks a transcript line by line against a model of the grid's storage and writes each accepted
 * line back with its explanation beside it. feed counts and parses a line, and step hands it to
 * the handler of the current phase, which either describes what it expected through fail or
 * updates the model and picks the next phase. Addresses learned early, such as the block of rows
 * and each row's copy, are the bases from which later lines' addresses are predicted, so lines
 * must come in order. finish must follow the last line: it decides whether the input may end
 * there, and only then writes the summary.
 */
#include "explainer.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

// In bytes. Taken as given, not measured from the transcript: an Element that is not at its
// block's start plus 4 times its number is refused.
constexpr std::uint64_t element_size = 4;
constexpr std::size_t shown_length = 80;
constexpr std::int64_t number_width = 6;
// With the number's 6 columns and 2 spaces before it, the explanation starts after 52 columns.
constexpr std::size_t line_column = 44;
constexpr std::int64_t decimal_base = 10;
// Rows shown at each end of a larger grid's memory map, and cells in a row.
constexpr std::int64_t map_rows_each_end = 4;
constexpr std::int64_t map_cells = 8;

std::string hex(std::uint64_t address)
{
    // Two digits for each byte and the terminator: 17 characters for 8 bytes.
    std::array<char, 2 * sizeof address + 1> text{};
    std::snprintf(text.data(), text.size(), "%" PRIx64, address);
    return text.data();
}

// A line as an error message can show it: printable, and not too long.
std::string shown(std::string_view line)
{
    std::string text = "\"";
    // The limit is on characters read. An escape writes four for one, so the result can be longer
    // than 80.
    for (const char c : line.substr(0, shown_length)) {
        if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            std::array<char, sizeof "\\xff"> escape{};
            // Through unsigned char, because a negative char would widen to a value of more than
            // two hex digits. A tab becomes \x09.
            std::snprintf(escape.data(), escape.size(), "\\x%02x", static_cast<unsigned char>(c));
            text += escape.data();
        }
    }
    // The dots stand outside the closing quote, so they cannot be taken for part of the line.
    text += line.size() > shown_length ? "\"..." : "\"";
    return text;
}

std::string plural(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string row_label(std::int64_t row)
{
    return "row " + std::to_string(row);
}

// For numbers from 0 up. Starting at one digit makes 0 count as one; 1234 is divided to 123, 12
// and 1, which gives 4.
std::int64_t digit_count(std::int64_t number)
{
    std::int64_t digits = 1;
    for (; number >= decimal_base; number /= decimal_base) {
        ++digits;
    }
    return digits;
}

} // namespace

// Row 0 needs no row size. Any later row is right only once row 1's assignment has set row_size_.
std::uint64_t Explainer::row_address(std::int64_t row) const
{
    return block_ + row_size_ * static_cast<std::uint64_t>(row);
}

// Starts an output line with its number and the transcript's text. Handlers that add piece by
// piece must close it with end_explanation, or the next line would run on.
void Explainer::begin_explanation()
{
    // Clamped at 0, because a number of more than six digits would turn a negative width into a
    // huge unsigned one.
    out_.pad(static_cast<std::size_t>(std::max<std::int64_t>(number_width - digit_count(line_number_), 0)));
    out_.append_number(line_number_);
    out_.append("  ");
    out_.append(text_);
    // A line that reaches the column still gets two spaces before its explanation.
    out_.pad(text_.size() < line_column ? line_column - text_.size() : 2);
}

// Turns an Element's number into a byte offset: Element 3 adds "+12", and Element 0 adds nothing,
// leaving the block's bare label.
void Explainer::add_offset(std::int64_t elements)
{
    if (elements != 0) {
        add("+").add(elements * static_cast<std::int64_t>(element_size));
    }
}

void Explainer::end_explanation()
{
    out_.append("\n");
}

void Explainer::explain(const std::string& text)
{
    begin_explanation();
    add(text);
    end_explanation();
}

// Records the problem and returns false, which handlers pass straight on. With at_end_ set there
// is no line to quote, so the message names the end of the input instead.
bool Explainer::fail(const std::string& expected)
{
    problem_ = "line " + std::to_string(line_number_) + ": expected " + expected + ", found " +
               (at_end_ ? std::string("the end of the input") : shown(text_));
    return false;
}

bool Explainer::feed(std::string_view line)
{
    ++line_number_;
    text_ = line;
    return step(parse_line(line));
}

// The same kind of line can mean different things, so the phase, not the kind, chooses the
// handler. Once the run has ended, any further line falls through to the failure below.
bool Explainer::step(const TranscriptLine& line)
{
    switch (phase_) {
    case Phase::start:
        return on_start(line);
    case Phase::row_start:
        return on_row_start(line);
    case Phase::temporary:
        return on_temporary(line);
    case Phase::assigned:
        return on_assigned(line);
    case Phase::copying:
        return on_copying(line);
    case Phase::copied:
        return on_copied(line);
    case Phase::released:
        return on_released(line);
    case Phase::filling:
        return on_filling(line);
    case Phase::final_read:
        return on_final_read(line);
    case Phase::value_read:
        return on_value_read(line);
    case Phase::teardown:
        return on_teardown(line);
    case Phase::empty_rows:
    case Phase::undoing:
        return on_row_destroyed(line);
    case Phase::ended:
        break;
    }
    return fail("the end of the transcript");
}

bool Explainer::on_start(const TranscriptLine& line)
{
    if (line.kind == LineKind::row_released) {
        // The grid could not make its rows; those made so far are destroyed.
        phase_ = Phase::empty_rows;
        // This line already tells row 0's destruction, so the count starts at one and the next
        // line is row 1's.
        released_rows_ = 1;
        explain("a storage failure while the grid made its rows empty: row 0 destroyed");
        return true;
    }
    if (line.kind != LineKind::block_of_rows) {
        return fail("the grid's block of rows (\"arr2 new   <address>\")");
    }
    block_ = line.address;
    phase_ = Phase::row_start;
    explain("grid block of rows taken: row 0 at G0; every row starts empty");
    return true;
}

// Between two rows the transcript may go on with another row, start filling the cells, go straight
// to the final read or tell a storage failure. The line's kind decides, and a line that belongs to
// a later phase is passed on to that phase's handler at once.
bool Explainer::on_row_start(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    switch (line.kind) {
    case LineKind::temporary_element:
        // length_ is negative until a row shows it. The first temporary fixes it, and later ones
        // must agree: after len:3, a len:4 is refused. After a row of no Elements it is 0, and no
        // temporary's line can follow.
        if (length_ == 0 || line.number != 0 || line.length <= 0 || (length_ > 0 && line.length != length_)) {
            return fail(row_label(row) + "'s temporary's Element 0" +
                        (length_ > 0 ? " with len:" + std::to_string(length_) : std::string()));
        }
        length_ = line.length;
        temporary_ = line.address;
        ++temporaries_;
        // This line was Element 0's. With a length of 1 the temporary is then complete, and
        // on_temporary expects the assignment next.
        element_ = 1;
        phase_ = Phase::temporary;
        explain(row_label(row) + ": temporary of " + plural(length_, "Element", "Elements") + " taken, T" +
                std::to_string(row) + "; Element 0 at T" + std::to_string(row));
        return true;
    case LineKind::assignment:
        // A row of no Elements writes no line for its temporary.
        if (length_ > 0) {
            return fail(row_label(row) + "'s temporary's Element 0");
        }
        // Settles a length that was still unknown: later rows must then be empty too.
        length_ = 0;
        ++temporaries_;
        element_ = 0;
        return on_assignment(line);
    case LineKind::cell:
        // A cell exists only if a row has been finished and the rows have Elements.
        if (row == 0 || length_ <= 0) {
            return fail(row_label(row) + "'s first line");
        }
        // The first cell line shows that building is over, so the rows finished so far are the
        // whole grid.
        rows_ = row;
        phase_ = Phase::filling;
        return on_filling(line);
    case LineKind::out_of_range:
        // Only a grid with no cells, having no rows or rows of no Elements, gets here without cell
        // lines.
        if (row != 0 && length_ != 0) {
            return fail("the driver's first cell line");
        }
        rows_ = row;
        return on_final_read(line);
    case LineKind::row_released:
        // The failing row already exists with its empty block, so it is destroyed along with those
        // before it. A failure at row 2 needs at least 3 such lines, of which this is the first.
        return start_undo("a storage failure: " + row_label(row) +
                              "'s temporary could not be made; a row destroyed as the failure passes out",
                          row + 1, false);
    default:
        return fail(row_label(row) + "'s temporary (\"[1] arr1 new   ...\"), its assignment, or a cell line");
    }
}

// The line of Element element_ of a block, with the rows' length.
bool Explainer::check_element(const TranscriptLine& line, LineKind kind, std::uint64_t block,
                              std::string_view beginning)
{
    // Element 3 of a block must be 12 bytes past its start. Number, length and address must all
    // match.
    const std::uint64_t address = block + element_size * static_cast<std::uint64_t>(element_);
    if (line.kind == kind && line.number == element_ && line.length == length_ && line.address == address) {
        return true;
    }
    return fail("\"" + std::string(beginning) + hex(address) + "    " + std::to_string(element_) +
                "   len:" + std::to_string(length_) + "\"");
}

bool Explainer::on_temporary(const TranscriptLine& line)
{
    // The phase does not change after the last Element, so the line after it is taken here as the
    // assignment.
    if (element_ == length_) {
        return on_assignment(line);
    }
    const std::int64_t row = rows_built_;
    if (!check_element(line, LineKind::temporary_element, temporary_, "[1] arr1 new   ")) {
        return false;
    }
    begin_explanation();
    add("row ").add(row).add(": temporary's Element ").add(element_).add(" at T").add(row);
    add_offset(element_);
    end_explanation();
    ++element_;
    return true;
}

bool Explainer::on_assignment(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    // Row 1 shows the row size, which must leave room for row 0.
    if (row == 1 && line.kind == LineKind::assignment && line.address > block_) {
        // Row 1's address is measured, not predicted, and the rows after it must keep the same
        // spacing: with G0 at 1000 and row 1 at 1010 in hex, the size is 16 bytes and row 2 must
        // be at 1020. An address not above G0 would wrap around in the subtraction, so it leaves
        // the size at 0 and is refused below.
        row_size_ = line.address - block_;
    }
    if (line.kind != LineKind::assignment || line.address != row_address(row) || (row == 1 && row_size_ == 0)) {
        return fail(row_label(row) + "'s assignment (\"operator=   this  :  " +
                    (row == 1 && row_size_ == 0 ? std::string("<G1>") : hex(row_address(row))) + "\")");
    }
    ++blocks_released_;
    phase_ = Phase::assigned;
    explain(row_label(row) + " at G" + std::to_string(row) +
            (row == 0 ? std::string() : " = G0 + " + std::to_string(row_address(row) - block_)) +
            " assigned from a temporary of " + plural(length_, "Element", "Elements") + "; its empty block given back");
    return true;
}

bool Explainer::on_assigned(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    if (line.kind == LineKind::row_released) {
        // The first such line is the temporary's, so it must not count as a row.
        return start_undo("a storage failure: " + row_label(row) +
                              "'s copy could not be made; the temporary released as it passes out",
                          row + 1, true);
    }
    if (line.kind != LineKind::copy_block) {
        return fail(row_label(row) + "'s new block (\"[deep_copy] arr1 new    ...\")");
    }
    // The temporary and the earlier rows' copies are still held here, so a new block cannot start
    // where one of them does. Earlier temporaries have been given back, and their addresses may
    // come again.
    if (line.address == temporary_ || taken_.count(line.address) != 0) {
        return fail("a block of " + row_label(row) + "'s own, not one already in use");
    }
    copies_.push_back(line.address);
    taken_.insert(line.address);
    element_ = 0;
    // With no Elements there is no copy line to wait for, and the temporary's release comes next.
    phase_ = length_ == 0 ? Phase::copied : Phase::copying;
    explain(row_label(row) + ": its own block taken, E" + std::to_string(row));
    return true;
}

bool Explainer::on_copying(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    // on_assigned has just added this row's block, so it is the last of copies_.
    if (!check_element(line, LineKind::copy_element, copies_.back(), "[deep_copy]   ")) {
        return false;
    }
    begin_explanation();
    add("row ").add(row).add(": Element ").add(element_).add(" copied to E").add(row);
    add_offset(element_);
    end_explanation();
    ++element_;
    phase_ = element_ == length_ ? Phase::copied : Phase::copying;
    return true;
}

bool Explainer::on_copied(const TranscriptLine& line)
{
    // Temporaries and rows write the same line when destroyed. Here it can only be the
    // temporary's, since the row is not finished yet.
    if (line.kind != LineKind::row_released) {
        return fail("the temporary's release (\"Array1\")");
    }
    ++blocks_released_;
    phase_ = Phase::released;
    explain("temporary released, T" + std::to_string(rows_built_) + " given back");
    return true;
}

bool Explainer::on_released(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    if (line.kind != LineKind::row_finished || line.address != row_address(row)) {
        return fail("\"&arr2[i] Array1D()   " + hex(row_address(row)) + "\"");
    }
    // A row counts as built only now, so until this line rows_built_ is the number of the row in
    // progress.
    ++rows_built_;
    phase_ = Phase::row_start;
    explain(row_label(row) + " finished at G" + std::to_string(row));
    return true;
}

// Cells come row by row, and each line must show both the row's own address and the cell's. With
// E1 at 3000 in hex, cell (1, 2) must be at 3008.
bool Explainer::on_filling(const TranscriptLine& line)
{
    const std::uint64_t cell =
        copies_[static_cast<std::size_t>(fill_row_)] + element_size * static_cast<std::uint64_t>(fill_column_);
    if (line.kind != LineKind::cell || line.address != row_address(fill_row_) || line.cell != cell ||
        line.number != 1) {
        return fail("\"main    " + hex(row_address(fill_row_)) + "  " + hex(cell) + "  1\"");
    }
    begin_explanation();
    add("cell (").add(fill_row_).add(", ").add(fill_column_).add(") set to 1 at E").add(fill_row_);
    add_offset(fill_column_);
    end_explanation();
    // Past the last column it goes on to the next row, so a grid of 2 rows of 3 takes 6 lines
    // before the final read.
    if (++fill_column_ == length_) {
        fill_column_ = 0;
        ++fill_row_;
    }
    phase_ = fill_row_ == rows_ ? Phase::final_read : Phase::filling;
    return true;
}

bool Explainer::on_final_read(const TranscriptLine& line)
{
    // Cell (1, 1) exists only with two rows and two Elements in each. Otherwise the read must
    // fail, and the row is judged first: a grid of 1 row of 1 Element ends with a bad row index.
    if (rows_ >= 2 && length_ >= 2) {
        if (line.kind != LineKind::value || line.number != 1) {
            return fail("the value of cell (1, 1), \"1\"");
        }
        phase_ = Phase::value_read;
        explain("cell (1, 1) read back: 1");
        return true;
    }
    if (line.kind != LineKind::out_of_range) {
        return fail("\"Out of index range\"");
    }
    phase_ = Phase::ended;
    ending_ = rows_ < 2 ? Ending::bad_row_index : Ending::bad_element_index;
    explain(rows_ < 2 ? "reading cell (1, 1): row 1 is outside the grid; the run ends, nothing is destroyed"
                      : "reading cell (1, 1): Element 1 is outside row 1; the run ends, nothing is destroyed");
    return true;
}

bool Explainer::on_value_read(const TranscriptLine& line)
{
    if (line.kind != LineKind::grid_released) {
        return fail("the grid's release (\"Array2\")");
    }
    phase_ = Phase::teardown;
    released_rows_ = 0;
    explain("grid released: its rows go next, the last first");
    return true;
}

bool Explainer::on_teardown(const TranscriptLine& line)
{
    if (line.kind != LineKind::row_released) {
        return fail("\"Array1\"");
    }
    // Counts down from the last row: with 3 rows the lines are those of rows 2, 1 and 0.
    const std::int64_t row = rows_ - 1 - released_rows_;
    ++released_rows_;
    ++blocks_released_;
    std::string text = row_label(row) + " released, E" + std::to_string(row) + " given back";
    if (row == 0) {
        // The block of rows has no line of its own, so it is counted with row 0, the last to go.
        ++blocks_released_;
        phase_ = Phase::ended;
        ending_ = Ending::normal;
        text += "; then the block of rows";
    }
    explain(text);
    return true;
}

// No line marks the end of the destruction, so the phase stays until finish, which checks the
// count where a minimum is known.
bool Explainer::on_row_destroyed(const TranscriptLine& line)
{
    if (line.kind != LineKind::row_released) {
        return fail("\"Array1\" or the end");
    }
    // During an undo the size of the grid is not known yet, so the row cannot be numbered.
    explain(phase_ == Phase::empty_rows ? row_label(released_rows_) + " destroyed"
                                        : "a row destroyed as the failure passes out (the last row first)");
    ++released_rows_;
    return true;
}

// Enters the undo with the line that revealed it. at_least is the fewest rows that must be
// destroyed; temporary_first says that this line was the temporary's, so the count starts at 0
// instead of 1.
bool Explainer::start_undo(const std::string& explanation, std::int64_t at_least, bool temporary_first)
{
    phase_ = Phase::undoing;
    undo_at_least_ = at_least;
    undo_temporary_first_ = temporary_first;
    released_rows_ = temporary_first ? 0 : 1;
    explain(explanation);
    return true;
}

bool Explainer::finish()
{
    // An error at the end is placed on the line after the last one read.
    ++line_number_;
    text_ = std::string_view();
    at_end_ = true;
    switch (phase_) {
    case Phase::start:
        problem_ = "line 1: the input is empty; expected the grid's block of rows (\"arr2 new   <address>\")";
        return false;
    case Phase::empty_rows:
        ending_ = Ending::storage_failure;
        break;
    case Phase::undoing: {
        // The temporary's line, where there is one, is not counted.
        if (released_rows_ < undo_at_least_) {
            return fail("\"Array1\" for each of at least " + plural(undo_at_least_, "row", "rows"));
        }
        // Rows exist from the start with empty blocks, so the count of those destroyed gives the
        // grid's size: a failure at row 2 followed to 5 destroyed rows means a grid of 5.
        rows_ = released_rows_;
        ending_ = Ending::storage_failure;
        break;
    }
    case Phase::ended:
        break;
    default: {
        // Says what the next line should have been.
        TranscriptLine end;
        end.kind = LineKind::end_of_input;
        // No handler accepts this kind, so the current phase's own message says what was missing,
        // and the result is false.
        return step(end);
    }
    }
    // Takes the step past the end back, because the summary tells the number of lines read.
    --line_number_;
    summary();
    return true;
}

void Explainer::summary()
{
    std::string text = "\nSummary\n";
    if (phase_ == Phase::empty_rows) {
        text += "  The grid could not make its rows: row " + std::to_string(released_rows_) + " failed; the " +
                plural(released_rows_, "row", "rows") +
                " made before it were destroyed and the block of rows given back.\n";
    } else {
        text += "  Grid: " + plural(rows_, "row", "rows") +
                (length_ >= 0 ? " of " + plural(length_, "Element", "Elements") : ", their length not shown") + "\n";
        // A size is stated only if the transcript showed it: the row size needs row 1's address,
        // and the Element size needs two Elements side by side.
        text +=
            "  Row size: " +
            (row_size_ > 0 ? std::to_string(row_size_) + " bytes (G1 - G0)" : std::string("not shown")) +
            "; Element size: " + (length_ >= 2 ? std::to_string(element_size) + " bytes" : std::string("not shown")) +
            "\n";
        text += blocks_summary() + memory_map();
    }
    text += ending_summary();
    out_.append(text);
}

std::string Explainer::blocks_summary() const
{
    // Each row's empty block writes no line; every row has had one.
    const std::int64_t rows = std::max<std::int64_t>(rows_, 0);
    const auto copies = static_cast<std::int64_t>(copies_.size());
    // For a normal run of 2 rows of 2 this is 1 + 2 + 2 + 2 = 7. The assignments and temporaries
    // give back 4 and the teardown 3, so none is still held.
    const std::int64_t taken = 1 + rows + temporaries_ + copies;
    std::int64_t released = blocks_released_;
    // If row 1's temporary fails in a grid of 3 rows, 1 + 3 + 1 + 1 = 6 blocks were taken. Row 0
    // had given back 2, and the 3 rows and their block make 6.
    if (ending_ == Ending::storage_failure) {
        // Each row destroyed gives back what it holds (its copy, or its empty
        // block), but for a row whose copy failed, which holds nothing: the
        // temporary goes back instead. Then the block of rows.
        released += rows + 1;
    }
    return "  Storage blocks: " + std::to_string(taken) + " taken (the block of rows, " +
           plural(rows, "empty row block", "empty row blocks") + ", " +
           plural(temporaries_, "temporary", "temporaries") + ", " + plural(copies, "row copy", "row copies") + "), " +
           std::to_string(released) + " given back, " + std::to_string(taken - released) + " still held at the end\n";
}

std::string Explainer::memory_map() const
{
    if (copies_.empty() || ending_ == Ending::storage_failure) {
        return {};
    }
    std::string text = "  Memory map:\n";
    const auto rows = static_cast<std::int64_t>(copies_.size());
    for (std::int64_t r = 0; r < rows; ++r) {
        if (rows > 2 * map_rows_each_end && r == map_rows_each_end) {
            text += "    ...\n";
            // The loop's own increment follows: with 10 rows, r becomes 5 here and the map goes on
            // at row 6, leaving the last four.
            r = rows - map_rows_each_end - 1;
            continue;
        }
        // Rows from fill_row_ on were never filled. If the run ended before any cell line, that is
        // every row.
        const std::int64_t cells = r < fill_row_ ? length_ : 0;
        std::string values = cells == 0 ? std::string("no cell written") : std::string("1");
        for (std::int64_t j = 1; j < std::min(cells, map_cells); ++j) {
            values += " 1";
        }
        // The loop above stops at eight values, so a row of 10 shows eight and then the full
        // count.
        if (cells > map_cells) {
            values += " ... (" + std::to_string(cells) + " cells, all 1)";
        }
        text += "    G" + std::to_string(r) + " " + hex(row_address(r)) + "  block E" + std::to_string(r) + " " +
                hex(copies_[static_cast<std::size_t>(r)]) + "  " + values + "\n";
    }
    return text;
}

std::string Explainer::ending_summary() const
{
    const std::string nothing_destroyed = "; nothing was destroyed, the process gives the rest back.\n";
    switch (ending_) {
    case Ending::normal:
        return "  Ended: normally: the grid and every block were given back.\n";
    case Ending::bad_row_index:
        return "  Ended: an invalid index: row 1 is outside a grid of " + plural(rows_, "row", "rows") +
               nothing_destroyed;
    case Ending::bad_element_index:
        return "  Ended: an invalid index: Element 1 is outside a row of " + plural(length_, "Element", "Elements") +
               nothing_destroyed;
    default:
        break;
    }
    // Both kinds of storage failure share one ending, and the phase tells them apart. Without a
    // finished block of rows there is no row under construction to name.
    if (phase_ == Phase::empty_rows) {
        return "  Ended: cut short by a storage failure, after " + plural(line_number_, "line", "lines") + ".\n";
    }
    // rows_built_ counts finished rows, which makes it the number, from 0, of the row that failed.
    return "  Ended: cut short by a storage failure while building row " + std::to_string(rows_built_) + "; " +
           plural(rows_, "row", "rows") + " destroyed as it passed out.\n";
}
