// SPDX-License-Identifier: MIT
#include "allocator_lines.h"

#include "grid_model.h"
#include "number_text.h"
#include "trace_forms.h"

#include <algorithm>
#include <iterator>

void AllocatorLines::pass_lines_on()
{
    for (;;) {
        rejection_.check_readable();
        const LineKind next = lines_.state() == LineSource::State::line ? lines_.current().kind : LineKind::unknown;
        if (!is_allocator_line(next)) {
            // The usual line: the program's own, with nothing due.
            if (due_.empty() && pending_.empty()) {
                return;
            }
            // A run killed between a request and the line that shows its
            // block, or between a destructor's line and its give-back, stops
            // there: the program's lines tell the stop. So does one that the
            // C library or the C++ runtime ends there with its last words.
            const bool stops = lines_.state() == LineSource::State::end || is_last_words(next);
            if (stops && !grid_.run_over()) {
                return;
            }
            if (!due_.empty()) {
                fail_due();
            }
            if (!pending_.empty() && !takes_a_request(next)) {
                const Request& request = pending_.front();
                rejection_.fail("a line that shows the block of request " + decimal(request.number),
                                "request " + decimal(request.number) + " took " + count_text(request.bytes) +
                                    " bytes at " + hex(request.address) +
                                    ", and only the next line can show its block");
            }
            return;
        }
        allocator_line();
    }
}

void AllocatorLines::now_due()
{
    due_.insert(due_.end(), line_due_.begin(), line_due_.end());
    line_due_.clear();
}

// The lines that show the block of a request just made.
bool AllocatorLines::takes_a_request(LineKind next) const
{
    switch (next) {
    case LineKind::block_of_rows:
    case LineKind::copy_block:
        return true;
    case LineKind::temporary_element:
        return lines_.current().number == 0;
    case LineKind::assignment:
        // A temporary of no Elements has no line of its own; a by-value
        // parameter's copy constructor may write none.
        return grid_.length() <= 0 || grid_.parameter_copy_unshown(grid_.rows_finished()) ||
               grid_.unshown_reassigned_row(0) >= 0;
    case LineKind::row_released:
        // The rows made before an empty row failed; or a temporary of no
        // Elements, released as its parameter's copy fails.
        return grid_.rows_line() == 0 || (request_failed_ && grid_.length() <= 0);
    default:
        return false;
    }
}

void AllocatorLines::allocator_line()
{
    const TranscriptLine& said = lines_.current();
    switch (said.kind) {
    case LineKind::request:
    case LineKind::request_fails:
        request_line(said);
        break;
    case LineKind::give_back:
        give_back_line(said);
        break;
    case LineKind::given_back_before:
        given_back_before_line(said);
        break;
    case LineKind::not_a_start:
        not_a_start_line(said);
        break;
    case LineKind::delete_for_array:
        delete_for_array_line(said);
        break;
    case LineKind::not_requested:
        not_requested_line(said);
        break;
    case LineKind::still_held:
        still_held_line(said);
        break;
    default:
        no_failure_line(said);
        return;
    }
    tell_line();
}

// The lab's lines are told as they come: none waits for another.
void AllocatorLines::tell_line()
{
    teller_.tell(lines_.number(), lines_.text());
    told();
    lines_.advance();
}

void AllocatorLines::requested_by(BlockEvent& block, const Request& request)
{
    block.requested = true;
    block.request = request.number;
    block.starts = request.address;
    block.bytes_requested = request.bytes;
    block.taken_on = request.line;
}

void AllocatorLines::request_for(BlockEvent& block, const Expected& expected)
{
    if (!lab_) {
        return;
    }
    if (pending_.empty()) {
        const auto returned = block.address_known ? returned_.find(block.address) : returned_.end();
        if (returned == returned_.end()) {
            rejection_.fail(expected.text(), "no storage request took it");
        }
        // The row's old block, as a line written before its new[] names it.
        std::string why = "no storage request took it: it is ";
        append_name(why, returned->second.name);
        rejection_.fail(expected.text(), why + ", which line " + decimal(returned->second.line) +
                                             " gave back, as a line that names the block before new[] takes it would");
    }
    const Request request = pending_.front();
    if (request.address != block.address || !block.bytes_known || request.bytes != block.bytes) {
        rejection_.fail(expected.text(), "request " + decimal(request.number) + " took " + count_text(request.bytes) +
                                             " bytes at " + hex(request.address));
    }
    pending_.pop_front();
    requested_.give_back(storage_of(request));
    requested_by(block, request);
    if (block.name.kind == 'A') {
        alone_requests_.push_back(request);
    }
    if (block.name.kind == 'T' || block.name.kind == 'E') {
        const bool temporary = block.name.kind == 'T';
        std::vector<std::int64_t>& of_rows = temporary ? temporary_requests_ : copy_requests_;
        Starts& starts = temporary ? temporary_starts_ : copy_starts_;
        const auto row = static_cast<std::size_t>(block.name.row);
        of_rows.resize(std::max(of_rows.size(), row + 1));
        // A row copied again, or a temporary made again for it once the grid
        // is filled: the old block keeps its request.
        starts.of_rows.resize(of_rows.size());
        if (of_rows[row] != 0) {
            starts.replaced[starts.of_rows[row]] = of_rows[row];
        }
        starts.of_rows[row] = request.address;
        of_rows[row] = request.number;
    }
}

// The first request took the block of rows, those after it the rows' empty
// blocks: so many rows the grid has.
void AllocatorLines::rows_block_at(std::uint64_t address)
{
    if (pending_.empty() || pending_.front().address >= address ||
        address - pending_.front().address > pending_.front().bytes) {
        rejection_.fail("the grid's block of rows inside the storage of the request before it",
                        pending_.empty() ? std::string("no storage request took it") : std::string());
    }
    rows_request_ = pending_.front();
    pending_.pop_front();
}

void AllocatorLines::empty_rows_after()
{
    empty_requests_are_empty("the grid's block of rows after requests of 0 bytes for its empty rows");
    empty_requests_.assign(pending_.begin(), pending_.end());
    clear_requests();
}

// The requests after the block of rows' are its empty rows' blocks.
void AllocatorLines::empty_requests_are_empty(const std::string& expected)
{
    for (const Request& request : pending_) {
        if (request.bytes != 0) {
            rejection_.fail(expected,
                            "request " + decimal(request.number) + " took " + count_text(request.bytes) + " bytes");
        }
    }
}

std::int64_t AllocatorLines::request_of(const BlockName& name) const
{
    switch (name.kind) {
    case 'G':
        return rows_request_.number;
    case 'A':
        return alone_requests_[static_cast<std::size_t>(name.row)].number;
    case 'Z':
        return empty_requests_[static_cast<std::size_t>(name.row)].number;
    case 'T':
        return temporary_requests_[static_cast<std::size_t>(name.row)];
    default:
        return copy_requests_[static_cast<std::size_t>(name.row)];
    }
}

// The block a request's storage will be, by the order in which the program
// asks: a row made alone before the grid, whose Element 0 the next line
// names; the block of rows, each row's empty block, then row by row its
// temporary and its copy, which a shallow copy never asks for.
BlockName AllocatorLines::block_of_request(std::int64_t number) const
{
    if (grid_.rows_line() == 0) {
        if (pending_.empty()) {
            const std::size_t next = lines_.past_allocator_lines(1);
            const bool alone = lines_.state_at(next) == LineSource::State::line &&
                               lines_.line_at(next).kind == LineKind::temporary_element &&
                               lines_.line_at(next).number == 0 && lines_.line_at(next).length > 0;
            return alone ? BlockName{'A', grid_.alone_rows()} : BlockName{'G', 0};
        }
        return BlockName{'Z', number - pending_.front().number - 1};
    }
    if (grid_.rows() > 0 && grid_.rows_finished() == grid_.rows()) {
        // A copy and swap of the filled grid: only the operator= after the
        // copy's lines names the row.
        std::int64_t swapped = grid_.copies_before_assignment() ? grid_.row_assigned_after_copy(1) : -1;
        if (swapped < 0) {
            swapped = grid_.unshown_reassigned_row(1);
        }
        if (swapped >= 0) {
            return BlockName{'E', swapped};
        }
        // A temporary the driver assigns to a row: the Element lines after
        // the request, then the operator=, name the row.
        const std::int64_t row = grid_.temporary_assigned_ahead(lines_.past_allocator_lines(1));
        if (row >= 0) {
            return BlockName{'T', row};
        }
    }
    if (grid_.reassigned_row() >= 0) {
        return BlockName{'E', grid_.reassigned_row()};
    }
    const std::int64_t rows_finished = grid_.rows_finished();
    const bool temporary_taken = static_cast<std::int64_t>(temporary_requests_.size()) > rows_finished;
    return BlockName{temporary_taken ? 'E' : 'T', rows_finished};
}

BlockEvent AllocatorLines::storage_of(const Request& request)
{
    BlockEvent storage;
    storage.name = request.block;
    storage.address_known = true;
    storage.address = request.address;
    storage.bytes_known = true;
    storage.bytes = request.bytes;
    return storage;
}

// Every request outstanding has been shown as its block.
void AllocatorLines::clear_requests()
{
    pending_.clear();
    requested_ = HeapModel();
}

// With the allocator's lines, a block goes back only when the lab's line
// that gives it back follows: at once, or after those of the blocks the
// same line gave back before it. A give-back by delete the allocator
// refuses goes back as far as the program can tell.
bool AllocatorLines::passed_on(const BlockEvent& block)
{
    if (!line_due_.empty()) {
        return true;
    }
    return next_line_is(LineKind::give_back, block) || next_line_is(LineKind::delete_for_array, block);
}

void AllocatorLines::fail_due()
{
    const Due due = due_.front();
    due_.clear(); // the problem is told once
    const std::uint64_t rows_block = grid_.rows_block();
    const std::string start = hex(due.block.storage_start());
    switch (due.said) {
    case LineKind::given_back_before:
        rejection_.fail(quoted(trace_forms::given_back_before, {start}));
    case LineKind::not_a_start:
        rejection_.fail(
            quoted(trace_forms::not_a_start,
                   {hex(rows_block), count_text(rows_block - rows_request_.address), decimal(rows_request_.number)}));
    default:
        rejection_.fail(quoted(trace_forms::give_back, {start}));
    }
}

void AllocatorLines::request_line(const TranscriptLine& said)
{
    if (!lab_ && teller_.last_line() > 0) {
        rejection_.fail("a line of the transcript",
                        "the allocator's lines come from the first request on, or not at all");
    }
    if (!due_.empty()) {
        fail_due();
    }
    if (request_failed_ || said.number != requests_ + 1) {
        rejection_.fail(request_failed_ ? std::string("no request after the one that failed")
                                        : "request " + decimal(requests_ + 1));
    }
    lab_ = true;
    requests_ = said.number;
    GridEvent& event = teller_.begin(said.kind == LineKind::request ? Fact::request : Fact::failed_request);
    LineFacts& facts = event.record.facts;
    facts.request = said.number;
    facts.bytes_known = true;
    facts.bytes = said.bytes;
    event.number = said.number;
    event.bytes = said.bytes;
    if (said.kind == LineKind::request) {
        // The allocator never hands out storage that a block still holds.
        // Nor storage it has handed out already, whose block a line is
        // still to show.
        const Request request{said.number, said.bytes, said.address, lines_.number(), block_of_request(said.number)};
        const BlockEvent storage = storage_of(request);
        grid_.check_clear_of(storage, "storage apart from every block still held");
        if (!requested_.take(storage, request.line)) {
            rejection_.fail("storage apart from every block still held", requested_.conflict());
        }
        check_not_quarantined(said.address);
        pending_.push_back(request);
        grid_.note_address(said.address);
        facts.block_known = true;
        facts.block = request.block;
    } else {
        request_failed_ = true;
        failed_request_ = Request{said.number, said.bytes, 0, lines_.number(), BlockName{}};
    }
}

void AllocatorLines::give_back_line(const TranscriptLine& said)
{
    // A failure at the first empty row block gives the block of rows back
    // before any line of the transcript has shown it.
    GridEvent& event = teller_.event();
    event.note = GridEvent::Note::none;
    if (due_.empty() && request_failed_ && grid_.rows_line() == 0 && pending_.size() == 1 &&
        failed_request_.number == 2) {
        BlockEvent rows_block;
        rows_block.name = BlockName{'G', 0};
        rows_request_ = pending_.front();
        requested_by(rows_block, rows_request_);
        clear_requests();
        grid_.rows_block_undone(rows_block);
        due_.push_back(Due{rows_block, LineKind::give_back});
        event.note = GridEvent::Note::rows_block_undone;
    }
    if (due_.empty() && grid_destructor_) {
        BlockName row_block;
        if (grid_.given_back_before_its_row(said.address, row_block)) {
            block_line(Fact::give_back, row_block, said.address);
            event.note = GridEvent::Note::given_back_before_its_row;
            returned_[said.address] = Returned{row_block, lines_.number()};
            return;
        }
    }
    if (due_.empty()) {
        BlockName old_block;
        if (grid_.old_block_given_back_after_copy(said.address, old_block)) {
            block_line(Fact::give_back, old_block, said.address);
            event.note = GridEvent::Note::old_block_after_copy;
            returned_[said.address] = Returned{old_block, lines_.number()};
            return;
        }
        rejection_.fail("a line of the transcript: no block is due to be given back");
    }
    if (due_.front().said != LineKind::give_back || due_.front().block.storage_start() != said.address) {
        fail_due();
    }
    block_line(Fact::give_back, due_.front().block.name, said.address);
    returned_[said.address] = Returned{due_.front().block.name, lines_.number()};
    due_.pop_front();
}

// While a mistake runs, the lab keeps every block given back and never hands
// its storage out again; a fault of one of its mistakes already proven
// shows that one runs. A write past a block is none of them.
void AllocatorLines::check_not_quarantined(std::uint64_t address)
{
    const std::int64_t mistake = grid_.ownership().mistake_line();
    if (mistake == 0) {
        return;
    }
    const auto returned = returned_.find(address);
    if (returned != returned_.end()) {
        std::string why;
        append_name(why, returned->second.name);
        why += " gave it back on line " + decimal(returned->second.line) + ", and while a mistake runs, as line " +
               decimal(mistake) + " shows, the lab never reuses a block";
        rejection_.fail("storage no block has given back", why);
    }
}

// The lab's word that a block the program gives back went back before: it
// passes it on no more.
void AllocatorLines::given_back_before_line(const TranscriptLine& said)
{
    if (due_.empty() && grid_destructor_) {
        BlockName row_block;
        if (grid_.given_back_again_before_its_row(said.address, row_block)) {
            block_line(Fact::given_back_before, row_block, said.address);
            return;
        }
    }
    if (due_.empty() || due_.front().said != LineKind::given_back_before ||
        due_.front().block.storage_start() != said.address) {
        if (due_.empty()) {
            rejection_.fail("a line of the transcript: no block is due to be given back a second time");
        }
        fail_due();
    }
    block_line(Fact::given_back_before, due_.front().block.name, said.address);
    due_.pop_front();
}

// The lab's word that the block of rows goes back from row 0, not from the
// start of its storage: delete where delete[] was due. The allocator keeps it.
void AllocatorLines::not_a_start_line(const TranscriptLine& said)
{
    if (due_.empty()) {
        rejection_.fail("a line of the transcript: no block is due to be given back");
    }
    const Due due = due_.front();
    const std::uint64_t rows_block = grid_.rows_block();
    const std::uint64_t offset = rows_block - rows_request_.address;
    if (due.block.name.kind != 'G' || due.said == LineKind::given_back_before || said.address != rows_block ||
        said.bytes != offset || said.number != rows_request_.number) {
        fail_due();
    }
    if (due.said == LineKind::give_back) {
        grid_.kept_by_allocator(due.block);
    }
    grid_.given_back_from_row_zero(offset, rows_request_.line);
    GridEvent& event = block_line(Fact::not_a_start, BlockName{'G', 0});
    event.record.facts.bytes_known = true;
    event.record.facts.bytes = offset;
    event.offset = offset;
    event.number = rows_request_.number;
    due_.pop_front();
}

// The requests library's word that a block new[] took goes back by delete:
// it refuses it, and the block stays held.
void AllocatorLines::delete_for_array_line(const TranscriptLine& said)
{
    if (due_.empty()) {
        rejection_.fail("a line of the transcript: no block is due to be given back");
    }
    const Due due = due_.front();
    if (due.said != LineKind::give_back || due.block.storage_start() != said.address ||
        request_of(due.block.name) != said.number) {
        fail_due();
    }
    grid_.given_back_by_delete(due.block);
    refused_.insert(HeapModel::key(due.block.name));
    block_line(Fact::delete_for_array, due.block.name);
    due_.pop_front();
}

// The requests library's word that delete[] gives back an address no
// request took, as a grid whose loop runs past its rows gives back what lies
// past its block of rows: it refuses it. The requests' storage it would
// have named: a block's start, a place inside one, or one given back.
void AllocatorLines::not_requested_line(const TranscriptLine& said)
{
    const auto returned = returned_.find(said.address);
    if (returned != returned_.end()) {
        std::string why;
        append_name(why, returned->second.name);
        rejection_.fail("a give-back of storage no block holds",
                        why + " gave it back on line " + decimal(returned->second.line));
    }
    grid_.not_requested(said.address);
    GridEvent& event = teller_.begin(Fact::not_requested);
    event.note = GridEvent::Note::none;
    event.address = said.address;
}

// The lab's last words of a run that returned: each block still held, by
// its request, the first first. Each is a leak. A program that links the
// requests library tells them at exit too, after an invalid index, where
// they are what exit left behind.
void AllocatorLines::still_held_line(const TranscriptLine& said)
{
    const bool exited = grid_.ending().ending == Ending::invalid_index;
    // Straight after the grid's release: its destructor destroyed no row, and
    // the run has returned.
    if (!grid_.run_over() && grid_destructor_) {
        grid_.rows_never_destroyed();
    }
    if (!grid_.run_over() && !exited) {
        rejection_.fail("a line of the transcript",
                        "the lab tells the blocks still held only once the run has returned");
    }
    if (!due_.empty()) {
        fail_due();
    }
    HeapModel::Placed next;
    const bool held = next_still_held(next);
    if (!held || next.start != said.address || request_of(next) != said.number ||
        request_bytes(next.name) != said.bytes) {
        rejection_.fail(held ? still_held_text(next)
                             : std::string("the end of the input: no other block is still held"));
    }
    last_still_held_ = said.number;
    held_at_exit_told_ = exited;
    // A block whose give-back the allocator refused was no leak of the
    // program's; nor, after exit, one that main's grid still holds: the
    // block of rows, or a block its row still holds; or a row made alone.
    const bool refused = refused_.count(HeapModel::key(next.name)) != 0;
    const bool left_by_exit =
        exited && !refused &&
        (next.name.kind == 'G' || (next.name.kind == 'A' ? grid_.alone_holds(next.name.row)
                                                         : grid_.ownership().still_holds(next.name.row, next.name)));
    if (!left_by_exit && !refused) {
        grid_.leaked(next.name, said.number, next.line);
    }
    GridEvent& event = block_line(Fact::still_held, next.name);
    event.record.facts.bytes_known = true;
    event.record.facts.bytes = said.bytes;
    event.note = refused        ? GridEvent::Note::held_refused
                 : left_by_exit ? GridEvent::Note::held_at_exit
                                : GridEvent::Note::none;
}

// A lab's line about one block, and the request that took it.
GridEvent& AllocatorLines::block_line(Fact kind, const BlockName& name, std::uint64_t start)
{
    GridEvent& event = teller_.begin(kind);
    LineFacts& facts = event.record.facts;
    facts.request = start == 0 ? request_of(name) : request_at(name, start);
    facts.block_known = true;
    facts.block = name;
    event.block = name;
    return event;
}

// The block still held with the lowest request after the last the lab told
// (of two with the same request, the lower). The lab tells them all, one a
// line, so they are put in the order of their requests once, and again only
// should the blocks held change.
bool AllocatorLines::next_still_held(HeapModel::Placed& next)
{
    if (!still_held_sorted_ || still_held_as_of_ != grid_.heap_changes()) {
        const std::vector<HeapModel::Placed> placed = grid_.placed();
        still_held_.clear();
        std::transform(placed.begin(), placed.end(), std::back_inserter(still_held_),
                       [this](const HeapModel::Placed& block) {
                           return StillHeld{request_of(block), block};
                       });
        std::stable_sort(still_held_.begin(), still_held_.end(), [](const StillHeld& a, const StillHeld& b) {
            return a.request < b.request;
        });
        still_held_sorted_ = true;
        still_held_as_of_ = grid_.heap_changes();
    }
    const auto after = std::upper_bound(still_held_.begin(), still_held_.end(), last_still_held_,
                                        [](std::int64_t request, const StillHeld& block) {
                                            return request < block.request;
                                        });
    if (after == still_held_.end()) {
        return false;
    }
    next = after->block;
    return true;
}

std::string AllocatorLines::still_held_text(const HeapModel::Placed& block) const
{
    return quoted(trace_forms::still_held,
                  {decimal(request_of(block)), count_text(request_bytes(block.name)), hex(block.start)});
}

std::int64_t AllocatorLines::request_of(const HeapModel::Placed& block) const
{
    return request_at(block.name, block.start);
}

// The request of the block of this name whose storage starts at `start`: a
// row's old copy keeps its own, while the row's new one has the name's.
std::int64_t AllocatorLines::request_at(const BlockName& name, std::uint64_t start) const
{
    if ((name.kind != 'E' && name.kind != 'T') || name.row < 0) {
        return request_of(name);
    }
    const Starts& starts = name.kind == 'T' ? temporary_starts_ : copy_starts_;
    const auto row = static_cast<std::size_t>(name.row);
    const bool current = row < starts.of_rows.size() && starts.of_rows[row] == start;
    const auto replaced = current ? starts.replaced.end() : starts.replaced.find(start);
    return replaced == starts.replaced.end() ? request_of(name) : replaced->second;
}

// The bytes the block's request asked for.
std::uint64_t AllocatorLines::request_bytes(const BlockName& name) const
{
    switch (name.kind) {
    case 'G':
        return rows_request_.bytes;
    case 'A':
        return alone_requests_[static_cast<std::size_t>(name.row)].bytes;
    case 'Z':
        return 0;
    default:
        return grid_.row_bytes();
    }
}

void AllocatorLines::check_still_held()
{
    HeapModel::Placed next;
    if (lab_ && (grid_.run_over() || held_at_exit_told_) && next_still_held(next)) {
        rejection_.fail(still_held_text(next));
    }
}

// The lab's last word, when no request failed.
void AllocatorLines::no_failure_line(const TranscriptLine& said)
{
    if (request_failed_) {
        rejection_.fail("no word that no request failed: request " + decimal(failed_request_.number) + " did");
    }
    const std::int64_t made = lab_ ? requests_ : grid_.requests_made();
    if (said.number != made) {
        rejection_.fail(made < 0 ? std::string("the end of the input: this run failed a request")
                                 : quoted(trace_forms::no_request_failed, {decimal(made)}));
    }
    GridEvent& event = teller_.begin(Fact::no_failure);
    event.number = said.number;
    tell_line();
    if (lines_.state() != LineSource::State::end) {
        rejection_.fail("the end of the input after the lab's last word");
    }
}

void AllocatorLines::check_failed_request(bool possible_without, std::uint64_t bytes, bool bytes_known)
{
    if (!lab_ || (!request_failed_ && possible_without)) {
        return;
    }
    if (!request_failed_) {
        rejection_.fail("a line of the transcript", "no request failed");
    }
    if (bytes_known && failed_request_.bytes != bytes) {
        rejection_.fail("a line of the transcript", "the request that failed asked for " +
                                                        count_text(failed_request_.bytes) + " bytes, not " +
                                                        count_text(bytes));
    }
}

void AllocatorLines::check_nothing_written()
{
    if (lab_ && (!request_failed_ || !pending_.empty())) {
        rejection_.fail("the grid's block of rows (" + quoted(trace_forms::block_of_rows, {"<address>"}) + ")",
                        request_failed_ ? "a request's block is still to be shown" : "no request failed");
    }
}

// Request 1 took the block of rows, each after it an empty row's block, up
// to the one that failed.
std::int64_t AllocatorLines::rows_before_failed_empty_row()
{
    if (!request_failed_ || failed_request_.number < 2 ||
        static_cast<std::int64_t>(pending_.size()) != failed_request_.number - 1) {
        rejection_.fail("the grid's block of rows (" + quoted(trace_forms::block_of_rows, {"<address>"}) + ")",
                        "no request failed for an empty row");
    }
    check_failed_request(false, 0, true);
    rows_request_ = pending_.front();
    pending_.pop_front();
    empty_requests_are_empty("the rows made before the failure, after requests of 0 bytes for their empty blocks");
    empty_requests_.assign(pending_.begin(), pending_.end());
    clear_requests();
    return failed_request_.number - 2;
}

void AllocatorLines::check_nothing_outstanding()
{
    if (lab_ && !pending_.empty()) {
        rejection_.fail("a block for request " + decimal(pending_.front().number), "the request took one");
    }
}

void AllocatorLines::check_failure_reported(std::string_view failure)
{
    const char* expected = request_failed_ ? "std::bad_alloc" : "std::bad_array_new_length";
    if (failure != expected) {
        rejection_.fail(quoted(trace_forms::build_failed, {expected}),
                        request_failed_ ? "a request failed" : "no request failed");
    }
}
