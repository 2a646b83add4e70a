// SPDX-License-Identifier: MIT
#include "grid_model.h"

#include "number_text.h"

#include <algorithm>
#include <array>

namespace {

using geometry::element_size;

} // namespace

// The lines ------------------------------------------------------------------

void GridModel::rows_block(std::uint64_t address, GridEvent& event)
{
    rows_block_ = address;
    rows_line_ = lines_.number();
    BlockEvent block;
    block.name = BlockName{'G', 0};
    block.address_known = true;
    block.address = rows_block_;
    const bool wide = geometry::proven_wide(0, rows_block_);
    check_row_alignment(wide, {"the grid's block of rows at a row's alignment"});
    if (!lab_.shown()) {
        // The explanation tells the count in front of row 0 by the ABIs'
        // rules, as far as this line shows the run's width, and the model
        // counts what every ABI of that width keeps.
        if (rows_block_ <= geometry::largest_count) {
            rejection_.fail("the grid's block of rows where an allocator's storage can lie",
                            "the row count new[] keeps in front of row 0, 4 or 8 bytes by the C++ ABIs' rules, would "
                            "start at or below address 4");
        }
        block.lead = geometry::count_bytes(wide);
        rows_start_ = rows_block_ - block.lead;
        rows_last_ = rows_block_;
        take(block, {"the grid's block of rows"});
        event.note = wide ? GridEvent::Note::count_wide : GridEvent::Note::count_open;
        return;
    }
    lab_.rows_block_at(rows_block_);
    const AllocatorLines::Request& request = lab_.rows_request();
    AllocatorLines::requested_by(block, request);
    rows_start_ = request.address;
    take(block, {"the grid's block of rows"});
    lab_.empty_rows_after();
    rows_hold_none_ = lab_.rows_requested() == 0;
    for (std::int64_t i = 0; i < lab_.rows_requested(); ++i) {
        // An empty row's block a line named is taken already, where its request put it.
        if (static_cast<std::size_t>(i) >= empty_named_.size()) {
            take_empty_row_block(i);
        } else if (empty_named_[static_cast<std::size_t>(i)] != lab_.empty_request(i).address) {
            rejection_.fail("the block of rows after the empty rows' blocks in the order of their requests",
                            "empty row " + std::to_string(i) +
                                "'s block, as its line names it, is not the one its "
                                "request took");
        }
        const BlockName empty{'Z', i};
        teller_.holds(i, &empty, 0);
    }
    event.note = GridEvent::Note::count_requested;
    event.offset = rows_block_ - request.address;
    event.number = request.number;
    event.bytes = request.bytes;
    event.rows = lab_.rows_requested();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then its temporary as the line shows it
void GridModel::temporary(std::int64_t i, std::uint64_t address, std::int64_t length)
{
    length_ = length;
    temporary_ = address;
    temporary_line_ = take_row_block(BlockName{'T', i}, temporary_, {"", i, "'s temporary in a block of its own"});
}

void GridModel::alone_row(std::uint64_t address, std::int64_t length, GridEvent& event)
{
    const std::int64_t k = alone_rows();
    alone_.push_back(Alone{address, length, lines_.number()});
    BlockEvent block = alone_block_event(k);
    const Expected expected{"a row made alone in a block of its own"};
    lab_.request_for(block, expected);
    take(block, expected);
    alive_alone_.push_back(k);
    names_alone(event, block.name);
    event.length = length;
}

void GridModel::alone_released(GridEvent& event)
{
    const BlockEvent block = alone_block_event(alive_alone_.back());
    alive_alone_.pop_back();
    names_alone(event, block.name);
    event.record.facts.role = Role::row;
    event.given = give_back(block);
}

BlockEvent GridModel::alone_block_event(std::int64_t k) const
{
    const Alone& row = alone_[static_cast<std::size_t>(k)];
    BlockEvent block;
    block.name = BlockName{'A', k};
    block.address_known = true;
    block.address = row.block;
    block.bytes_known = true;
    block.bytes = geometry::element_size * static_cast<std::uint64_t>(row.length);
    return block;
}

void GridModel::names_alone(GridEvent& event, const BlockName& name)
{
    event.note = GridEvent::Note::alone_row;
    event.block = name;
    event.record.facts.block_known = true;
    event.record.facts.block = name;
}

void GridModel::assignment(std::int64_t i, GridEvent& event, bool swaps)
{
    if (i == 1) {
        rows_sized();
    }
    // Rows 0 to i must fit between the block of rows and the end of memory,
    // which the last of them may reach exactly; the block of rows is never
    // at address 0, so the room below cannot wrap.
    const std::uint64_t room = UINT64_MAX - rows_block_ + 1;
    if (row_size_ > 0 && static_cast<std::uint64_t>(i) + 1 > room / row_size_) {
        rejection_.fail(row_label(i) + " inside memory", "it runs past the end of memory");
    }
    // The request for the block of rows must have made room for the count
    // and every row.
    const bool lab = lab_.shown();
    if (lab && i == 1 && !rows_hold_none_) {
        check_rows_request(lab_.rows_requested(), row_label(i) + " inside the block of rows");
    }
    // The block of rows reaches at least to the last byte of this row.
    const std::uint64_t rows_last = i == 0 || row_size_ == 0 ? rows_block_ : row_address(i) + (row_size_ - 1);
    if (!heap_.extend(rows_start_, rows_last)) {
        rejection_.fail(row_label(i) + " at G" + decimal(i) + " clear of every other block still held",
                        heap_.conflict());
    }
    if (!lab && lowest_past_rows_.line > 0 && lowest_past_rows_.start <= rows_last) {
        std::string why = "it overlaps ";
        append_name(why, lowest_past_rows_.name);
        rejection_.fail(row_label(i) + " at G" + decimal(i) +
                            " clear of every block taken while the block of rows was held",
                        why + ", taken at line " + decimal(lowest_past_rows_.line));
    }
    rows_last_ = std::max(rows_last_, rows_last);
    temporary_holds_none_ = false;
    take_empty_temporary(i);
    temporary_taken_ = false;
    assignment_line_ = lines_.number();
    if (rows_hold_none_) {
        // The row's operator= writes its line first: no request of its own
        // comes before it.
        lab_.check_nothing_outstanding();
        event.given = false;
    } else {
        ownership_.holds(i, BlockName{'Z', i}, Ownership::How::empty, rows_line_, rows_line_);
        event.given = !swaps && give_back_empty_row_block(i);
    }
    event.swaps = swaps;
    if (unshown_blocks_) {
        // The row's block is the parameter's, which no line shows yet.
        copies_.push_back(0);
        event.swaps = false;
    } else if (swaps) {
        holds_swapped(i);
    } else {
        teller_.holds(i, nullptr, 0);
    }
    event.offset = row_address(i) - rows_block_;
    event.length = length_;
    event.note = rows_hold_none_   ? GridEvent::Note::holds_none
                 : unshown_blocks_ ? GridEvent::Note::unshown_parameter
                                   : GridEvent::Note::none;
    if (i == 1 && !lab && !geometry::proven_wide(0, rows_block_)) {
        // What row 1 tells of the count, when line 1 could not.
        if (geometry::proven_wide(row_size_, widest_)) {
            event.note = GridEvent::Note::count_by_wide_rows;
        } else if (row_size_ == geometry::wide_row_size / 2) {
            event.note = GridEvent::Note::count_by_narrow_rows;
        }
    }
    if (teller_.wants_facts()) {
        event.record.facts.row_address_known = true;
        event.record.facts.row_address = row_address(i);
    }
}

// Row i's temporary of no Elements, once: its constructor writes no line.
void GridModel::take_empty_temporary(std::int64_t i)
{
    if (length_ == 0 && !temporary_named_ && !temporary_taken_) {
        empty_temporary(i);
        temporary_taken_ = true;
    }
}

// A temporary of no Elements, at row i's operator=: only the allocator
// shows where it is, and with no request for it, that it holds no block.
void GridModel::empty_temporary(std::int64_t i)
{
    BlockEvent block;
    block.name = BlockName{'T', i};
    block.bytes_known = true;
    const bool requested = lab_.shown() && lab_.next_request_at(block.address);
    temporary_holds_none_ = rows_hold_none_ && !requested;
    if (temporary_holds_none_) {
        return;
    }
    if (requested) {
        block.address_known = true;
        temporary_ = block.address;
    }
    const Expected expected{"", i, "'s temporary of no Elements"};
    lab_.request_for(block, expected);
    take(block, expected);
    temporary_line_ = taken_line(block);
}

// The request for the block of rows made room for the count and every row.
void GridModel::check_rows_request(std::int64_t rows, const std::string& expected)
{
    const AllocatorLines::Request& request = lab_.rows_request();
    const auto row_count = static_cast<std::uint64_t>(rows);
    if (request.bytes != (rows_block_ - request.address) + row_size_ * row_count) {
        rejection_.fail(expected, "request " + decimal(request.number) + " took " + count_text(request.bytes) +
                                      " bytes, not the count and " + count_text(row_count) + " rows of " +
                                      count_text(row_size_));
    }
}

void GridModel::rows_counted(std::int64_t rows)
{
    rows_ = rows;
    // With no empty rows' requests, only the rows' lines count the rows.
    if (rows_hold_none_ && rows >= 2) {
        check_rows_request(rows, "the cells of a grid of " + decimal(rows) + " rows inside the block of rows");
    }
}

// Row 1 shows the row size: a row holds a pointer and a 32-bit length,
// aligned as a pointer is, which tells the run's width and with it the
// count in front of row 0.
void GridModel::rows_sized()
{
    const bool wide = geometry::proven_wide(row_size_, widest_);
    const std::uint64_t smallest_row = wide ? geometry::wide_row_size : geometry::wide_row_size / 2;
    if (row_size_ < smallest_row || row_size_ % geometry::row_alignment(wide) != 0) {
        rejection_.fail(row_label(1) + "'s assignment at a row's size past row 0",
                        "rows " + count_text(row_size_) + " bytes apart cannot each hold a pointer and a length");
    }
    check_row_alignment(wide, {"", 1, "'s assignment at a row's alignment"});
    const std::uint64_t count_start = rows_block_ - geometry::count_bytes(wide);
    if (lab_.shown() || count_start >= rows_start_) {
        return;
    }
    const std::string expected = row_label(1) + "'s assignment clear of the row count in front of row 0";
    if (!heap_.reach_back(rows_start_, count_start)) {
        rejection_.fail(expected, heap_.conflict());
    }
    if (highest_before_rows_.end > count_start) {
        std::string why = "the count overlaps ";
        append_name(why, highest_before_rows_.name);
        rejection_.fail(expected, why + ", taken at line " + decimal(highest_before_rows_.line));
    }
    rows_start_ = count_start;
}

void GridModel::check_row_alignment(bool wide, const Expected& expected)
{
    const std::uint64_t alignment = geometry::row_alignment(wide);
    if (rows_block_ % alignment != 0) {
        rejection_.fail(expected.text(), "row 0 at " + hex(rows_block_) + " is not a multiple of " +
                                             count_text(alignment) + ", a pointer's alignment" +
                                             (wide ? " on a 64-bit run" : ""));
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then its copy's address, as the line shows them
void GridModel::copy(std::int64_t i, std::uint64_t address)
{
    copies_.push_back(address);
    if (address == 0 && length_ == 0) {
        // No allocator hands out address 0: the copy of no Elements keeps a
        // null pointer, and no request took a block for it.
        null_copies_.insert(i);
        copy_line_ = lines_.number();
        ownership_.holds(i, BlockName{'E', i}, Ownership::How::copy, copy_line_, copy_line_);
        teller_.holds(i, nullptr, 0);
        return;
    }
    take_copy(i, {"a block of ", i, "'s own"});
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then its copy's address, as the line shows it
void GridModel::parameter_copy(std::int64_t i, std::uint64_t address)
{
    copies_before_assignment_ = true;
    // A temporary of no Elements shows only as its request, which comes
    // before the parameter's.
    take_empty_temporary(i);
    copies_.push_back(address);
    copy_line_ = take_row_block(BlockName{'E', i}, address, {"a block of ", i, "'s by-value parameter's own"});
}

void GridModel::swapped_parameter_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::parameter;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::swapped_parameter;
    event.block = BlockName{'Z', i};
    event.given = false;
    if (rows_hold_none_) {
        event.note = GridEvent::Note::swapped_parameter_none;
        return;
    }
    // Without the allocator's lines an operator= that kept the parameter's
    // pointer, with no swap, writes the same lines: then the parameter
    // gives back the row's block, and the row's empty one is left behind.
    const BlockEvent taken = row_block(i);
    if (!lab_.shown()) {
        ownership_.kept_parameter(i, taken.name, copy_line_, assignment_line_, lines_.number(), false);
        swapped_at_[taken.address] =
            Swap{i, copy_line_, assignment_line_, lines_.number(), BlockName{'Z', i}, 0, false, 0};
    } else if (lab_.passed_on(taken)) {
        // The allocator's line shows it: the row points at a block given back.
        parameter_kept(i, taken, copy_line_, event);
        return;
    }
    event.given = give_back_empty_row_block(i);
}

// Row i took its parameter's block by a swap: the parameter's copy, or the
// temporary's own where the parameter is the temporary itself.
void GridModel::holds_swapped(std::int64_t i)
{
    const bool elided = elided_ != Elided::no;
    const BlockName taken{elided ? 'T' : 'E', i};
    ownership_.holds(i, taken, elided ? Ownership::How::kept : Ownership::How::copy,
                     elided ? temporary_line_ : copy_line_, lines_.number());
    teller_.holds(i, &taken, length_);
}

GridModel::Elided GridModel::parameter_elided(std::int64_t i)
{
    if (length_ < 0 || lines_.state() != LineSource::State::line || lines_.current().kind != LineKind::assignment) {
        return Elided::no;
    }
    const std::uint64_t address = lines_.current().address;
    // Row 1's line is the first to show where it lies.
    if (!is_row_at(i, address) && (i != 1 || row_size_known())) {
        return Elided::no;
    }
    const auto is = [this](std::size_t k, LineKind kind) {
        return lines_.ahead_state(k) == LineSource::State::line && lines_.ahead(k).kind == kind;
    };
    // A run that stops there (a crash loses the lines its stream still
    // held) leaves the question open, or as the rows before it settled it.
    const auto stops = [this](std::size_t k) {
        return lines_.ahead_state(k) != LineSource::State::line || is_last_words(lines_.ahead(k).kind);
    };
    const bool lab = lab_.shown();
    const std::uint64_t empty_start = lab && !rows_hold_none_ ? empty_row_block(i).storage_start() : 0;
    const auto gives_back_empty = [&](std::size_t k) {
        return empty_start != 0 && is(k, LineKind::give_back) && lines_.ahead(k).address == empty_start;
    };
    // An operator= that takes the temporary's block and leaves it null
    // gives the row's empty block back itself.
    const bool empty_at_assignment = gives_back_empty(1);
    const std::size_t released = lines_.past_allocator_lines(1);
    if (!is(released, LineKind::row_released)) {
        return stops(released) ? elided_ : Elided::no;
    }
    // The parameter, dying, gives back the block the swap handed it; a
    // temporary whose pointer the row kept gives back that one.
    const bool empty_goes = !empty_at_assignment && gives_back_empty(released + 1);
    const std::size_t k = lines_.past_allocator_lines(released + 1);
    const bool stopped = stops(k);
    if (!stopped && (!is(k, LineKind::row_finished) || lines_.ahead(k).address != address)) {
        return Elided::no;
    }
    if (!lab) {
        return released == 1 ? Elided::open : Elided::no;
    }
    return elided_as_shown(empty_goes, !stopped && k == released + 1, stopped);
}

// What the allocator's lines after the Array1 show: the row's empty block
// given back (a swap), nothing, or a run that stopped first.
GridModel::Elided GridModel::elided_as_shown(bool empty_goes, bool nothing_given, bool stopped) const
{
    if (empty_goes) {
        return Elided::swap;
    }
    if (nothing_given) {
        return Elided::nothing_given;
    }
    return stopped ? elided_ : Elided::no;
}

void GridModel::elided_assignment(std::int64_t i, GridEvent& event, Elided how)
{
    elided_ = how;
    copies_before_assignment_ = true;
    assignment(i, event, true);
    copies_.push_back(temporary_);
    event.elision = how == Elided::open            ? GridEvent::Elision::open
                    : how == Elided::nothing_given ? GridEvent::Elision::nothing_given
                                                   : GridEvent::Elision::swap;
    if (how == Elided::nothing_given && !rows_hold_none_) {
        // Where the allocator's line after this one shows it.
        event.given = give_back_empty_row_block(i);
    }
}

void GridModel::elided_parameter_released(std::int64_t i, GridEvent& event)
{
    const bool open = elided_ == Elided::open;
    event.record.facts.role = open ? Role::temporary : Role::parameter;
    event.record.facts.undo = Role::none;
    event.note = open ? GridEvent::Note::elided_open : GridEvent::Note::elided_parameter;
    event.block = BlockName{'Z', i};
    event.holds_block = !rows_hold_none_;
    event.given = false;
    if (open) {
        // A temporary whose pointer the row kept gives back the block the
        // row took: a later block where it lies proves it.
        const BlockEvent taken = row_block(i);
        ownership_.took_temporary(i, taken.name, temporary_line_, assignment_line_, lines_.number(), false);
        if (length_ > 0) {
            swapped_at_[taken.address] =
                Swap{i, temporary_line_, assignment_line_, lines_.number(), BlockName{'Z', i}, 0, true, 0};
        }
    }
    if (elided_ == Elided::nothing_given) {
        event.note = GridEvent::Note::elided_nothing_given;
        event.record.facts.role = Role::temporary;
        // A temporary that still held the block the row took, and whose
        // destructor gives nothing back, shares it with the row; where a
        // destructor was seen to give its block back, the temporary held
        // none any more.
        if (!destructor_gives_back_) {
            ownership_.took_unreleased(i, row_block(i).name, temporary_line_, assignment_line_, lines_.number());
        }
        return;
    }
    if (!rows_hold_none_) {
        event.given = give_back_empty_row_block(i);
        destructor_gives_back_ = destructor_gives_back_ || (event.given && lab_.shown());
    }
    if (open) {
        // The C library's report of a give-back here may be of either.
        last_released_ = Released{BlockName{'T', i}, line_told(), false, !rows_hold_none_, BlockName{'Z', i}, 0};
    }
}

void GridModel::parameter_kept(std::int64_t i, const BlockEvent& taken, std::int64_t taken_on, GridEvent& event)
{
    ownership_.kept_parameter(i, taken.name, taken_on, assignment_line_, lines_.number(), true);
    event.note = GridEvent::Note::parameter_kept;
    event.block = taken.name;
    event.given = give_back(taken);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then its copy's address, as the lines show them
void GridModel::parameter_copy_again(std::int64_t i, std::uint64_t address)
{
    reassigned_row_ = i;
    swap_copy_ = address;
    copy_line_ = take_row_block(BlockName{'E', i}, address, {"a new block of ", i, "'s by-value parameter's own"});
    // Taken where the row's own block lay, this line proves that block given
    // back: the row points at a block given back, which is not read.
    if (ownership_.gone(i)) {
        std::string why = "it takes a block where ";
        append_name(why, ownership_.block_of(i));
        rejection_.fail(row_label(i) + " holding a block of its own, as a copy and swap assigns it again",
                        why + ", the block the row holds, lay: given back before, as line " +
                            decimal(ownership_.gone_on(i)) + " did");
    }
    replaced_ = row_block(i);
    replaced_taken_ = ownership_.taken(i);
    replaced_since_ = ownership_.since(i);
    replaced_held_ = true;
    replaced_gone_on_ = 0;
}

void GridModel::swapped_again(std::int64_t i, GridEvent& event)
{
    assignment_line_ = lines_.number();
    copies_[static_cast<std::size_t>(i)] = swap_copy_;
    row_at_address_.clear(); // made again, as it was, on its next use
    copied_again_.insert(i);
    const BlockName own{'E', i};
    ownership_.holds(i, own, Ownership::How::copy, copy_line_, assignment_line_);
    teller_.holds(i, &own, length_);
    event.swaps = true;
    event.note = GridEvent::Note::reassigned;
    event.block = replaced_.name;
    event.length = length_;
    event.given = false;
}

void GridModel::swapped_again_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::parameter;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::swapped_parameter_again;
    event.block = replaced_.name;
    event.given = false;
    const BlockEvent taken = row_block(i);
    if (!lab_.shown()) {
        // As in the rows' own copy and swap, an operator= that kept the
        // parameter's pointer writes the same lines.
        give_back_replaced();
        event.given = true;
        ownership_.kept_parameter(i, taken.name, copy_line_, assignment_line_, lines_.number(), false);
        swapped_at_[taken.address] =
            Swap{i, copy_line_, assignment_line_, lines_.number(), replaced_.name, replaced_.address, false, 0};
        handed_at_[replaced_.address] = Handed{lines_.number(), taken.name, taken.address};
        return;
    }
    if (lab_.passed_on(replaced_)) {
        give_back_replaced();
        lab_.owe(replaced_, LineKind::give_back);
        event.given = true;
        return;
    }
    if (lab_.passed_on(taken)) {
        // The row points at a block given back; its old one is left behind.
        parameter_kept(i, taken, copy_line_, event);
        return;
    }
    if (destructor_gives_back_) {
        std::string expected =
            "the by-value parameter's release, then the allocator's give-back of the row's old block ";
        append_name(expected, replaced_.name);
        rejection_.fail(expected);
    }
}

std::int64_t GridModel::row_assigned_after_copy(std::size_t k)
{
    if (lines_.state_at(k) != LineSource::State::line || lines_.line_at(k).kind != LineKind::copy_block) {
        return -1;
    }
    std::size_t n = k + 1;
    while (lines_.state_at(n) == LineSource::State::line && lines_.line_at(n).kind == LineKind::copy_element) {
        ++n;
    }
    if (lines_.state_at(n) != LineSource::State::line || lines_.line_at(n).kind != LineKind::assignment) {
        return -1;
    }
    const std::uint64_t address = lines_.line_at(n).address;
    return row_index_at(address);
}

void GridModel::reassignment(std::int64_t i, GridEvent& event)
{
    const BlockEvent block = row_block(i);
    assignment_line_ = lines_.number();
    reassigned_row_ = i;
    event.block = block.name;
    replaced_ = block;
    replaced_taken_ = ownership_.taken(i);
    replaced_since_ = ownership_.since(i);
    event.release = GridEvent::Release::given_back;
    const bool gone = ownership_.gone(i);
    replaced_gone_on_ = gone ? ownership_.gone_on(i) : assignment_line_;
    if (gone) {
        // The row points at a block given back already, which its
        // operator= gives back a second time, as the allocator's line says;
        // or, giving nothing back, leaves.
        if (lab_.given_back_before_follows(block)) {
            ownership_.destroyed(i, lines_.number());
            lab_.owe(block, LineKind::given_back_before);
        }
        event.release = GridEvent::Release::gone_before;
        event.given = false;
        replaced_held_ = false;
    } else {
        event.given = give_back(block);
        replaced_held_ = !event.given;
    }
    teller_.holds(i, nullptr, 0);
    event.length = length_;
    event.note = GridEvent::Note::reassigned;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then its copy's address, as the line shows them
void GridModel::copy_again(std::int64_t i, std::uint64_t address)
{
    copies_[static_cast<std::size_t>(i)] = address;
    row_at_address_.clear(); // made again, as it was, on its next use
    copied_again_.insert(i);
    from_temporary_.erase(i);
    take_copy(i, {"a new block of ", i, "'s own"});
}

std::int64_t GridModel::temporary_assigned_ahead(std::size_t start)
{
    // Where the rows' deep_copy was seen to keep the other row's pointer, no
    // cell line after this copy shows which block the row holds.
    if (rows_ <= 0 || rows_finished_ != rows_ || length_ <= 0 || copies_keep_ ||
        lines_.state_at(start) != LineSource::State::line) {
        return -1;
    }
    const TranscriptLine& first = lines_.line_at(start);
    if (first.kind != LineKind::temporary_element || first.number != 0 || first.length != length_) {
        return -1;
    }
    std::size_t k = start;
    const auto next_program_line = [this, &k]() {
        k = lines_.past_allocator_lines(k + 1);
        return lines_.state_at(k) == LineSource::State::line ? lines_.line_at(k).kind : LineKind::unknown;
    };
    for (std::int64_t element = 1; element < length_; ++element) {
        if (next_program_line() != LineKind::temporary_element) {
            return -1;
        }
    }
    if (next_program_line() != LineKind::assignment) {
        return -1;
    }
    const std::int64_t i = row_index_at(lines_.line_at(k).address);
    return i >= 0 && next_program_line() == LineKind::copy_block ? i : -1;
}

void GridModel::temporary_again(std::int64_t i, std::uint64_t address)
{
    temporary(i, address, length_);
}

void GridModel::assigned_from_temporary(std::int64_t i)
{
    from_temporary_.insert(i);
}

void GridModel::temporary_again_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::temporary;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::none;
    event.given = give_back_temporary(i);
    destructor_gives_back_ = destructor_gives_back_ || (event.given && lab_.shown());
}

void GridModel::reassigned_parameter_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::parameter;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::reassigned_parameter;
    event.block = replaced_.name;
    event.given = false;
    if (!lab_.shown()) {
        // It may have shared a row's pointer and given its block back: what
        // is read from there may be anything.
        value_open_ = true;
        return;
    }
    Ownership::ParameterGaveBack given{i, replaced_.name, replaced_taken_, replaced_since_, assignment_line_,
                                       0, lines_.number()};
    // The allocator's line shows it give back the row's old block: the row
    // was assigned to itself, and the parameter shares its pointer. Where
    // the operator= gave it back already, this is the second time.
    if (!replaced_held_ && lab_.given_back_before_follows(replaced_)) {
        lab_.owe(replaced_, LineKind::given_back_before);
        given.gone_on = replaced_gone_on_;
        ownership_.parameter_gave_back(given);
        event.note = GridEvent::Note::reassigned_parameter_again;
        return;
    }
    if (replaced_held_ && lab_.passed_on(replaced_)) {
        give_back_replaced();
        lab_.owe(replaced_, LineKind::give_back);
        ownership_.parameter_gave_back(given);
        event.note = GridEvent::Note::reassigned_parameter_shares;
        event.given = true;
        return;
    }
    // Or another row's block: the parameter is a copy of that row, which it
    // leaves pointing at a block given back, or gives back a second time.
    for (std::int64_t j = 0; j < rows_; ++j) {
        if (j == i || static_cast<std::size_t>(j) >= copies_.size()) {
            continue;
        }
        const BlockEvent block = row_block(j);
        const bool gone = ownership_.gone(j);
        if (gone ? !lab_.given_back_before_follows(block) : !lab_.passed_on(block)) {
            continue;
        }
        given.block = block.name;
        given.taken = ownership_.taken(j);
        given.since = ownership_.since(j);
        given.gone_on = gone ? ownership_.gone_on(j) : 0;
        ownership_.parameter_gave_back(given);
        event.block = block.name;
        if (gone) {
            lab_.owe(block, LineKind::given_back_before);
            event.note = GridEvent::Note::reassigned_parameter_again;
        } else {
            event.given = give_back(block);
            event.note = GridEvent::Note::reassigned_parameter_shares;
        }
        return;
    }
    // A parameter that copies a row shares its pointer, or holds a copy a
    // request took before the operator=; with the requests library each
    // give-back writes a line. It may hold a pointer nothing gives back:
    // where no destructor was seen to give a block back, no line need follow.
    if (!parameters_share_ && !destructor_gives_back_) {
        return;
    }
    rejection_.fail("the by-value parameter's release, then the allocator's give-back of the block it shares with "
                    "the row it copies");
}

// A block of a row's size at `address`, which the request outstanding must
// have taken, taken: the line it was taken on.
std::int64_t GridModel::take_row_block(const BlockName& name, std::uint64_t address, const Expected& expected)
{
    BlockEvent block = row_sized(name, address);
    lab_.request_for(block, expected);
    take(block, expected);
    return taken_line(block);
}

// Row i's own block, at the address copies_ keeps for it, taken and held.
void GridModel::take_copy(std::int64_t i, const Expected& expected)
{
    const BlockName own{'E', i};
    copy_line_ = take_row_block(own, copies_[static_cast<std::size_t>(i)], expected);
    ownership_.holds(i, own, Ownership::How::copy, copy_line_, lines_.number());
    teller_.holds(i, &own, length_);
}

void GridModel::shallow_copy(std::int64_t i)
{
    copies_.push_back(temporary_);
    const BlockName kept{'T', i};
    ownership_.shallow_copy(i, kept, temporary_line_, assignment_line_, lines_.number());
    // The row has held it since its operator=, which only this line proves.
    teller_.holds(i, &kept, length_, assignment_line_);
}

void GridModel::temporary_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::temporary;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::none;
    if (parameter_gave_back_) {
        // The parameter gave the shared block back: this is its second give-back.
        const BlockEvent block = row_sized(BlockName{'T', i}, temporary_);
        lab_.owe(block, LineKind::given_back_before);
        ownership_.shared_destroyed_again(i, block.name, temporary_line_, assignment_line_, parameter_line_,
                                          lines_.number(), true);
        last_released_ = Released{block.name, line_told(), true, false, BlockName{}};
        event.note = GridEvent::Note::temporary_gone_before;
        event.given = false;
        parameter_line_ = 0;
        parameter_gave_back_ = false;
        return;
    }
    event.given = !temporary_holds_none_ && give_back_temporary(i);
    destructor_gives_back_ = destructor_gives_back_ || (event.given && lab_.shown());
    if (temporary_holds_none_) {
        event.note = GridEvent::Note::holds_none;
    }
    if (unshown_blocks_ && length_ > 0) {
        // The row may hold it, as its cells will show.
        temporaries_.add(i, Temporaries::Temporary{temporary_, temporary_line_, lines_.number()});
    }
    if (parameter_line_ > 0) {
        // The parameter may have given the shared block back already.
        ownership_.shared_destroyed_again(i, BlockName{'T', i}, temporary_line_, assignment_line_, parameter_line_,
                                          lines_.number(), false);
        last_released_.gone_on = parameter_line_;
        parameter_line_ = 0;
        return;
    }
    if (length_ > 0) {
        temporaries_.add(i, Temporaries::Temporary{temporary_, temporary_line_, lines_.number()});
    }
}

bool GridModel::parameter_copy_unshown(std::int64_t i)
{
    // A temporary of no Elements leaves no cell to show the block, which
    // only the allocator's lines can show then, by a request of its own: a
    // copy of no Elements that keeps a null pointer asks for none either.
    const bool empty_shown = lab_.shown() && lab_.requests_unshown() >= 2;
    if ((length_ < 0 || (length_ == 0 && !empty_shown)) || lines_.state() != LineSource::State::line ||
        lines_.current().kind != LineKind::assignment) {
        return false;
    }
    const std::uint64_t address = lines_.current().address;
    // Row 1's line is the first to show where it lies.
    if (!is_row_at(i, address) && (i != 1 || row_size_known())) {
        return false;
    }
    std::size_t k = 0;
    const auto next_program_line = [this, &k]() {
        k = lines_.past_allocator_lines(k + 1);
        return lines_.ahead_state(k) == LineSource::State::line ? lines_.ahead(k).kind : LineKind::unknown;
    };
    // The parameter's release, the temporary's, then the row's line.
    const std::array<LineKind, 3> wanted = {LineKind::row_released, LineKind::row_released, LineKind::row_finished};
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](LineKind kind) {
                           return next_program_line() == kind;
                       }) &&
           lines_.ahead(k).address == address;
}

void GridModel::unshown_assignment(std::int64_t i, GridEvent& event)
{
    unshown_blocks_ = true;
    assignment(i, event, true);
    if (!lab_.shown()) {
        return;
    }
    // What is outstanding once a temporary of no Elements took its request.
    std::uint64_t requested = 0;
    const bool copied = lab_.next_request_at(requested);
    // The allocator's lines show the parameter's copy: the request before
    // this line took its block, or none was made, as the compiler's copy
    // constructor shares the temporary's.
    if (copied) {
        const BlockName own{'E', i};
        const std::int64_t taken = take_row_block(own, requested, {"a block of ", i, "'s by-value parameter's own"});
        copies_.back() = requested;
        ownership_.holds(i, own, Ownership::How::copy, taken, lines_.number());
        teller_.holds(i, &own, length_);
        event.note = GridEvent::Note::unshown_parameter_copied;
        return;
    }
    copies_.back() = temporary_;
    const BlockName kept{'T', i};
    ownership_.took_unrequested(i, kept, temporary_line_, lines_.number());
    teller_.holds(i, &kept, length_);
    event.note = GridEvent::Note::unshown_parameter_shared;
}

// The swap handed the parameter the row's empty block, which it gives back.
void GridModel::unshown_parameter_released(std::int64_t i, GridEvent& event)
{
    // Whether it shares the temporary's pointer the row's cells will show.
    event.record.facts.role = Role::parameter;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::unshown_parameter;
    const BlockEvent empty = empty_row_block(i);
    event.block = empty.name;
    if (!lab_.shown()) {
        // It may share the temporary's pointer, which it would give back.
        parameter_line_ = lines_.number();
        event.given = give_back_empty_row_block(i);
        return;
    }
    // The allocator's lines show where the empty block went: with the
    // parameter, after a swap; at the operator= already; or the parameter
    // gives back the block the row took from it, as an operator= that kept
    // its pointer leaves it, with no swap.
    const bool gone = !heap_.holds_at(empty.storage_start(), empty.name);
    const EmptyGoes goes = gone ? EmptyGoes::at_assignment : EmptyGoes::with_parameter;
    if (empty_goes_ != EmptyGoes::unknown && empty_goes_ != goes) {
        rejection_.fail("the by-value parameter's release as every row's",
                        "every row is assigned by the same operator=");
    }
    empty_goes_ = goes;
    const BlockEvent taken = row_block(i);
    if (lab_.passed_on(taken)) {
        parameter_kept(i, taken, ownership_.taken(i), event);
        return;
    }
    if (gone) {
        event.note = GridEvent::Note::unshown_parameter_empty_gone;
        event.given = false;
        return;
    }
    event.given = give_back_empty_row_block(i);
}

void GridModel::check_all_shown() const
{
    for (std::int64_t r = 0; unshown_blocks_ && static_cast<std::size_t>(r) < copies_.size(); ++r) {
        check_shown(r);
    }
}

void GridModel::unshown_block_at(std::int64_t i, std::uint64_t cell)
{
    if (!block_unshown(i)) {
        return;
    }
    if (cell == 0) {
        rejection_.fail(row_label(i) + "'s first cell in a block", "no allocator hands out address 0");
    }
    copies_[static_cast<std::size_t>(i)] = cell;
    row_at_address_.clear(); // made again, as it was, on its next use
    const Temporaries::Temporary its = temporaries_.of(i);
    // Its operator= is the line before the parameter's release, which comes
    // right before the temporary's.
    const std::int64_t assigned = its.released - 2;
    if (temporaries_.has(i) && its.address == cell) {
        // The parameter shared the temporary's pointer, which the row took.
        const BlockName kept{'T', i};
        ownership_.took_shared(i, kept, its.taken, assigned, its.released, lines_.number(),
                               temporaries_.place_taken_again(i));
        teller_.holds(i, &kept, length_, assigned);
        return;
    }
    // A copy of its own, which a copy constructor made with no line: the
    // temporary's release gave back its block only once.
    ownership_.withdraw_possible(FaultKind::double_give_back, Ownership::How::shared, its.released, BlockName{'T', i});
    BlockEvent block = row_sized(BlockName{'E', i}, cell);
    block.taken_on = assigned;
    const Expected expected{"a block of ", i, "'s own, at its first cell"};
    take(block, expected);
    ownership_.holds(i, block.name, Ownership::How::copy, assigned, assigned);
    teller_.holds(i, &block.name, length_, assigned);
    // An operator= that kept the parameter's pointer, with no swap, writes
    // the same lines: then the parameter gave this block back.
    ownership_.kept_parameter(i, block.name, assigned, assigned, lines_.number(), false, its.released - 1);
    // A block taken later where this one lies proves it.
    swapped_at_[cell] = Swap{i, assigned, assigned, its.released - 1, BlockName{'Z', i}, 0, false, lines_.number()};
}

std::int64_t GridModel::unshown_reassigned_row(std::size_t k)
{
    if (!unshown_blocks_ || !lab_.shown() || rows_ <= 0 || rows_finished_ != rows_) {
        return -1;
    }
    k = lines_.past_allocator_lines(k);
    if (lines_.state_at(k) != LineSource::State::line || lines_.line_at(k).kind != LineKind::assignment ||
        lines_.ahead_state(k + 1) != LineSource::State::line || lines_.ahead(k + 1).kind != LineKind::row_released) {
        return -1;
    }
    const std::uint64_t address = lines_.line_at(k).address;
    return row_index_at(address);
}

void GridModel::unshown_reassignment(std::int64_t i, GridEvent& event)
{
    std::uint64_t requested = 0;
    if (!lab_.next_request_at(requested)) {
        rejection_.fail("the request for the by-value parameter's copy before " + row_label(i) + "'s assignment");
    }
    parameter_copy_again(i, requested);
    swapped_again(i, event);
    event.note = GridEvent::Note::unshown_reassigned;
}

// A row whose block no line has shown cannot be told: what it gives back
// only its cells could have said.
void GridModel::check_shown(std::int64_t r) const
{
    if (block_unshown(r)) {
        rejection_.fail(row_label(r) + "'s first cell line, which shows the block it took from its by-value parameter");
    }
}

// What the parameter held no line shows: the temporary's block, shared, if
// the compiler's copy constructor made it, or a copy of its own. The
// allocator's line after it shows which: the temporary's block given back.
void GridModel::parameter_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::parameter;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::by_value_parameter;
    parameter_line_ = lines_.number();
    if (lab_.shown()) {
        event.note = GridEvent::Note::by_value_shared;
        event.given = give_back(row_sized(BlockName{'T', i}, temporary_));
        parameter_gave_back_ = event.given;
        parameters_share_ = parameters_share_ || event.given;
    }
    ownership_.compiler_copy(i, BlockName{'T', i}, temporary_line_, assignment_line_, lines_.number(),
                             parameter_gave_back_);
    if (!lab_.shown()) {
        // An operator= that returns its row by value writes the same lines.
        ownership_.returned_copy(i, ownership_.block_of(i), ownership_.taken(i), ownership_.since(i), lines_.number(),
                                 true);
        ownership_.maybe_returned_copy(i, lines_.number());
    }
}

void GridModel::returned_copy_released(std::int64_t i, GridEvent& event)
{
    event.record.facts.role = Role::returned;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::returned_copy;
    const BlockEvent own = row_block(i);
    event.block = own.name;
    event.given = give_back(own);
    ownership_.returned_copy(i, own.name, ownership_.taken(i), ownership_.since(i), lines_.number());
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the address its line shows
bool GridModel::kept_temporary(std::int64_t i, std::uint64_t cell)
{
    if (!temporaries_.has(i) || !ownership_.holds_copy(i)) {
        return false;
    }
    const Temporaries::Temporary its = temporaries_.of(i);
    if (its.address != cell) {
        return false;
    }
    const BlockName kept{'T', i};
    // The allocator's line showed it go, or that it never went; without the
    // allocator's lines, a later block at its address proves it went.
    const bool still_held = lab_.shown() && heap_.holds_at(its.address, kept);
    ownership_.copy_kept_temporary(i, kept, its.taken, still_held ? 0 : its.released, lines_.number(),
                                   lab_.shown() || temporaries_.place_taken_again(i));
    copies_[static_cast<std::size_t>(i)] = its.address;
    copies_keep_ = true;
    // The row has held it since its deep_copy, which only this line proves.
    teller_.holds(i, &kept, length_, ownership_.since(i));
    return true;
}

void GridModel::copy_or_kept(std::int64_t i, GridEvent& event)
{
    ownership_.maybe_shallow_copy(i, BlockName{'T', i}, temporary_line_, assignment_line_, lines_.number());
    temporary_released(i, event);
    event.note = GridEvent::Note::copy_or_kept;
}

void GridModel::row_finished(std::int64_t i)
{
    ++rows_finished_;
    if (teller_.wants_facts()) {
        LineFacts& facts = teller_.event().record.facts;
        facts.row_address_known = true;
        facts.row_address = row_address(i);
    }
}

void GridModel::row_released(std::int64_t r, bool only_row_zero, GridEvent& event)
{
    event.release = give_back_row_block(r);
    event.block = ownership_.block_of(r);
    teller_.holds(r, nullptr, 0);
    event.record.facts.role = Role::row;
    event.record.facts.undo = Role::none;
    event.note = GridEvent::Note::none;
    if (r != 0) {
        return;
    }
    if (!only_row_zero) {
        event.rows_block_given = give_back_rows_block();
        event.note = GridEvent::Note::rows_block_follows;
        return;
    }
    // Row 0 alone destroyed: the block of rows goes back from row 0, which
    // is not where its storage starts, and no other row is ever destroyed.
    for (std::int64_t other = 1; other < rows_; ++other) {
        ownership_.never_destroyed(other, lines_.number());
    }
    event.note = GridEvent::Note::rows_left_behind;
    event.rows = rows_;
    if (lab_.shown()) {
        BlockEvent block;
        block.name = BlockName{'G', 0};
        block.address_known = true;
        block.address = rows_block_;
        AllocatorLines::requested_by(block, lab_.rows_request());
        lab_.owe(block, LineKind::not_a_start);
    } else {
        ownership_.not_the_start(0, rows_line_, lines_.number());
    }
}

// Storage failures -------------------------------------------------------------

void GridModel::empty_rows_taken(std::int64_t made)
{
    BlockEvent block;
    block.name = BlockName{'G', 0};
    if (lab_.shown()) {
        AllocatorLines::requested_by(block, lab_.rows_request());
    }
    take(block, {"the grid's block of rows"});
    for (std::int64_t k = 0; k < made; ++k) {
        take_empty_row_block(k);
    }
}

void GridModel::empty_row_destroyed(std::int64_t r, GridEvent& event)
{
    event.release = give_back(empty_row_block(r)) ? GridEvent::Release::given_back : GridEvent::Release::kept;
    event.block = BlockName{'Z', r};
    event.holds_block = true;
    teller_.holds(r, nullptr, 0);
    event.record.facts.role = Role::row;
    event.record.facts.undo = Role::row;
}

// Row r as the failure passes out: it gives back what it holds.
void GridModel::row_destroyed(std::int64_t r, GridEvent& event)
{
    check_shown(r);
    const std::int64_t failed_row = summary_.failed_row;
    const bool its_copy_failed = summary_.detail == EndingDetail::copy_failed && !failed_before_assignment_;
    event.holds_block = true;
    if (r > failed_row || (r == failed_row && !its_copy_failed)) {
        event.release = give_back_empty_row_block(r) ? GridEvent::Release::given_back : GridEvent::Release::kept;
        event.block = BlockName{'Z', r};
    } else if (r == failed_row) {
        const BlockEvent empty = empty_row_block(r);
        if (lab_.shown() && lab_.given_back_before_follows(empty)) {
            // Its operator= gave the empty block back and let the copy fail
            // before it took another: the row still points at the empty
            // block, and gives it back a second time.
            ownership_.destroyed(r, line_told());
            lab_.owe(empty, LineKind::given_back_before);
            event.release = GridEvent::Release::gone_before;
            event.block = empty.name;
        } else {
            event.holds_block = false; // its empty one went back before the copy
        }
    } else {
        event.release = give_back_row_block(r);
        event.block = ownership_.block_of(r);
    }
    teller_.holds(r, nullptr, 0);
    event.record.facts.role = Role::row;
    event.record.facts.undo = Role::row;
}

// Row 0 is the last to be destroyed, and the block of rows goes after it.
void GridModel::rows_block_after(std::int64_t r, GridEvent& event)
{
    event.note = GridEvent::Note::none;
    if (r == 0) {
        event.rows_block_given = give_back_rows_block();
        event.note = GridEvent::Note::rows_block_follows;
    }
}

void GridModel::temporary_failed(std::int64_t i)
{
    fails_at(i, EndingDetail::temporary_failed);
    // Only row 0's temporary can fail without a request: a negative length
    // is rejected before any is made.
    lab_.check_failed_request(i == 0 && length_ < 0, bytes_of(length_), length_ >= 0);
}

void GridModel::parameter_copy_failed(std::int64_t i, GridEvent& event)
{
    fails_at(i, EndingDetail::copy_failed);
    failed_before_assignment_ = true;
    take_empty_temporary(i);
    lab_.check_failed_request(false, bytes_of(length_), true);
    event.given = give_back_temporary(i);
    event.record.facts.role = Role::temporary;
    event.record.facts.undo = Role::temporary;
    event.note = GridEvent::Note::parameter_copy_failed;
}

void GridModel::copy_failed(std::int64_t i, GridEvent& event)
{
    fails_at(i, EndingDetail::copy_failed);
    lab_.check_failed_request(false, bytes_of(length_), true);
    event.given = give_back_temporary(i);
    // operator= set arr1 to nullptr and len to the temporary's length before
    // the copy's request, which the lab's line shows failing.
    const std::int64_t refused = teller_.failed_request_line();
    teller_.holds(i, nullptr, length_, lab_.shown() && refused > assignment_line_ ? refused : 0);
    event.record.facts.role = Role::temporary;
    event.record.facts.undo = Role::temporary;
}

void GridModel::reported_bad_give_back(FaultKind kind, std::string_view report, std::int64_t after, bool or_rows_block)
{
    summary_.stopped_by = StoppedBy::c_library;
    summary_.last_words = std::string(report);
    const Released& last = last_released_;
    if (last.line > 0 && last.line == after) {
        const BlockName block_of_rows{'G', 0};
        const bool either = last.either || or_rows_block;
        ownership_.reported(kind, last.either ? last.earlier : last.block, last.line, lines_.number(),
                            either ? (last.either ? &last.block : &block_of_rows) : nullptr, last.gone_on, !run_over_);
        if (kind == FaultKind::double_give_back && !last.either && last.block.kind == 'T' && last.gone_on > 0) {
            ownership_.returned_ruled_out(last.block.row, last.gone_on);
        }
    }
}

void GridModel::reported_uncaught(std::string_view exception)
{
    if (summary_.stopped_by != StoppedBy::uncaught_exception) {
        summary_.stopped_by = StoppedBy::uncaught_exception;
        summary_.last_words = std::string(exception);
    }
}

void GridModel::ends(Ending ending, EndingDetail detail)
{
    if (ending == Ending::stopped) {
        summary_.torn_down = run_over_;
    }
    summary_.ending = ending;
    summary_.detail = detail;
}

void GridModel::fails_at(std::int64_t row, EndingDetail detail)
{
    summary_.failed_row = row;
    summary_.detail = detail;
}

// Without the requests, the grid's shape tells how many there were: the
// block of rows, then each row's empty block, temporary and copy; or, when
// a negative length stopped row 0, the block and the empty rows.
std::int64_t GridModel::requests_made() const
{
    const bool stopped = summary_.ending == Ending::storage_failure;
    const bool length_rejected = summary_.detail == EndingDetail::temporary_failed && summary_.failed_row == 0;
    if (rows_ < 0 || (stopped && !length_rejected)) {
        return -1;
    }
    // A shallow copy asks for no copy.
    return stopped ? 1 + rows_ : 1 + 2 * rows_ + heap_.taken_of('E');
}

// The heap ----------------------------------------------------------------

// Without the allocator's lines, a block taken where a swapped row's block
// still lies proves that block went back: only the row's own parameter can
// have given it back, as its release did, where the operator= kept the
// parameter's pointer with no swap. The row's empty block never went to
// the parameter, so it did not go back then either.
void GridModel::kept_block_taken_again(std::uint64_t address)
{
    const auto handed = handed_at_.find(address);
    if (handed != handed_at_.end()) {
        // The parameter gave back the block the row handed it: a swap, with
        // no shallow copy.
        ownership_.withdraw_possible(FaultKind::shallow_copy, Ownership::How::kept_parameter, handed->second.released,
                                     handed->second.taken);
        swapped_at_.erase(handed->second.address);
        handed_at_.erase(handed);
    }
    const auto found = swapped_at_.find(address);
    if (found == swapped_at_.end()) {
        return;
    }
    const Swap swap = found->second;
    swapped_at_.erase(found);
    const BlockEvent block = row_block(swap.row);
    // A row assigned again since holds another block by now.
    if (block.address != address || !heap_.holds_at(block.storage_start(), block.name) || ownership_.gone(swap.row)) {
        return;
    }
    if (!heap_.give_back(block)) {
        rejection_.fail("a line that gives back only blocks still held", heap_.conflict());
    }
    ownership_.given_back(block.name, swap.released, true);
    if (swap.said > 0) {
        ownership_.withdraw_possible(FaultKind::shallow_copy, Ownership::How::kept_parameter, swap.said, block.name);
    }
    if (swap.elided) {
        // The records show it go where this line proves it gone, so that
        // they add up to the summary; the row's empty block went back either
        // way.
        BlockEvent gone = block;
        gone.taken_on = 0;
        teller_.event().record.given_back.push_back(gone);
        ownership_.took_temporary(swap.row, block.name, swap.taken, swap.assigned, lines_.number(), true,
                                  swap.released);
        return;
    }
    ownership_.kept_parameter(swap.row, block.name, swap.taken, swap.assigned, lines_.number(), true, swap.released);
    const BlockEvent given_to_parameter =
        swap.handed.kind == 'Z' ? empty_row_block(swap.row) : row_sized(swap.handed, swap.handed_at);
    if (!heap_.keep(given_to_parameter)) {
        rejection_.fail("a line that gives back only blocks still held", heap_.conflict());
    }
}

void GridModel::take(BlockEvent block, const Expected& expected)
{
    if (block.address_known && block.name.kind != 'G' && block.address % geometry::element_alignment != 0) {
        rejection_.fail(expected.text(), "a block of Elements at " + hex(block.address) + " is not a multiple of " +
                                             count_text(geometry::element_alignment) + ", an Element's alignment");
    }
    if (!lab_.shown() && block.address_known && !swapped_at_.empty()) {
        kept_block_taken_again(block.address);
    }
    if (!heap_.take(block, lines_.number())) {
        rejection_.fail(expected.text(), heap_.conflict());
    }
    if (block.address_known) {
        widest_ = std::max(widest_, block.address);
    }
    const bool watched = !lab_.shown() && rows_line_ > 0 && block.address_known && block.name.kind != 'G';
    if (watched && block.storage_start() < rows_start_) {
        const std::uint64_t end = block.storage_start() + std::max<std::uint64_t>(block.bytes, 1);
        if (end > highest_before_rows_.end) {
            highest_before_rows_ = Before{end, block.name, lines_.number()};
        }
    }
    if (watched && block.storage_start() > rows_last_ && block.storage_start() < lowest_past_rows_.start) {
        lowest_past_rows_ = Past{block.storage_start(), block.name, lines_.number()};
    }
    teller_.event().record.taken.push_back(block);
}

bool GridModel::give_back(BlockEvent block, bool shown)
{
    const bool lab = lab_.shown();
    if (lab && !shown && !lab_.passed_on(block)) {
        teller_.event().cut = lines_.ahead_state(1) == LineSource::State::end;
        return false;
    }
    if (!heap_.give_back(block)) {
        rejection_.fail("a line that gives back only blocks still held", heap_.conflict());
    }
    ownership_.given_back(block.name, line_told(), lab);
    if (last_released_.line != line_told()) {
        last_released_ = Released{block.name, line_told(), false, false, BlockName{}};
    } else if (!last_released_.before) {
        last_released_ = Released{block.name, line_told(), false, true, last_released_.block};
    }
    block.taken_on = 0;
    teller_.event().record.given_back.push_back(block);
    if (lab && !shown) {
        lab_.owe(block, LineKind::give_back);
    }
    return true;
}

void GridModel::check_clear_of(const BlockEvent& storage, const char* expected)
{
    if (!heap_.clear_of(storage)) {
        rejection_.fail(expected, heap_.conflict());
    }
}

void GridModel::rows_block_undone(const BlockEvent& block)
{
    take(block, {"the grid's block of rows"});
    give_back(block, true);
}

void GridModel::kept_by_allocator(const BlockEvent& block)
{
    if (!heap_.keep(block)) {
        rejection_.fail("a line of the transcript", heap_.conflict());
    }
}

void GridModel::given_back_from_row_zero(std::uint64_t offset, std::int64_t taken)
{
    ownership_.not_the_start(offset, taken, lines_.number());
}

void GridModel::rows_never_destroyed()
{
    for (std::int64_t r = 0; r < rows_; ++r) {
        ownership_.never_destroyed(r, lines_.number());
    }
    ends(Ending::normal);
    run_returns();
}

void GridModel::given_back_by_delete(const BlockEvent& block)
{
    kept_by_allocator(block);
    ownership_.refused(block.name);
    ownership_.delete_for_array(block.name, heap_.taken_by_last_given_back(block.name), lines_.number());
}

void GridModel::not_requested(std::uint64_t address)
{
    BlockEvent storage;
    storage.address_known = true;
    storage.address = address;
    storage.bytes_known = true;
    storage.bytes = 1;
    check_clear_of(storage, "a give-back of storage no block holds");
    ownership_.not_requested(address, lines_.number());
}

void GridModel::leaked(const BlockName& block, std::int64_t request, std::int64_t taken)
{
    ownership_.leak(block, request, taken, lines_.number());
}

bool GridModel::give_back_temporary(std::int64_t i)
{
    BlockEvent block = row_sized(BlockName{'T', i}, temporary_);
    // Only the allocator shows where a temporary of no Elements lies, or a
    // constructor that names its Element 0.
    block.address_known = length_ > 0 || lab_.shown() || temporary_named_;
    temporary_named_ = false;
    return give_back(block);
}

void GridModel::empty_named(std::int64_t r, bool temporary, std::uint64_t address, GridEvent& event)
{
    BlockEvent block;
    block.name = BlockName{temporary ? 'T' : 'Z', r};
    block.address_known = true;
    block.address = address;
    block.bytes_known = true;
    if (temporary) {
        const Expected expected{"", r, "'s temporary of no Elements in a block of its own"};
        lab_.request_for(block, expected);
        take(block, expected);
        temporary_ = address;
        temporary_line_ = lines_.number();
        temporary_named_ = true;
        event.note = GridEvent::Note::empty_temporary_named;
    } else {
        take(block, {"an empty block of ", r, "'s own"});
        empty_named_.push_back(address);
        event.note = GridEvent::Note::empty_row_named;
    }
    ownership_.past_the_block(block.name, 0, 0, lines_.number(), lines_.number(), false);
}

// A block of one row's Elements at `address`: a temporary or a row's own.
BlockEvent GridModel::row_sized(const BlockName& name, std::uint64_t address) const
{
    BlockEvent block;
    block.name = name;
    block.address_known = true;
    block.address = address;
    block.bytes_known = true;
    block.bytes = row_bytes();
    return block;
}

// The block row r holds: its own copy, or the temporary's it kept.
BlockEvent GridModel::row_block(std::int64_t r) const
{
    const std::uint64_t address = copies_[static_cast<std::size_t>(r)];
    BlockEvent block = row_sized(ownership_.block_of(r), address);
    // No allocator hands out address 0: the temporary of no Elements a row
    // took, which no line shows.
    block.address_known = address != 0;
    return block;
}

// The row whose block's storage starts at `address`; -1 for none.
std::int64_t GridModel::row_at(std::uint64_t address)
{
    if (row_at_address_.empty()) {
        for (std::size_t r = 0; r < copies_.size(); ++r) {
            row_at_address_.emplace(copies_[r], static_cast<std::int64_t>(r));
        }
    }
    const auto row = row_at_address_.find(address);
    return row == row_at_address_.end() ? -1 : row->second;
}

bool GridModel::given_back_before_its_row(std::uint64_t address, BlockName& block)
{
    const std::int64_t r = row_at(address);
    if (r < 0 || ownership_.gone(r)) {
        return false;
    }
    const BlockEvent held = row_block(r);
    block = held.name;
    give_back(held, true);
    given_back_before_row_.insert(r);
    return true;
}

// The same give-back, of a block its row shared and the allocator has had
// back already: the grid's destructor gives it back a second time.
bool GridModel::given_back_again_before_its_row(std::uint64_t address, BlockName& block)
{
    const std::int64_t r = row_at(address);
    if (r < 0 || !ownership_.gone(r) || given_back_before_row_.count(r) != 0) {
        return false;
    }
    block = ownership_.block_of(r);
    ownership_.destroyed(r, lines_.number());
    given_back_before_row_.insert(r);
    return true;
}

// The block a row assigned again held before: the row holds its new block
// under the same name by now, so only the heap has the old one back.
void GridModel::give_back_replaced()
{
    replaced_held_ = false;
    if (!heap_.give_back(replaced_)) {
        rejection_.fail("a line that gives back only blocks still held", heap_.conflict());
    }
    BlockEvent given = replaced_;
    given.taken_on = 0;
    teller_.event().record.given_back.push_back(given);
}

bool GridModel::old_block_given_back_after_copy(std::uint64_t address, BlockName& block)
{
    if (replaced_held_ && replaced_.storage_start() == address && heap_.holds_at(address, replaced_.name)) {
        // A row of the filled grid that copies first, as in the grid.
        block = replaced_.name;
        give_back_replaced();
        return true;
    }
    if (copies_.empty()) {
        return false;
    }
    const BlockEvent old = empty_row_block(static_cast<std::int64_t>(copies_.size()) - 1);
    if (!old.address_known || old.storage_start() != address || !heap_.holds_at(address, old.name)) {
        return false;
    }
    block = old.name;
    give_back(old, true);
    return true;
}

// Row r's own block as it is destroyed; a block already given back is a
// double give-back, not given back again.
GridEvent::Release GridModel::give_back_row_block(std::int64_t r)
{
    check_shown(r);
    if (copy_holds_none(r)) {
        return GridEvent::Release::none_held;
    }
    const BlockEvent block = row_block(r);
    // The grid's destructor gave it back before the row's: a row that let go
    // of it (its pointer set to null) gives nothing back, which the lab's
    // lines show as no give-back at all.
    if (given_back_before_row_.count(r) != 0 && !lab_.given_back_before_follows(block)) {
        last_released_ = Released{block.name, line_told(), true, false, BlockName{}};
        return GridEvent::Release::gone_before;
    }
    if (!ownership_.destroyed(r, line_told())) {
        if (lab_.shown()) {
            lab_.owe(block, LineKind::given_back_before);
        }
        last_released_ = Released{block.name, line_told(), true, false, BlockName{}};
        return ownership_.gone_shown(r) ? GridEvent::Release::gone_before : GridEvent::Release::gone_unseen;
    }
    return give_back(block) ? GridEvent::Release::given_back : GridEvent::Release::kept;
}

bool GridModel::give_back_rows_block()
{
    BlockEvent block;
    block.name = BlockName{'G', 0};
    // A grid that failed while making its rows never showed the block.
    block.address_known = rows_line_ > 0;
    block.address = rows_block_;
    block.lead = rows_block_ - rows_start_;
    if (lab_.shown()) {
        AllocatorLines::requested_by(block, lab_.rows_request());
    }
    return give_back(block);
}

BlockEvent GridModel::empty_row_block(std::int64_t i) const
{
    BlockEvent block;
    block.name = BlockName{'Z', i};
    block.bytes_known = true;
    if (static_cast<std::size_t>(i) < empty_named_.size()) {
        block.address_known = true;
        block.address = empty_named_[static_cast<std::size_t>(i)];
    } else if (lab_.shown() && i < lab_.rows_requested()) {
        // Rows that hold a null pointer took no request.
        const AllocatorLines::Request& request = lab_.empty_request(i);
        block.address_known = true;
        block.address = request.address;
        AllocatorLines::requested_by(block, request);
    }
    return block;
}

void GridModel::take_empty_row_block(std::int64_t i)
{
    take(empty_row_block(i), {"an empty block of ", i, "'s own"});
}

bool GridModel::give_back_empty_row_block(std::int64_t i)
{
    // Without the allocator's lines the transcript proves an empty block
    // only as it goes; with them, the block of rows' line took them all.
    if (!lab_.shown() && static_cast<std::size_t>(i) >= empty_named_.size()) {
        BlockEvent block = empty_row_block(i);
        block.taken_on = rows_line_;
        take(block, {"an empty block of ", i, "'s own"});
    }
    return give_back(empty_row_block(i));
}

// The summary -------------------------------------------------------------

// The count in front of row 0: measured when the lab shows where the block of
// rows' storage starts; else 8 bytes on a run shown to be a 64-bit one, where
// x86-64 and AArch64 Linux agree, and 4 or 8 bytes on any other (x86 keeps the
// count alone, 32-bit ARM pads it to the Element's size).
CountFact GridModel::count_fact() const
{
    CountFact count;
    if (heap_.taken_of('G') == 0) {
        return count;
    }
    if (lab_.shown() && rows_line_ > 0) {
        count.by = CountFact::By::request;
        count.bytes_known = true;
        count.bytes = rows_block_ - lab_.rows_request().address;
        return count;
    }
    count.by = CountFact::By::abi;
    count.bytes_known = geometry::proven_wide(row_size_, widest_);
    count.bytes = count.bytes_known ? geometry::count_bytes(true) : 0;
    return count;
}

Summary GridModel::summary()
{
    Summary summary = summary_;
    summary.lines = teller_.last_line();
    summary.rows = rows_;
    summary.length = length_;
    summary.row_size = row_size_ > 0 ? static_cast<std::int64_t>(row_size_) : -1;
    summary.element_size = length_ >= 2 ? static_cast<std::int64_t>(element_size) : -1;
    summary.blocks_taken = heap_.taken();
    summary.blocks_given_back = heap_.given_back();
    summary.taken_rows_block = heap_.taken_of('G');
    summary.taken_empty = heap_.taken_of('Z');
    summary.taken_temporaries = heap_.taken_of('T');
    summary.taken_copies = heap_.taken_of('E');
    summary.taken_alone = heap_.taken_of('A');
    summary.held_at_end = heap_.held();
    summary.count = count_fact();
    summary.faults = ownership_.proven();
    summary.possible = ownership_.possible();
    summary.leaks_shown = lab_.shown();
    // Only a grid whose every row was finished has a memory map: a run that
    // stopped while a storage failure passed out of the grid has none.
    if (summary.ending != Ending::storage_failure && summary.failed_row < 0 &&
        static_cast<std::size_t>(std::max<std::int64_t>(rows_, 0)) <= copies_.size()) {
        for (std::int64_t r = 0; r < rows_; ++r) {
            if (rows_ > 2 * memory_rows_each_end && r == memory_rows_each_end) {
                r = rows_ - memory_rows_each_end;
            }
            MemoryRow memory_row;
            memory_row.row_address = row_address(r);
            memory_row.block = ownership_.block_of(r);
            memory_row.block_address = copies_[static_cast<std::size_t>(r)];
            memory_row.cells_written = std::clamp<std::int64_t>(cells_written_ - r * length_, 0, length_);
            memory_row.copied_unseen = copied_again_.count(r) != 0;
            memory_row.from_temporary = from_temporary_.count(r) != 0;
            memory_row.holds_none = copy_holds_none(r);
            summary.memory.push_back(memory_row);
        }
    }
    return summary;
}
