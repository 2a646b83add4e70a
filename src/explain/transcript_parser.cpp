// SPDX-License-Identifier: MIT
#include "transcript_parser.h"

#include "number_text.h"
#include "trace_forms.h"

#include <algorithm>
#include <string_view>

namespace {

std::string empty_row_blocks(std::int64_t count)
{
    return decimal(count) + (count == 1 ? " empty row block" : " empty row blocks");
}

// The beginning of a line of the given form, quoted, for a message.
std::string quoted_start(const char* form)
{
    return "\"" + std::string(trace_forms::fixed(form, 0)) + "...\"";
}

// The grid's first line, which the demonstration writes first.
std::string rows_block_expected()
{
    return "the grid's block of rows (" + quoted(trace_forms::block_of_rows, {"<address>"}) + ")";
}

// The line the demonstration reads cell (1, 1) back with.
std::string value_expected()
{
    return "the value of cell (1, 1), " + quoted(trace_forms::value, {"1"});
}

} // namespace

void TranscriptParser::fail(const std::string& expected, const std::string& why)
{
    const bool ended = lines_.state() == LineSource::State::end && teller_.last_line() > 0;
    if ((ended || at_last_words()) && !grid_.run_over()) {
        throw Stopped{};
    }
    rejection_.fail(expected, why);
}

// Whatever the run had left to write is lost: nothing is read into the
// lines that are missing.
void TranscriptParser::stopped()
{
    grid_.ends(Ending::stopped, EndingDetail::stopped);
    grid_.requests_unshown(lab_.requests_unshown());
    if (at_last_words()) {
        last_words();
    }
}

void TranscriptParser::last_words()
{
    const LineKind words = kind();
    GridEvent& event = teller_.begin(words == LineKind::terminate ? Fact::uncaught_exception : Fact::c_library_report);
    event.failure = line().failure;
    switch (words) {
    case LineKind::double_free_tcache:
    case LineKind::double_free_or_corruption:
        grid_.reported_bad_give_back(FaultKind::double_give_back, lines_.text(), last_program_line_, false);
        break;
    case LineKind::invalid_free:
    case LineKind::invalid_munmap:
        // After the teardown's first Array1 the bad give-back may be the
        // block of rows', by delete for delete[], or the row's own.
        grid_.reported_bad_give_back(FaultKind::not_the_start, lines_.text(), last_program_line_,
                                     first_row_released_ && !lab_.shown());
        break;
    default:
        grid_.reported_uncaught(line().failure);
        break;
    }
    teller_.tell(lines_.number(), lines_.text());
    lines_.advance();
    if (words == LineKind::terminate && kind() == LineKind::what) {
        teller_.begin(Fact::exception_what).failure = line().failure;
        teller_.tell(lines_.number(), lines_.text());
        lines_.advance();
    }
    if (lines_.state() != LineSource::State::end) {
        rejection_.fail("the end of the transcript", "nothing follows the run's last words");
    }
}

void TranscriptParser::emit()
{
    last_program_line_ = lines_.number();
    teller_.tell(lines_.number(), lines_.text());
    lab_.next_line();
}

// The line of Element k of a block, with the rows' length, must stand here.
void TranscriptParser::expect_element(LineKind wanted, const char* form, std::uint64_t block, std::int64_t k,
                                      std::int64_t length)
{
    const std::uint64_t address = GridModel::element_address(block, k);
    const TranscriptLine& element = line();
    length = length < 0 ? grid_.length() : length;
    if (kind() != wanted || element.address != address || element.number != k || element.length != length) {
        fail(quoted(form, {hex(address), decimal(k), decimal(length)}));
    }
}

TranscriptParser::Held TranscriptParser::hold_rows_released()
{
    Held held{lines_.number(), 0};
    while (kind() == LineKind::row_released) {
        ++held.count;
        lab_.next_line();
    }
    return held;
}

void TranscriptParser::tell_held(const Held& held, std::int64_t n)
{
    last_program_line_ = held.first + n;
    teller_.tell(held.first + n, trace_forms::row_released);
    lab_.told();
}

// The transcript --------------------------------------------------------------

void TranscriptParser::transcript()
{
    read_transcript();
    // A row whose block no line showed cannot be told.
    grid_.check_all_shown();
}

void TranscriptParser::read_transcript()
{
    lab_.pass_lines(); // those in front of the program's first line
    if (at_last_words()) {
        stopped(); // before any line was written, or kept
        return;
    }
    if (lines_.state() == LineSource::State::end) {
        Rejection::fail_with(1, "line 1: the input is empty; expected " + rows_block_expected());
    }
    try {
        switch (kind()) {
        case LineKind::build_failed:
            nothing_written();
            return;
        case LineKind::row_released:
            empty_rows_undone();
            return;
        default:
            break;
        }
        if (!rows_alone()) {
            end_of_input();
            return;
        }
        empty_rows_named();
        block_of_rows();
        if (!rows()) {
            return;
        }
        if (kind() == LineKind::grid_released) {
            // A driver of its own that builds the grid and fills and reads
            // nothing.
            grid_.departs(lines_.number(), grid_.rows() >= 1 && grid_.length() >= 1
                                               ? quoted_start(trace_forms::cell) + ", a cell line"
                                               : quoted(trace_forms::out_of_range, {}));
            teardown();
        } else if (cells()) {
            assignments_after_fill();
            if (read_back()) {
                teardown();
            }
        }
    } catch (const Stopped&) {
        stopped();
        return;
    }
    end_of_input();
}

// Rows a driver of its own makes alone before its grid, to try them out:
// each names its Elements as it is made, and each is released as its scope
// ends, the last made first: before the grid is made, or after it is torn
// down.
bool TranscriptParser::rows_alone()
{
    for (;;) {
        if (kind() == LineKind::temporary_element && line().number == 0 && line().length > 0) {
            row_alone();
        } else if (kind() == LineKind::row_released && grid_.alone_alive() > 0) {
            alone_released();
        } else if (kind() == LineKind::out_of_range && grid_.alone_alive() > 0) {
            // Asked for an Element outside it, a row made alone ends the run
            // as the grid's rows do.
            index_not_shown(rows_block_expected(), GridEvent::Note::index_alone);
            return false;
        } else {
            return true;
        }
    }
}

void TranscriptParser::row_alone()
{
    grid_.departs(lines_.number(), rows_block_expected());
    const std::int64_t length = line().length;
    grid_.alone_row(line().address, length, teller_.begin(Fact::temporary_element, -1, 0));
    emit();
    const std::uint64_t block = grid_.alone_block();
    const BlockName name{'A', grid_.alone_rows() - 1};
    for (std::int64_t k = 1; k < length; ++k) {
        expect_element(LineKind::temporary_element, trace_forms::temporary_element, block, k, length);
        GridEvent& event = teller_.begin(Fact::temporary_element, -1, k);
        GridModel::names_alone(event, name);
        event.offset = GridModel::element_offset(k);
        emit();
    }
    // A constructor whose loop runs once too often names one Element more.
    if (kind() == LineKind::temporary_element && line().number == length && line().length == length &&
        line().address == GridModel::element_address(block, length)) {
        GridEvent& event = teller_.begin(Fact::temporary_element, -1, length);
        GridModel::names_alone(event, name);
        event.offset = GridModel::element_offset(length);
        grid_.alone_past_the_block(length);
        emit();
    }
}

void TranscriptParser::alone_released()
{
    GridEvent& event = teller_.begin(Fact::row_released);
    grid_.alone_released(event);
    if (!lab_.shown() && grid_.rows_line() == 0) {
        event.note = GridEvent::Note::alone_open;
    }
    if (grid_.alone_alive() == 0 && grid_.rows_line() > 0) {
        // The run returns with this line: the lab's last words may follow it.
        grid_.ends(Ending::normal);
        grid_.run_returns();
    }
    emit();
}

// The rows made alone before the grid and still alive die after it. Only
// the allocator's lines tell the grid's rows' releases from theirs where a
// grid's destructor may release none: without them, the lines must be
// those of every row, the grid's then theirs.
void TranscriptParser::alone_after_grid()
{
    while (grid_.alone_alive() > 0) {
        if (kind() != LineKind::row_released) {
            fail(quoted(trace_forms::row_released, {}) + ", the release of a row made alone");
        }
        alone_released();
    }
}

void TranscriptParser::releases_of_every_row()
{
    const std::int64_t due = grid_.rows() + grid_.alone_alive();
    std::size_t k = 0;
    while (lines_.state_at(k) == LineSource::State::line && lines_.line_at(k).kind == LineKind::row_released) {
        ++k;
    }
    if (static_cast<std::int64_t>(k) != due) {
        rejection_.fail(decimal(due) + " releases (" + quoted(trace_forms::row_released, {}) +
                            "): the grid's rows', then the rows made alone's",
                        "there are " + decimal(static_cast<std::int64_t>(k)) +
                            ", and without the allocator's lines they do not tell whose they are");
    }
}

// A row constructor whose loop runs once too often names Element 0 of each
// empty row new[] makes, before the grid's own line: past a block of none.
void TranscriptParser::empty_rows_named()
{
    // The lab's containers never write them; a program that links the
    // requests library writes each after its empty block's request.
    while (kind() == LineKind::temporary_element && line().number == 0 && line().length == 0 &&
           (!lab_.shown() || lab_.last_request_empty_at(line().address))) {
        const std::int64_t r = grid_.empty_rows_named();
        grid_.empty_named(r, false, line().address, teller_.begin(Fact::temporary_element, r, 0));
        emit();
    }
}

void TranscriptParser::block_of_rows()
{
    if (kind() != LineKind::block_of_rows) {
        fail(rows_block_expected());
    }
    grid_.rows_block(line().address, teller_.begin(Fact::rows_block));
    emit();
}

// A row's first line: its temporary's, its operator=, or, in a copy and
// swap, the by-value parameter's copy of a temporary of no Elements, which
// writes no line.
bool TranscriptParser::starts_a_row(LineKind next) const
{
    return next == LineKind::temporary_element || next == LineKind::assignment ||
           (next == LineKind::copy_block && may_swap());
}

// A temporary of no Elements writes no line: the request for it that the
// lab's lines show, then a failed one, is its parameter's copy failing, in
// a copy and swap.
bool TranscriptParser::empty_parameter_copy_failed() const
{
    return may_swap() && lab_.request_failed() && grid_.length() <= 0 && lab_.requests_unshown() == 1 &&
           lab_.next_request_empty();
}

bool TranscriptParser::rows()
{
    std::int64_t i = 0;
    for (;; ++i) {
        const LineKind next = kind();
        // Rows of no Elements write no cell line: an operator= of a row made
        // already is the driver's own, once the grid is built.
        if (next == LineKind::assignment && i > 0 && grid_.is_made_row(i, line().address)) {
            break;
        }
        if (starts_a_row(next)) {
            if (lab_.shown() && !grid_.rows_hold_none() && i >= lab_.rows_requested()) {
                fail("a cell line", "the requests made " + empty_row_blocks(lab_.rows_requested()));
            }
            if (!row(i)) {
                return false;
            }
            continue;
        }
        if (next == LineKind::row_released) {
            if (empty_parameter_copy_failed()) {
                grid_.set_length(0);
                parameter_copy_failed(i);
            } else {
                temporary_failed(i);
            }
            return false;
        }
        if (next == LineKind::cell || next == LineKind::out_of_range || next == LineKind::grid_released) {
            break;
        }
        fail(row_label(i) + "'s temporary (" + quoted_start(trace_forms::temporary_element) +
             "), its assignment, or a cell line");
    }
    rows_made(i);
    return true;
}

// The grid's i rows are made: as many as the requests and the lines before
// the block of rows showed.
void TranscriptParser::rows_made(std::int64_t i)
{
    if (lab_.shown() && !grid_.rows_hold_none() && i != lab_.rows_requested()) {
        fail(row_label(i) + "'s temporary (" + quoted_start(trace_forms::temporary_element) + ") or its assignment",
             "the requests made " + empty_row_blocks(lab_.rows_requested()));
    }
    const std::int64_t named = grid_.empty_rows_named();
    if (named > 0 && i != named) {
        fail(row_label(i) + "'s temporary (" + quoted_start(trace_forms::temporary_element) + ") or its assignment",
             "the lines before the block of rows name Element 0 of " + empty_row_blocks(named));
    }
    grid_.rows_counted(i);
}

bool TranscriptParser::row(std::int64_t i)
{
    temporary(i);
    if (kind() == LineKind::copy_block) {
        swapped_row(i);
        return true;
    }
    // The temporary released before any operator=: only a failure of the
    // copy a by-value parameter makes of it, as in a copy and swap.
    if (kind() == LineKind::row_released && (may_swap() || assigning_ == Assigning::unshown)) {
        parameter_copy_failed(i);
        return false;
    }
    if (assigning_ == Assigning::copy_and_swap) {
        fail(row_label(i) + "'s by-value parameter's copy (" + quoted_start(trace_forms::copy_block) + ")",
             "every row is assigned by the same operator=");
    }
    if (unshown_copy_follows(i)) {
        unshown_row(i);
        return true;
    }
    if (elided_row(i)) {
        return true;
    }
    assignment(i);
    // No copy before the row is named, or before the temporary's release
    // when the row is named next: it kept the temporary's block.
    const bool named_first = kind() == LineKind::row_finished && line().address == grid_.row_address(i);
    const bool released = kind() == LineKind::row_released;
    if (named_first || (released && shallow_copy_follows(i))) {
        shallow_copy(i);
    } else if (!released) {
        copied(i);
    } else if (!lab_.shown() && lines_.next_state() == LineSource::State::end) {
        // The transcript stops on the temporary's release: the copy could
        // not be made, or the row kept the temporary's block; no line tells.
        GridEvent& event = teller_.begin(Fact::temporary_released, i);
        grid_.copy_or_kept(i, event);
        emit();
        throw Stopped{};
    } else {
        copy_failed(i);
        return false;
    }
    row_ends(i);
    return true;
}

// The row's copy, then the temporary's release; before it, the by-value
// parameter's, or the copy an operator= returns by value.
void TranscriptParser::copied(std::int64_t i)
{
    copy(i);
    // One operator= serves every row: by value for all, or for none.
    const bool returns = returned_copy_follows(i);
    const bool by_value = !returns && by_value_parameter_follows(i);
    if (assigning_ != Assigning::unknown && by_value != (assigning_ == Assigning::by_value)) {
        fail(by_value
                 ? "the temporary's release, then " + quoted(trace_forms::row_finished, {hex(grid_.row_address(i))})
                 : "two Array1 lines, the by-value parameter's and the temporary's",
             "every row is assigned by the same operator=");
    }
    if (assigning_ != Assigning::unknown && returns != (assigning_ == Assigning::returns_copy)) {
        fail(returns ? "the temporary's release, then " + quoted(trace_forms::row_finished, {hex(grid_.row_address(i))})
                     : "two Array1 lines, the returned copy's and the temporary's",
             "every row is assigned by the same operator=");
    }
    assigning_ = returns ? Assigning::returns_copy : by_value ? Assigning::by_value : Assigning::by_reference;
    if (returns || by_value) {
        parameter_released(i, returns);
    }
}

// An operator= that copies nothing, and no parameter's Array1 after it: it
// takes its row by reference, and the row keeps the temporary's block.
void TranscriptParser::shallow_copy(std::int64_t i)
{
    if (assigning_ == Assigning::unknown) {
        assigning_ = Assigning::by_reference;
    }
    grid_.shallow_copy(i);
}

// An operator= that takes its row by value, where the row's own copy
// constructor copies: the parameter's copy comes before the operator='s
// line, which copies nothing, as the row takes the parameter's block by a
// swap; then the parameter dies with the row's old block.
void TranscriptParser::swapped_row(std::int64_t i)
{
    if (!may_swap()) {
        fail(row_label(i) + "'s assignment (" + quoted_start(trace_forms::assignment) + ")",
             "every row is assigned by the same operator=");
    }
    assigning_ = Assigning::copy_and_swap;
    grid_.departs(lines_.number(), row_label(i) + "'s assignment (" + quoted_start(trace_forms::assignment) + ")");
    copy(i, Copy::parameter);
    assignment(i, true);
    if (kind() != LineKind::row_released) {
        fail("the by-value parameter's release (" + quoted(trace_forms::row_released, {}) + ")");
    }
    grid_.swapped_parameter_released(i, teller_.begin(Fact::temporary_released, i));
    emit();
    row_ends(i);
}

// Once the first row shows it, every row is assigned so: unshown_row()
// holds each to it.
bool TranscriptParser::unshown_copy_follows(std::int64_t i)
{
    return assigning_ == Assigning::unshown || (assigning_ == Assigning::unknown && grid_.parameter_copy_unshown(i));
}

void TranscriptParser::unshown_row(std::int64_t i)
{
    if (!grid_.parameter_copy_unshown(i)) {
        fail(row_label(i) + "'s assignment, then two Array1 lines, the by-value parameter's and the temporary's",
             "every row is assigned by the same operator=");
    }
    assigning_ = Assigning::unshown;
    if (kind() != LineKind::assignment) {
        fail(row_label(i) + "'s assignment (" + quoted_start(trace_forms::assignment) + ")");
    }
    if (i == 1) {
        grid_.size_rows(line().address);
    }
    GridEvent& event = teller_.begin(Fact::assignment, i);
    grid_.unshown_assignment(i, event);
    emit();
    grid_.departs(lines_.number(), row_label(i) + "'s new block (" + quoted_start(trace_forms::copy_block) + ")");
    grid_.unshown_parameter_released(i, teller_.begin(Fact::temporary_released, i));
    emit();
    temporary_released(i);
    row_finished(i);
}

// An operator= that copies nothing, then one Array1 and the row's line: the
// temporary is the by-value parameter itself, its copy elided, and a swap
// hands it the row's empty block; without the allocator's lines, a
// by-reference operator= that keeps the temporary's pointer writes the same.
bool TranscriptParser::elided_row(std::int64_t i)
{
    const bool elided = assigning_ == Assigning::unknown || assigning_ == Assigning::elided;
    if (!elided && assigning_ != Assigning::by_reference && assigning_ != Assigning::by_value) {
        return false;
    }
    const GridModel::Elided how = grid_.parameter_elided(i);
    if (!elided) {
        // The allocator's lines show the swap, where rows before showed
        // another operator=.
        if (how == GridModel::Elided::swap || how == GridModel::Elided::nothing_given) {
            fail(row_label(i) + "'s assignment, then the temporary's release, with its block",
                 "every row is assigned by the same operator=");
        }
        return false;
    }
    if (how == GridModel::Elided::no) {
        if (assigning_ == Assigning::elided) {
            fail(row_label(i) + "'s assignment, then the release of its by-value parameter, with the row's empty "
                                "block",
                 "every row is assigned by the same operator=");
        }
        return false;
    }
    assigning_ = Assigning::elided;
    if (i == 1) {
        grid_.size_rows(line().address);
    }
    GridEvent& event = teller_.begin(Fact::assignment, i);
    grid_.elided_assignment(i, event, how);
    emit();
    if (kind() != LineKind::row_released) {
        fail("the temporary's release (" + quoted(trace_forms::row_released, {}) + ")");
    }
    grid_.elided_parameter_released(i, teller_.begin(Fact::temporary_released, i));
    emit();
    row_finished(i);
    return true;
}

void TranscriptParser::row_ends(std::int64_t i)
{
    // A grid that names the row before its temporary dies (the temporary
    // declared in the loop's own body) departs from the demonstration's
    // order, as a learner's may: the same row, told in its own order.
    if (kind() == LineKind::row_finished && line().address == grid_.row_address(i)) {
        const bool after_parameter = assigning_ == Assigning::by_value || assigning_ == Assigning::copy_and_swap;
        if (!after_parameter) {
            grid_.departs(lines_.number(), "the temporary's release (" + quoted(trace_forms::row_released, {}) + ")");
        }
        row_finished(i);
        if (after_parameter) {
            grid_.departs(lines_.number(), row_label(i + 1) + "'s temporary (" +
                                               quoted_start(trace_forms::temporary_element) +
                                               "), its assignment, or a cell line");
        }
        temporary_released(i);
        return;
    }
    temporary_released(i);
    row_finished(i);
}

// Two Array1 lines after the copy, where the demonstration writes one: an
// operator= that takes its row by value, whose parameter, a copy the
// compiler made of the temporary, dies first. The lab's containers never
// write them; the requests library's lines show them as they are.
//
// A temporary declared in the loop's own body dies after the row's line
// instead: the parameter's Array1, the row's line, then the temporary's.
// Without the allocator's lines, only the line after those tells them from
// a temporary released in the demonstration's order, the row's line, and
// the next row's temporary failing, whose undoing destroys more rows.
bool TranscriptParser::by_value_parameter_follows(std::int64_t i)
{
    const auto is = [](LineSource::State state, const TranscriptLine& line, LineKind wanted) {
        return state == LineSource::State::line && line.kind == wanted;
    };
    if (kind() != LineKind::row_released || lines_.next_state() != LineSource::State::line) {
        return false;
    }
    const std::uint64_t named = grid_.row_address(i); // as the row's line names it
    if (!lab_.shown()) {
        if (lines_.next().kind == LineKind::row_released) {
            return true;
        }
        if (lines_.next().kind != LineKind::row_finished || lines_.next().address != named ||
            !is(lines_.after_next_state(), lines_.after_next(), LineKind::row_released) ||
            lines_.third_state() != LineSource::State::line) {
            return false;
        }
        const LineKind then = lines_.third().kind;
        return then == LineKind::temporary_element || then == LineKind::assignment || then == LineKind::cell ||
               then == LineKind::value || then == LineKind::out_of_range || then == LineKind::grid_released ||
               is_last_words(then);
    }
    // The allocator's line between them shows the parameter give back the
    // temporary's block, which the compiler's copy constructor shared.
    if (lines_.next().kind != LineKind::give_back || lines_.next().address != grid_.temporary_block()) {
        return false;
    }
    if (is(lines_.after_next_state(), lines_.after_next(), LineKind::row_released)) {
        return true;
    }
    return is(lines_.after_next_state(), lines_.after_next(), LineKind::row_finished) &&
           lines_.after_next().address == named && is(lines_.third_state(), lines_.third(), LineKind::row_released);
}

// Only the allocator's line after the first Array1 tells it from a by-value
// parameter's: it gives back the row's own block, not the temporary's.
bool TranscriptParser::returned_copy_follows(std::int64_t i)
{
    if (!lab_.shown() || kind() != LineKind::row_released || lines_.next_state() != LineSource::State::line ||
        lines_.next().kind != LineKind::give_back || lines_.next().address != grid_.row_block_address(i) ||
        lines_.after_next_state() != LineSource::State::line) {
        return false;
    }
    const TranscriptLine& then = lines_.after_next();
    return then.kind == LineKind::row_released ||
           (then.kind == LineKind::row_finished && then.address == grid_.row_address(i));
}

void TranscriptParser::parameter_released(std::int64_t i, bool returned)
{
    GridEvent& event = teller_.begin(Fact::temporary_released, i);
    if (returned) {
        grid_.returned_copy_released(i, event);
    } else {
        grid_.parameter_released(i, event);
    }
    emit();
    // The row's line comes next where the temporary dies in the loop's own
    // body: there the run departs after it.
    if (kind() != LineKind::row_finished || line().address != grid_.row_address(i)) {
        grid_.departs(lines_.number(), quoted(trace_forms::row_finished, {hex(grid_.row_address(i))}));
    }
}

// The temporary released straight after the operator=: no copy was made,
// because storage failed, or because the row took the temporary's block.
// A failure shows as a failed request, or else as no "&arr2[i]" line after.
bool TranscriptParser::shallow_copy_follows(std::int64_t i)
{
    if (lab_.shown()) {
        return !lab_.request_failed();
    }
    return lines_.next_state() == LineSource::State::line && lines_.next().kind == LineKind::row_finished &&
           lines_.next().address == grid_.row_address(i);
}

void TranscriptParser::temporary(std::int64_t i)
{
    const std::int64_t length = grid_.length();
    if (kind() == LineKind::assignment || kind() == LineKind::copy_block) {
        // A temporary of no Elements writes no line of its own.
        if (length > 0) {
            fail(row_label(i) + "'s temporary's Element 0");
        }
        grid_.set_length(0);
        return;
    }
    const TranscriptLine& first = line();
    if (first.number == 0 && first.length == 0 && length <= 0 &&
        (!lab_.shown() || lab_.next_request_empty_at(first.address))) {
        // A temporary of no Elements whose constructor's loop runs once too
        // often, as only a learner's containers write it.
        grid_.set_length(0);
        grid_.empty_named(i, true, first.address, teller_.begin(Fact::temporary_element, i, 0));
        emit();
        return;
    }
    if (first.number != 0 || first.length <= 0 || (length >= 0 && first.length != length)) {
        fail(row_label(i) + "'s temporary's Element 0" +
             (length >= 0 ? " with len:" + decimal(length) : std::string()));
    }
    GridEvent& event = teller_.begin(Fact::temporary_element, i, 0);
    event.length = first.length;
    grid_.temporary(i, first.address, first.length);
    emit();
    const std::uint64_t block = grid_.temporary_block();
    for (std::int64_t k = 1; k < grid_.length(); ++k) {
        expect_element(LineKind::temporary_element, trace_forms::temporary_element, block, k);
        teller_.begin(Fact::temporary_element, i, k).offset = GridModel::element_offset(k);
        emit();
    }
    past_the_block(LineKind::temporary_element, Fact::temporary_element, block, i);
}

// Element lines that go on past the row's length, as a loop that runs once
// too often writes them: each is the next Element, in the next 4 bytes.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the block, then its row, as the line shows them
void TranscriptParser::past_the_block(LineKind wanted, Fact fact, std::uint64_t block, std::int64_t i)
{
    const std::int64_t length = grid_.length();
    for (std::int64_t k = std::max<std::int64_t>(length, 0);; ++k) {
        const TranscriptLine& element = line();
        if (kind() != wanted || element.number != k || element.length != length ||
            element.address != GridModel::element_address(block, k)) {
            return;
        }
        teller_.begin(fact, i, k).offset = GridModel::element_offset(k);
        grid_.past_the_block(i, k, fact == Fact::copied_element);
        emit();
    }
}

void TranscriptParser::assignment(std::int64_t i, bool swaps)
{
    if (i == 1 && kind() == LineKind::assignment) {
        grid_.size_rows(line().address);
    }
    if (kind() != LineKind::assignment || !grid_.is_row_at(i, line().address)) {
        const bool unsized = i == 1 && !grid_.row_size_known();
        fail(row_label(i) + "'s assignment (" +
             quoted(trace_forms::assignment, {unsized ? std::string("<G1>") : hex(grid_.row_address(i))}) + ")");
    }
    GridEvent& event = teller_.begin(Fact::assignment, i);
    grid_.assignment(i, event, swaps);
    emit();
}

void TranscriptParser::copy(std::int64_t i, Copy of)
{
    if (kind() != LineKind::copy_block) {
        fail(row_label(i) + "'s new block (" + quoted_start(trace_forms::copy_block) + ")");
    }
    const std::uint64_t block = line().address;
    GridEvent& event = teller_.begin(Fact::copy_block, i);
    event.note = GridEvent::Note::none;
    if (of == Copy::again) {
        grid_.copy_again(i, block);
    } else if (of == Copy::parameter) {
        grid_.parameter_copy(i, block);
        event.note = GridEvent::Note::parameter_copy;
    } else if (of == Copy::again_by_swap) {
        grid_.parameter_copy_again(i, block);
        event.note = GridEvent::Note::parameter_copy_again;
    } else {
        grid_.copy(i, block);
        if (grid_.copy_holds_none(i)) {
            event.note = GridEvent::Note::copy_holds_none;
        }
    }
    emit();
    for (std::int64_t k = 0; k < grid_.length(); ++k) {
        expect_element(LineKind::copy_element, trace_forms::copy_element, block, k);
        teller_.begin(Fact::copied_element, i, k).offset = GridModel::element_offset(k);
        emit();
    }
    past_the_block(LineKind::copy_element, Fact::copied_element, block, i);
}

void TranscriptParser::temporary_released(std::int64_t i)
{
    if (kind() != LineKind::row_released) {
        fail("the temporary's release (" + quoted(trace_forms::row_released, {}) + ")");
    }
    GridEvent& event = teller_.begin(Fact::temporary_released, i);
    grid_.temporary_released(i, event);
    emit();
}

void TranscriptParser::row_finished(std::int64_t i)
{
    if (kind() != LineKind::row_finished || line().address != grid_.row_address(i)) {
        fail(quoted(trace_forms::row_finished, {hex(grid_.row_address(i))}));
    }
    teller_.begin(Fact::row_finished, i);
    grid_.row_finished(i);
    emit();
}

bool TranscriptParser::cells()
{
    const std::int64_t row_count = grid_.rows();
    const std::int64_t length = grid_.length();
    if (row_count < 1 || length < 1) {
        return true;
    }
    for (std::int64_t i = 0; i < row_count; ++i) {
        if (kind() == LineKind::cell && line().address == grid_.row_address(i)) {
            grid_.unshown_block_at(i, line().cell);
        }
        GridModel::CellRow cells_of = grid_.cell_row(i);
        if (kind() == LineKind::cell && line().address == cells_of.address && line().cell != cells_of.block &&
            grid_.kept_temporary(i, line().cell)) {
            cells_of = grid_.cell_row(i);
        }
        for (std::int64_t j = 0; j < length; ++j) {
            const std::uint64_t cell = GridModel::element_address(cells_of.block, j);
            const TranscriptLine& written = line();
            if (kind() != LineKind::cell || written.address != cells_of.address || written.cell != cell ||
                written.number != 1) {
                const std::string expected = quoted(trace_forms::cell, {hex(cells_of.address), hex(cell), "1"});
                if (kind() == LineKind::out_of_range) {
                    // A driver of its own whose loop asks for a cell past the grid.
                    check_index_is_the_grids(expected);
                    index_not_shown(expected, GridEvent::Note::index_in_fill);
                    return false;
                }
                fail(expected);
            }
            grid_.cell_written(cells_of, j, teller_.begin(Fact::cell_written, i, j));
            emit();
        }
    }
    return true;
}

bool TranscriptParser::read_back()
{
    if (grid_.rows() >= 2 && grid_.length() >= 2) {
        if (kind() == LineKind::out_of_range) {
            check_index_is_the_grids(value_expected());
            index_not_shown(value_expected(), GridEvent::Note::index_not_shown);
            return false;
        }
        // Every cell holds 1, unless row 1 was copied again from a row no
        // line names.
        if (kind() != LineKind::value || (line().number != 1 && !grid_.copied_again(1) && !grid_.value_open())) {
            fail(value_expected());
        }
        GridEvent& event = teller_.begin(Fact::value_read);
        event.number = line().number;
        grid_.read_back(1, event);
        // The value the line shows, which the cells' lines have held to 1
        // unless the row was copied again.
        RareFacts& rare = teller_.rare();
        rare.read_known = true;
        rare.read_row = 1;
        rare.read_column = 1;
        rare.read_value = line().number;
        emit();
        return true;
    }
    if (kind() != LineKind::out_of_range) {
        fail(quoted(trace_forms::out_of_range, {}));
    }
    check_index_is_the_grids(quoted(trace_forms::out_of_range, {}));
    const bool row_outside = grid_.rows() < 2;
    grid_.ends(Ending::invalid_index, row_outside ? EndingDetail::bad_row_index : EndingDetail::bad_element_index);
    teller_.begin(Fact::index_out_of_range).note =
        row_outside ? GridEvent::Note::row_outside : GridEvent::Note::element_outside;
    RareFacts& rare = teller_.rare();
    rare.index = 1; // the read is of cell (1, 1)
    rare.index_of = row_outside ? RareFacts::IndexOf::row : RareFacts::IndexOf::element;
    emit();
    return false;
}

// A driver of its own may assign a row of the grid once it is filled, from
// itself or from another row: no line says which. An operator= with no copy
// after it is a row assigned to itself, which the check for that leaves as
// it is; one with a copy gives the row's block back and takes a new one.
void TranscriptParser::assignments_after_fill()
{
    for (;;) {
        if (temporary_again()) {
            continue;
        }
        const Swapped swapped = swapped_again_follows();
        if (swapped == Swapped::read) {
            continue;
        }
        if (swapped == Swapped::not_read) {
            return;
        }
        if (kind() != LineKind::assignment || lines_.next_state() != LineSource::State::line) {
            return;
        }
        const LineKind after = lines_.next().kind;
        const bool copies_nothing =
            after == LineKind::value || after == LineKind::out_of_range || after == LineKind::assignment;
        const std::int64_t i = grid_.row_index_at(line().address);
        if (i < 0 || (!copies_nothing && !grid_.reassignable(i))) {
            return;
        }
        grid_.departs(lines_.number(), read_back_expected());
        GridEvent& event = teller_.begin(Fact::assignment, i);
        event.record.facts.row_address_known = true;
        event.record.facts.row_address = grid_.row_address(i);
        if (copies_nothing) {
            event.note = GridEvent::Note::copies_nothing;
            emit();
            continue;
        }
        grid_.reassignment(i, event);
        emit();
        copy(i, Copy::again);
        // The by-value parameter dies as the operator= returns. A grid whose
        // rows showed none may have had the copy elided each time: its
        // temporary is the parameter itself.
        if (assigning_ != Assigning::copy_and_swap && kind() == LineKind::row_released) {
            grid_.reassigned_parameter_released(i, teller_.begin(Fact::temporary_released, i));
            emit();
        }
    }
}

// Once the grid is filled, a temporary of the rows' length that the driver
// assigns to a row, whose operator= copies it: the temporary's Elements, the
// operator=, the copy, and the temporary's release as the assignment ends.
bool TranscriptParser::temporary_again()
{
    const std::int64_t i = grid_.temporary_assigned_ahead(0);
    if (i < 0) {
        return false;
    }
    grid_.departs(lines_.number(), read_back_expected());
    GridEvent& first = teller_.begin(Fact::temporary_element, i, 0);
    first.length = grid_.length();
    grid_.temporary_again(i, line().address);
    emit();
    const std::uint64_t block = grid_.temporary_block();
    for (std::int64_t k = 1; k < grid_.length(); ++k) {
        expect_element(LineKind::temporary_element, trace_forms::temporary_element, block, k);
        teller_.begin(Fact::temporary_element, i, k).offset = GridModel::element_offset(k);
        emit();
    }
    GridEvent& event = teller_.begin(Fact::assignment, i);
    event.record.facts.row_address_known = true;
    event.record.facts.row_address = grid_.row_address(i);
    grid_.reassignment(i, event);
    event.note = GridEvent::Note::reassigned_from_temporary;
    emit();
    copy(i, Copy::again);
    grid_.assigned_from_temporary(i);
    if (kind() != LineKind::row_released) {
        fail("the temporary's release (" + quoted(trace_forms::row_released, {}) + ")");
    }
    grid_.temporary_again_released(i, teller_.begin(Fact::temporary_released, i));
    emit();
    return true;
}

// The rows' operator= swaps with a by-value parameter whose copy the lines
// show apart from it: before it, or by the request before it.
TranscriptParser::Swapped TranscriptParser::swapped_again_follows()
{
    if (kind() == LineKind::copy_block && (assigning_ == Assigning::copy_and_swap || assigning_ == Assigning::elided)) {
        return swapped_again() ? Swapped::read : Swapped::not_read;
    }
    if (assigning_ == Assigning::unshown) {
        return unshown_reassigned() ? Swapped::read : Swapped::not_read;
    }
    return Swapped::no;
}

// Copy and swap once the grid is filled: the parameter's copy comes first,
// and only the operator= after its Element lines names the row.
bool TranscriptParser::swapped_again()
{
    const std::int64_t i = grid_.row_assigned_after_copy(0);
    if (i < 0 || !grid_.holds_own_block(i)) {
        return false;
    }
    grid_.departs(lines_.number(), read_back_expected());
    copy(i, Copy::again_by_swap);
    if (kind() != LineKind::assignment || line().address != grid_.row_address(i)) {
        fail(row_label(i) + "'s assignment (" + quoted(trace_forms::assignment, {hex(grid_.row_address(i))}) + ")");
    }
    GridEvent& event = teller_.begin(Fact::assignment, i);
    event.record.facts.row_address_known = true;
    event.record.facts.row_address = grid_.row_address(i);
    grid_.swapped_again(i, event);
    emit();
    if (kind() != LineKind::row_released) {
        fail("the by-value parameter's release (" + quoted(trace_forms::row_released, {}) + ")");
    }
    grid_.swapped_again_released(i, teller_.begin(Fact::temporary_released, i));
    emit();
    return true;
}

// The same with a copy constructor that writes no line, where the request
// before the operator= shows the parameter's copy.
bool TranscriptParser::unshown_reassigned()
{
    const std::int64_t i = grid_.unshown_reassigned_row(0);
    if (i < 0 || !grid_.holds_own_block(i)) {
        return false;
    }
    grid_.departs(lines_.number(), read_back_expected());
    GridEvent& event = teller_.begin(Fact::assignment, i);
    event.record.facts.row_address_known = true;
    event.record.facts.row_address = grid_.row_address(i);
    grid_.unshown_reassignment(i, event);
    emit();
    grid_.swapped_again_released(i, teller_.begin(Fact::temporary_released, i));
    emit();
    return true;
}

// What the demonstration writes once the grid is filled: the value read
// back, or the index error of a grid too small for cell (1, 1).
std::string TranscriptParser::read_back_expected() const
{
    return grid_.rows() >= 2 && grid_.length() >= 2 ? value_expected() : quoted(trace_forms::out_of_range, {});
}

// The driver asked for a cell other than the demonstration's: cell (1, 1)
// lies inside the grid, or the next cell's line was due. Which one, and
// whether its row or its Element failed the check, no line says.
// Once the grid is made, an index error may be a row made alone's as well as
// the grid's: the line does not say whose.
void TranscriptParser::check_index_is_the_grids(const std::string& expected)
{
    if (grid_.alone_alive() > 0) {
        rejection_.fail(expected, "a row made alone is alive too, and the line does not say whose index is outside");
    }
}

void TranscriptParser::index_not_shown(const std::string& expected, GridEvent::Note note)
{
    grid_.departs(lines_.number(), expected);
    grid_.ends(Ending::invalid_index,
               note == GridEvent::Note::index_alone ? EndingDetail::index_alone : EndingDetail::index_not_shown);
    teller_.begin(Fact::index_out_of_range).note = note;
    teller_.rare().index_of = RareFacts::IndexOf::unknown;
    emit();
}

void TranscriptParser::teardown()
{
    if (kind() != LineKind::grid_released) {
        fail("the grid's release (" + quoted(trace_forms::grid_released, {}) + ")");
    }
    teller_.begin(Fact::grid_released);
    lab_.in_grid_destructor(true);
    emit();
    lab_.in_grid_destructor(false);
    if (grid_.run_over()) {
        return; // the grid destroyed no row: see rows_never_destroyed()
    }
    if (grid_.alone_alive() > 0 && !lab_.shown()) {
        releases_of_every_row();
    }
    const bool only_row_zero = destroys_row_zero_first();
    for (std::int64_t r = only_row_zero ? 0 : grid_.rows() - 1; r >= 0; --r) {
        if (kind() != LineKind::row_released) {
            fail(quoted(trace_forms::row_released, {}));
        }
        GridEvent& event = teller_.begin(Fact::row_released, r);
        grid_.row_released(r, only_row_zero, event);
        // A grid given back with delete, not delete[], destroys row 0 alone
        // and writes the lines of one that stopped after its last row.
        first_row_released_ = r == grid_.rows() - 1 && r > 0 && !only_row_zero;
        const bool stops = lines_.next_state() == LineSource::State::end ||
                           (lines_.next_state() == LineSource::State::line && is_last_words(lines_.next().kind));
        if (first_row_released_ && !lab_.shown() && stops) {
            grid_.maybe_only_row_zero(r);
        }
        if (r == 0 && grid_.alone_alive() == 0) {
            // The run returns with this line: the lab's last words may follow it.
            grid_.ends(Ending::normal);
            grid_.run_returns();
        }
        emit();
    }
    alone_after_grid();
}

// The grid's first Array1 is row 0's, not the last row's, when its block
// goes back with delete, not delete[]: the lab's next line gives back row
// 0's block, or tells the block of rows given back from row 0; without the
// lab, the transcript ends.
bool TranscriptParser::destroys_row_zero_first()
{
    const std::int64_t row_count = grid_.rows();
    if (row_count < 2 || kind() != LineKind::row_released) {
        return false;
    }
    if (lines_.next_state() != LineSource::State::line) {
        return false; // the run stopped, or gave its rows back with delete: see stopped()
    }
    const TranscriptLine& next = lines_.next();
    if (!lab_.shown()) {
        return next.kind == LineKind::no_request_failed; // the lab's last word, at the end
    }
    const bool row_zero_block =
        next.address == grid_.row_block_address(0) && next.address != grid_.row_block_address(row_count - 1);
    return next.kind == LineKind::not_a_start ||
           ((next.kind == LineKind::give_back || next.kind == LineKind::given_back_before) && row_zero_block);
}

// Storage failures -------------------------------------------------------------

void TranscriptParser::nothing_written()
{
    lab_.check_nothing_written();
    grid_.ends(Ending::storage_failure, EndingDetail::nothing_written);
    GridEvent& event = teller_.begin(Fact::program_error);
    event.note = GridEvent::Note::nothing_written;
    event.failure = line().failure;
    event.record.facts.failure = event.failure;
    // Nothing may follow, not even the lab's lines: this is the last line of such a run.
    teller_.tell(lines_.number(), lines_.text());
    lines_.advance();
    if (lines_.state() != LineSource::State::end) {
        fail("the end of the transcript");
    }
}

void TranscriptParser::empty_rows_undone()
{
    // The array allocation destroys the rows it has made, the last first, and
    // gives the block of rows back; neither wrote a line before. Without the
    // allocator's lines only the end of the lines tells how many rows there
    // were, so they are held until then; with them, the failing request tells.
    grid_.ends(Ending::storage_failure, EndingDetail::empty_rows);
    Held held;
    std::int64_t made = 0;
    if (lab_.shown()) {
        made = lab_.rows_before_failed_empty_row();
    } else {
        held = hold_rows_released();
        made = held.count;
    }
    grid_.fails_at(made, EndingDetail::empty_rows);
    // The lab's lines may first show themselves after the held lines: then
    // these lines are theirs to tell, and the held lines were not the rows.
    for (std::int64_t n = 0; n < made; ++n) {
        const std::int64_t r = made - 1 - n;
        const bool lab = lab_.shown();
        if (lab && kind() != LineKind::row_released) {
            fail(quoted(trace_forms::row_released, {}) + " for " + row_label(r));
        }
        if (n == 0) {
            grid_.empty_rows_taken(made);
        }
        grid_.tell_as(lab ? 0 : held.first + n);
        GridEvent& event = teller_.begin(Fact::row_released, r);
        event.opening = n == 0 ? GridEvent::Note::empty_row_failed : GridEvent::Note::none;
        event.number = made;
        grid_.empty_row_destroyed(r, event);
        grid_.rows_block_after(r, event);
        lab ? emit() : tell_held(held, n);
    }
    grid_.tell_as(0);
    after_undo();
}

void TranscriptParser::temporary_failed(std::int64_t i)
{
    // Only row 0's temporary can fail without a request: a negative length
    // is rejected before any is made.
    grid_.temporary_failed(i);
    rows_destroyed(i, false);
}

void TranscriptParser::parameter_copy_failed(std::int64_t i)
{
    grid_.departs(lines_.number(), row_label(i) + "'s assignment (" + quoted_start(trace_forms::assignment) + ")");
    GridEvent& event = teller_.begin(Fact::temporary_released, i);
    grid_.parameter_copy_failed(i, event);
    emit();
    rows_destroyed(i, true);
}

void TranscriptParser::copy_failed(std::int64_t i)
{
    GridEvent& event = teller_.begin(Fact::temporary_released, i);
    grid_.copy_failed(i, event);
    emit();
    rows_destroyed(i, true);
}

void TranscriptParser::rows_destroyed(std::int64_t failed_row, bool copy_failed)
{
    // The grid gives back its block of rows, which destroys every row in it,
    // the last first. How many there are the requests tell, or else only the
    // number of lines: then the lines are held until it is known.
    grid_.ends(Ending::storage_failure, copy_failed ? EndingDetail::copy_failed : EndingDetail::temporary_failed);
    lab_.check_nothing_outstanding();
    Held held;
    const std::int64_t destroyed = lab_.shown() ? lab_.rows_requested() : (held = hold_rows_released()).count;
    const std::int64_t row_count = std::max(destroyed, failed_row + 1);
    for (std::int64_t n = 0; n < destroyed; ++n) {
        const std::int64_t r = row_count - 1 - n;
        const bool lab = lab_.shown(); // as above, the lab's lines may first show after the held ones
        if (lab && kind() != LineKind::row_released) {
            fail(quoted(trace_forms::row_released, {}) + " for " + row_label(r));
        }
        grid_.tell_as(lab ? 0 : held.first + n);
        GridEvent& event = teller_.begin(Fact::row_released, r);
        event.opening = n == 0 && !copy_failed ? GridEvent::Note::temporary_failed : GridEvent::Note::none;
        event.number = failed_row;
        grid_.row_destroyed(r, event);
        grid_.rows_block_after(r, event);
        lab ? emit() : tell_held(held, n);
    }
    grid_.tell_as(0);
    if (destroyed < failed_row + 1) {
        fail(quoted(trace_forms::row_released, {}) + " for each of at least " + decimal(failed_row + 1) +
             (failed_row == 0 ? " row" : " rows"));
    }
    grid_.rows_counted(destroyed);
    after_undo();
}

void TranscriptParser::after_undo()
{
    if (kind() == LineKind::build_failed) {
        // A negative length is the only size the rows reject themselves;
        // with the allocator's lines, the failed request tells which it was.
        const Summary& ending = grid_.ending();
        const bool length_rejected = ending.detail == EndingDetail::temporary_failed && ending.failed_row == 0;
        const std::string_view failure = line().failure;
        if (lab_.shown()) {
            lab_.check_failure_reported(failure);
        } else if (failure != "std::bad_alloc" && !length_rejected) {
            fail(quoted(trace_forms::build_failed, {"std::bad_alloc"}));
        }
        GridEvent& event = teller_.begin(Fact::program_error);
        event.note = GridEvent::Note::failure_reported;
        event.failure = failure;
        event.record.facts.failure = failure;
        grid_.run_returns();
        emit();
        end_of_input();
    } else if (lines_.state() != LineSource::State::end) {
        fail("another " + quoted(trace_forms::row_released, {}) + ", the program's report of the failure, or the end");
    }
}

void TranscriptParser::end_of_input()
{
    if (at_last_words()) {
        // The run did not return: it ended in its last give-back.
        stopped();
        return;
    }
    if (kind() != LineKind::unknown || lines_.state() != LineSource::State::end) {
        fail("the end of the transcript");
    }
    lab_.check_still_held();
}
