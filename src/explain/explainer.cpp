#include "explainer.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr std::uint64_t element_size = 4;
constexpr std::size_t shown_length = 80;
constexpr std::size_t line_column = 44;
// Rows shown at each end of a larger grid's memory map.
constexpr std::int64_t map_rows_each_end = 4;
constexpr std::int64_t map_cells = 8;

std::string hex(std::uint64_t address)
{
    std::array<char, 2 * sizeof address + 1> text{};
    std::snprintf(text.data(), text.size(), "%" PRIx64, address);
    return text.data();
}

// A line as an error message can show it: printable, and not too long.
std::string shown(std::string_view line)
{
    std::string text = "\"";
    for (const char c : line.substr(0, shown_length)) {
        if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            std::array<char, 5> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02x", static_cast<unsigned char>(c));
            text += escape.data();
        }
    }
    text += line.size() > shown_length ? "\"..." : "\"";
    return text;
}

std::string plural(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::uint64_t Explainer::row_address(std::int64_t row) const
{
    return block_ + row_size_ * static_cast<std::uint64_t>(row);
}

std::string Explainer::row_name(std::int64_t row) const
{
    return "G" + std::to_string(row);
}

std::string Explainer::with_offset(const std::string& name, std::int64_t elements) const
{
    return elements == 0 ? name : name + "+" + std::to_string(static_cast<std::uint64_t>(elements) * element_size);
}

void Explainer::explain(const std::string& text)
{
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%6" PRId64 "  ", line_number_);
    out_ += number.data();
    out_.append(text_.data(), text_.size());
    out_.append(text_.size() < line_column ? line_column - text_.size() : 2, ' ');
    out_ += text;
    out_ += '\n';
}

bool Explainer::expect(bool condition, const std::string& expected)
{
    if (!condition && problem_.empty()) {
        problem_ = "line " + std::to_string(line_number_) + ": expected " + expected + ", found " +
                   (at_end_ ? std::string("the end of the input") : shown(text_));
    }
    return condition;
}

bool Explainer::feed(std::string_view line)
{
    ++line_number_;
    text_ = line;
    return step(parse_line(line));
}

bool Explainer::start_undo(std::string_view explanation, std::int64_t at_least, bool temporary_first)
{
    phase_ = Phase::undoing;
    undo_at_least_ = at_least;
    undo_temporary_first_ = temporary_first;
    released_rows_ = temporary_first ? 0 : 1;
    explain(std::string(explanation));
    return true;
}

bool Explainer::start_row(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    const std::string row_text = "row " + std::to_string(row);
    switch (line.kind) {
    case LineKind::temporary_element:
        if (!expect(length_ != 0 && line.number == 0 && line.length > 0 && (length_ < 0 || line.length == length_),
                    row_text + "'s temporary's Element 0" +
                        (length_ > 0 ? " with len:" + std::to_string(length_) : std::string()))) {
            return false;
        }
        length_ = line.length;
        temporary_ = line.address;
        ++blocks_taken_;
        element_ = 1;
        phase_ = Phase::temporary;
        explain(row_text + ": temporary of " + plural(length_, "Element", "Elements") + " taken, T" +
                std::to_string(row) + "; Element 0 at T" + std::to_string(row));
        return true;
    case LineKind::assignment:
        // A row of no Elements writes no line for its temporary.
        if (!expect(length_ <= 0, row_text + "'s temporary's Element 0")) {
            return false;
        }
        length_ = 0;
        ++blocks_taken_;
        element_ = 0;
        phase_ = Phase::temporary;
        return step(line);
    case LineKind::cell:
        if (!expect(row > 0 && length_ > 0, row_text + "'s first line")) {
            return false;
        }
        rows_ = row;
        phase_ = Phase::filling;
        return step(line);
    case LineKind::out_of_range:
        if (!expect(row == 0 || length_ == 0, "the driver's first cell line")) {
            return false;
        }
        rows_ = row;
        phase_ = Phase::final_read;
        return step(line);
    case LineKind::row_released:
        return start_undo("a storage failure: " + row_text +
                              "'s temporary could not be made; a row destroyed as the failure passes out",
                          row + 1, false);
    default:
        return expect(false, row_text + "'s temporary (\"[1] arr1 new   ...\"), its assignment, or a cell line");
    }
}

bool Explainer::step(const TranscriptLine& line)
{
    const std::int64_t row = rows_built_;
    const std::string row_text = "row " + std::to_string(row);
    switch (phase_) {
    case Phase::start:
        if (line.kind == LineKind::row_released) {
            phase_ = Phase::empty_rows;
            released_rows_ = 1;
            explain("a storage failure while the grid made its rows empty: row 0 destroyed");
            return true;
        }
        if (!expect(line.kind == LineKind::block_of_rows, "the grid's block of rows (\"arr2 new   <address>\")")) {
            return false;
        }
        block_ = line.address;
        ++blocks_taken_;
        phase_ = Phase::row_start;
        explain("grid block of rows taken: row 0 at G0; every row starts empty");
        return true;

    case Phase::empty_rows:
        if (!expect(line.kind == LineKind::row_released, "\"Array1\" or the end")) {
            return false;
        }
        explain("row " + std::to_string(released_rows_) + " destroyed");
        ++released_rows_;
        return true;

    case Phase::row_start:
        return start_row(line);

    case Phase::temporary:
        if (element_ < length_) {
            const std::uint64_t address = temporary_ + element_size * static_cast<std::uint64_t>(element_);
            if (!expect(line.kind == LineKind::temporary_element && line.number == element_ && line.length == length_ &&
                            line.address == address,
                        "\"[1] arr1 new   " + hex(address) + "    " + std::to_string(element_) +
                            "   len:" + std::to_string(length_) + "\"")) {
                return false;
            }
            explain(row_text + ": temporary's Element " + std::to_string(element_) + " at " +
                    with_offset("T" + std::to_string(row), element_));
            ++element_;
            return true;
        }
        if (row == 1 && line.kind == LineKind::assignment && line.address > block_) {
            row_size_ = line.address - block_;
        }
        if (!expect(line.kind == LineKind::assignment && line.address == row_address(row),
                    row_text + "'s assignment (\"operator=   this  :  " +
                        (row == 1 && row_size_ == 0 ? std::string("<G1>") : hex(row_address(row))) + "\")")) {
            return false;
        }
        ++blocks_released_;
        phase_ = Phase::assigned;
        explain(row_text + " at " + row_name(row) +
                (row == 0 ? std::string() : " = G0 + " + std::to_string(row_address(row) - block_)) +
                " assigned from a temporary of " + plural(length_, "Element", "Elements") +
                "; its empty block given back");
        return true;

    case Phase::assigned:
        if (line.kind == LineKind::row_released) {
            return start_undo("a storage failure: " + row_text +
                                  "'s copy could not be made; the temporary released as it passes out",
                              row + 1, true);
        }
        if (!expect(line.kind == LineKind::copy_block, row_text + "'s new block (\"[deep_copy] arr1 new    ...\")") ||
            !expect(line.address != temporary_ && taken_.count(line.address) == 0,
                    "a block of " + row_text + "'s own, not one already in use")) {
            return false;
        }
        copies_.push_back(line.address);
        taken_.insert(line.address);
        ++blocks_taken_;
        element_ = 0;
        phase_ = length_ == 0 ? Phase::copied : Phase::copying;
        explain(row_text + ": its own block taken, E" + std::to_string(row));
        return true;

    case Phase::copying: {
        const std::uint64_t address = copies_.back() + element_size * static_cast<std::uint64_t>(element_);
        if (!expect(line.kind == LineKind::copy_element && line.number == element_ && line.length == length_ &&
                        line.address == address,
                    "\"[deep_copy]   " + hex(address) + "    " + std::to_string(element_) +
                        "   len:" + std::to_string(length_) + "\"")) {
            return false;
        }
        explain(row_text + ": Element " + std::to_string(element_) + " copied to " +
                with_offset("E" + std::to_string(row), element_));
        ++element_;
        phase_ = element_ == length_ ? Phase::copied : Phase::copying;
        return true;
    }

    case Phase::copied:
        if (!expect(line.kind == LineKind::row_released, "the temporary's release (\"Array1\")")) {
            return false;
        }
        ++blocks_released_;
        phase_ = Phase::released;
        explain("temporary released, T" + std::to_string(row) + " given back");
        return true;

    case Phase::released:
        if (!expect(line.kind == LineKind::row_finished && line.address == row_address(row),
                    "\"&arr2[i] Array1D()   " + hex(row_address(row)) + "\"")) {
            return false;
        }
        ++rows_built_;
        phase_ = Phase::row_start;
        explain(row_text + " finished at " + row_name(row));
        return true;

    case Phase::filling: {
        const std::uint64_t cell =
            copies_[static_cast<std::size_t>(fill_row_)] + element_size * static_cast<std::uint64_t>(fill_column_);
        const std::string address_text = hex(row_address(fill_row_)) + "  " + hex(cell);
        if (!expect(line.kind == LineKind::cell && line.address == row_address(fill_row_) && line.cell == cell &&
                        line.number == 1,
                    "\"main    " + address_text + "  1\"")) {
            return false;
        }
        explain("cell (" + std::to_string(fill_row_) + ", " + std::to_string(fill_column_) + ") set to 1 at " +
                with_offset("E" + std::to_string(fill_row_), fill_column_));
        if (++fill_column_ == length_) {
            fill_column_ = 0;
            ++fill_row_;
        }
        phase_ = fill_row_ == rows_ ? Phase::final_read : Phase::filling;
        return true;
    }

    case Phase::final_read:
        if (rows_ >= 2 && length_ >= 2) {
            if (!expect(line.kind == LineKind::value && line.number == 1, "the value of cell (1, 1), \"1\"")) {
                return false;
            }
            phase_ = Phase::value_read;
            explain("cell (1, 1) read back: 1");
            return true;
        }
        if (!expect(line.kind == LineKind::out_of_range, "\"Out of index range\"")) {
            return false;
        }
        phase_ = Phase::ended;
        ending_ = rows_ < 2 ? Ending::bad_row_index : Ending::bad_element_index;
        explain(rows_ < 2 ? "reading cell (1, 1): row 1 is outside the grid; the run ends, nothing is destroyed"
                          : "reading cell (1, 1): Element 1 is outside row 1; the run ends, nothing is destroyed");
        return true;

    case Phase::value_read:
        if (!expect(line.kind == LineKind::grid_released, "the grid's release (\"Array2\")")) {
            return false;
        }
        phase_ = Phase::teardown;
        released_rows_ = 0;
        explain("grid released: its rows go next, the last first");
        return true;

    case Phase::teardown: {
        if (!expect(line.kind == LineKind::row_released, "\"Array1\"")) {
            return false;
        }
        const std::int64_t released = rows_ - 1 - released_rows_;
        ++released_rows_;
        ++blocks_released_;
        std::string text =
            "row " + std::to_string(released) + " released, E" + std::to_string(released) + " given back";
        if (released == 0) {
            ++blocks_released_;
            phase_ = Phase::ended;
            ending_ = Ending::normal;
            text += "; then the block of rows";
        }
        explain(text);
        return true;
    }

    case Phase::undoing:
        if (!expect(line.kind == LineKind::row_released, "\"Array1\" or the end")) {
            return false;
        }
        ++released_rows_;
        explain("a row destroyed as the failure passes out (the last row first)");
        return true;

    case Phase::ended:
        return expect(false, "the end of the transcript");
    }
    return false;
}

bool Explainer::finish()
{
    ++line_number_;
    text_ = std::string_view();
    at_end_ = true;
    switch (phase_) {
    case Phase::start:
        return expect(false, "the grid's block of rows (\"arr2 new   <address>\"); the input is empty");
    case Phase::empty_rows:
        ending_ = Ending::storage_failure;
        break;
    case Phase::undoing: {
        const std::int64_t row_lines = released_rows_ - (undo_temporary_first_ ? 1 : 0);
        if (!expect(row_lines >= undo_at_least_,
                    "\"Array1\" for each of at least " + plural(undo_at_least_, "row", "rows"))) {
            return false;
        }
        rows_ = row_lines;
        ending_ = Ending::storage_failure;
        break;
    }
    case Phase::ended:
        break;
    default:
        // Says what the next line should have been.
        TranscriptLine end;
        end.kind = LineKind::end_of_input;
        return step(end);
    }
    --line_number_;
    summary();
    return true;
}

void Explainer::summary()
{
    out_ += "\nSummary\n";
    const std::int64_t lines = line_number_;
    if (ending_ == Ending::storage_failure && phase_ == Phase::empty_rows) {
        out_ += "  The grid could not make its rows: row " + std::to_string(released_rows_) + " failed; the " +
                plural(released_rows_, "row", "rows") +
                " made before it were destroyed and the block of rows given back.\n";
        out_ += "  Ended: cut short by a storage failure, after " + plural(lines, "line", "lines") + ".\n";
        return;
    }
    out_ += "  Grid: " + plural(rows_, "row", "rows");
    out_ += length_ >= 0 ? " of " + plural(length_, "Element", "Elements") + "\n" : ", their length not shown\n";
    out_ +=
        "  Row size: " + (row_size_ > 0 ? std::to_string(row_size_) + " bytes (G1 - G0)" : std::string("not shown")) +
        "; Element size: " + (length_ >= 2 ? std::to_string(element_size) + " bytes" : std::string("not shown")) + "\n";

    // Each row's empty block writes no line; every row has had one.
    const std::int64_t rows = std::max<std::int64_t>(rows_, 0);
    std::int64_t taken = blocks_taken_ + rows;
    std::int64_t released = blocks_released_;
    if (ending_ == Ending::storage_failure) {
        // Each row destroyed gives back what it holds (its copy, or its empty
        // block), but for a row whose copy failed, which holds nothing: the
        // temporary goes back instead. Then the block of rows.
        released += rows + 1;
    }
    out_ += "  Storage blocks: " + std::to_string(taken) + " taken (the block of rows, " +
            plural(rows, "empty row block", "empty row blocks") + ", the temporaries and the rows' copies), " +
            std::to_string(released) + " given back, " + std::to_string(taken - released) + " still held at the end\n";

    if (!copies_.empty() && ending_ != Ending::storage_failure) {
        out_ += "  Memory map:\n";
        const std::int64_t shown_rows = static_cast<std::int64_t>(copies_.size());
        for (std::int64_t r = 0; r < shown_rows; ++r) {
            if (shown_rows > 2 * map_rows_each_end && r == map_rows_each_end) {
                out_ += "    ...\n";
                r = shown_rows - map_rows_each_end - 1;
                continue;
            }
            const std::int64_t cells = r < fill_row_ ? length_ : 0;
            std::string values = cells == 0 ? std::string("no cell written") : std::string();
            for (std::int64_t j = 0; j < std::min(cells, map_cells); ++j) {
                values += j == 0 ? "1" : " 1";
            }
            if (cells > map_cells) {
                values += " ... (" + std::to_string(cells) + " cells, all 1)";
            }
            out_ += "    " + row_name(r) + " " + hex(row_address(r)) + "  block E" + std::to_string(r) + " " +
                    hex(copies_[static_cast<std::size_t>(r)]) + "  " + values + "\n";
        }
    }

    out_ += "  Ended: ";
    switch (ending_) {
    case Ending::normal:
        out_ += "normally: the grid and every block were given back.\n";
        break;
    case Ending::bad_row_index:
        out_ += "an invalid index: row 1 is outside a grid of " + plural(rows_, "row", "rows") +
                "; nothing was destroyed, the process gives the rest back.\n";
        break;
    case Ending::bad_element_index:
        out_ += "an invalid index: Element 1 is outside a row of " + plural(length_, "Element", "Elements") +
                "; nothing was destroyed, the process gives the rest back.\n";
        break;
    default:
        out_ += "cut short by a storage failure while building row " + std::to_string(rows_built_) + "; " +
                plural(rows_, "row", "rows") + " destroyed as it passed out.\n";
        break;
    }
}
