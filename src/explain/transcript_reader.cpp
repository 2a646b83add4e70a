#include "transcript_reader.h"

#include "grid_geometry.h"
#include "hex.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

using geometry::element_size;
constexpr std::size_t shown_length = 80;

// A line as a message can show it: printable, and not too long.
std::string shown(std::string_view line)
{
    std::string text = "\"";
    for (const char c : line.substr(0, shown_length)) {
        if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            std::array<char, sizeof "\\xff"> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02x", static_cast<unsigned char>(c));
            text += escape.data();
        }
    }
    text += line.size() > shown_length ? "\"..." : "\"";
    return text;
}

std::string row_label(std::int64_t row)
{
    return "row " + std::to_string(row);
}

std::string element_line(std::string_view beginning, std::uint64_t address, std::int64_t index, std::int64_t length)
{
    return "\"" + std::string(beginning) + hex(address) + "    " + std::to_string(index) +
           "   len:" + std::to_string(length) + "\"";
}

BlockName name_of(char kind, std::int64_t row)
{
    return BlockName{kind, row};
}

std::uint64_t element_address(std::uint64_t block, std::int64_t index)
{
    return block + element_size * static_cast<std::uint64_t>(index);
}

} // namespace

TranscriptReader::Outcome TranscriptReader::read()
{
    told_ = view_.wants_lines();
    facts_ = told_ && view_.wants_facts();
    try {
        transcript();
    } catch (const Inconsistent&) {
        return Outcome{Result::inconsistent, problem_, {}};
    } catch (const Unreadable&) {
        return Outcome{Result::read_error, Problem{}, {}};
    }
    return Outcome{Result::consistent, Problem{}, ownership_.all()};
}

// The current line ------------------------------------------------------

void TranscriptReader::check_readable()
{
    switch (lines_.state()) {
    case LineSource::State::line:
    case LineSource::State::end:
        return;
    case LineSource::State::too_long: {
        problem_.line = lines_.number();
        problem_.message = "line " + std::to_string(problem_.line) + ": a line longer than " +
                           std::to_string(LineReader::max_line) + " characters; not a transcript";
        throw Inconsistent{};
    }
    case LineSource::State::read_error:
        throw Unreadable{};
    }
}

LineKind TranscriptReader::kind_after_allocator_lines()
{
    for (;;) {
        check_readable();
        const LineKind next = lines_.state() == LineSource::State::line ? lines_.current().kind : LineKind::unknown;
        switch (next) {
        case LineKind::request:
        case LineKind::request_fails:
        case LineKind::give_back:
        case LineKind::no_request_failed:
        case LineKind::given_back_before:
        case LineKind::not_a_start:
        case LineKind::still_held:
            allocator_line();
            continue;
        default:
            break;
        }
        if (!due_.empty()) {
            fail_due();
        }
        if (!pending_.empty() && !takes_a_request(next)) {
            const Request& request = pending_.front();
            fail("a line that shows the block of request " + std::to_string(request.number),
                 "request " + std::to_string(request.number) + " took " + std::to_string(request.bytes) + " bytes at " +
                     hex(request.address) + ", and only the next line can show its block");
        }
        return next;
    }
}

// The lines that show the block of a request just made.
bool TranscriptReader::takes_a_request(LineKind next) const
{
    switch (next) {
    case LineKind::block_of_rows:
    case LineKind::copy_block:
        return true;
    case LineKind::temporary_element:
        return lines_.current().number == 0;
    case LineKind::assignment:
        return length_ <= 0; // a temporary of no Elements has no line of its own
    case LineKind::row_released:
        return rows_line_ == 0; // the rows made before an empty row failed
    default:
        return false;
    }
}

const TranscriptLine& TranscriptReader::line()
{
    return lines_.current();
}

std::string TranscriptReader::Expected::text() const
{
    return before + (row >= 0 ? row_label(row) : std::string()) + after;
}

void TranscriptReader::expect(LineKind wanted, const Expected& expected)
{
    if (kind() != wanted) {
        fail(expected.text());
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): what was expected, then why not, as the message reads
void TranscriptReader::fail(const std::string& expected, const std::string& why)
{
    check_readable(); // a line too long or unreadable is the problem itself
    problem_.line = lines_.number();
    problem_.has_text = lines_.state() == LineSource::State::line;
    problem_.text = lines_.text();
    problem_.message = "line " + std::to_string(problem_.line) + ": expected " + expected + ", found " +
                       (problem_.has_text ? shown(problem_.text) : std::string("the end of the input"));
    if (!why.empty()) {
        problem_.message += " (" + why + ")";
    }
    throw Inconsistent{};
}

void TranscriptReader::emit()
{
    send(lines_.number(), lines_.text());
    lines_.advance();
}

// The faults the line proves, after what it does.
void TranscriptReader::tell_faults()
{
    ownership_.take_new(record_.faults);
    for (const Fault& fault : record_.faults) {
        say("; fault: ").say(fault.text);
    }
}

void TranscriptReader::send(std::int64_t number, std::string_view text)
{
    const bool faulty = ownership_.has_new();
    if (faulty) {
        tell_faults();
    }
    if (told_) {
        record_.number = number;
        record_.text = text;
        record_.explanation = explanation_.view();
        view_.line(record_);
        explanation_.clear();
    }
    last_line_ = number;
    record_.taken.clear();
    record_.given_back.clear();
    if (faulty) {
        record_.faults.clear();
    }
    record_.has_cell = false;
    if (facts_) {
        record_.facts = LineFacts{};
    }
    if (!line_due_.empty()) {
        due_.insert(due_.end(), line_due_.begin(), line_due_.end());
        line_due_.clear();
    }
}

// The heap ----------------------------------------------------------------

void TranscriptReader::take(BlockEvent block, const Expected& expected)
{
    if (block.address_known && block.name.kind != 'G' && block.address % geometry::element_alignment != 0) {
        fail(expected.text(), "a block of Elements at " + hex(block.address) + " is not a multiple of " +
                                  std::to_string(geometry::element_alignment) + ", an Element's alignment");
    }
    if (!heap_.take(block, lines_.number())) {
        fail(expected.text(), heap_.conflict());
    }
    if (block.address_known) {
        widest_ = std::max(widest_, block.address);
    }
    if (!lab_ && rows_line_ > 0 && block.address_known && block.name.kind != 'G' &&
        block.storage_start() < rows_start_) {
        const std::uint64_t end = block.storage_start() + std::max<std::uint64_t>(block.bytes, 1);
        if (end > highest_before_rows_.end) {
            highest_before_rows_ = Before{end, block.name, lines_.number()};
        }
    }
    if (!lab_ && rows_line_ > 0 && block.address_known && block.name.kind != 'G' &&
        block.storage_start() >= rows_end_ && block.storage_start() < lowest_past_rows_.start) {
        lowest_past_rows_ = Past{block.storage_start(), block.name, lines_.number()};
    }
    record_.taken.push_back(block);
}

bool TranscriptReader::give_back_temporary(std::int64_t i)
{
    BlockEvent block;
    block.name = name_of('T', i);
    // Only the allocator shows where a temporary of no Elements lies.
    block.address_known = length_ > 0 || lab_;
    block.address = temporary_;
    block.bytes_known = true;
    block.bytes = element_size * static_cast<std::uint64_t>(std::max<std::int64_t>(length_, 0));
    return give_back(block);
}

// The block row r holds: its own copy, or the temporary's it kept.
BlockEvent TranscriptReader::row_block(std::int64_t r) const
{
    BlockEvent block;
    block.name = ownership_.block_of(r);
    block.address_known = true;
    block.address = copies_[static_cast<std::size_t>(r)];
    block.bytes_known = true;
    block.bytes = element_size * static_cast<std::uint64_t>(std::max<std::int64_t>(length_, 0));
    return block;
}

TranscriptReader::Release TranscriptReader::give_back_row_block(std::int64_t r)
{
    const BlockEvent block = row_block(r);
    if (!ownership_.destroyed(r, line_told())) {
        if (lab_) {
            line_due_.push_back(Due{block, LineKind::given_back_before});
        }
        return Release::gone_before;
    }
    return give_back(block) ? Release::given_back : Release::kept;
}

bool TranscriptReader::give_back_rows_block()
{
    BlockEvent block;
    block.name = name_of('G', 0);
    // A grid that failed while making its rows never showed the block.
    block.address_known = rows_line_ > 0;
    block.address = rows_block_;
    block.lead = rows_block_ - rows_start_;
    if (lab_) {
        requested_by(block, rows_request_);
    }
    return give_back(block);
}

bool TranscriptReader::give_back(BlockEvent block, bool shown)
{
    if (lab_ && !shown && !passed_on(block)) {
        return false;
    }
    if (!heap_.give_back(block)) {
        fail("a line that gives back only blocks still held", heap_.conflict());
    }
    ownership_.given_back(block.name, line_told());
    block.taken_on = 0;
    record_.given_back.push_back(block);
    if (lab_) {
        line_due_.push_back(Due{block, LineKind::give_back});
    }
    return true;
}

// With the allocator's lines, a block goes back only when the lab's line
// that gives it back follows: at once, or after those of the blocks the
// same line gave back before it. A row or a grid that forgets to give a
// block back writes none.
bool TranscriptReader::passed_on(const BlockEvent& block)
{
    if (!line_due_.empty()) {
        return true;
    }
    return lines_.next_state() == LineSource::State::line && lines_.next().kind == LineKind::give_back &&
           lines_.next().address == block.storage_start();
}

BlockEvent TranscriptReader::empty_row_block(std::int64_t i) const
{
    BlockEvent block;
    block.name = name_of('Z', i);
    block.bytes_known = true;
    if (lab_) {
        const Request& request = empty_requests_[static_cast<std::size_t>(i)];
        block.address_known = true;
        block.address = request.address;
        requested_by(block, request);
    }
    return block;
}

void TranscriptReader::take_empty_row_block(std::int64_t i)
{
    take(empty_row_block(i), {"an empty block of ", i, "'s own"});
}

bool TranscriptReader::give_back_empty_row_block(std::int64_t i)
{
    // Without the allocator's lines the transcript proves an empty block
    // only as it goes; with them, the block of rows' line took them all.
    if (!lab_) {
        BlockEvent block = empty_row_block(i);
        block.taken_on = rows_line_;
        take(block, {"an empty block of ", i, "'s own"});
    }
    return give_back(empty_row_block(i));
}

// The allocator's view ------------------------------------------------------

void TranscriptReader::requested_by(BlockEvent& block, const Request& request)
{
    block.requested = true;
    block.request = request.number;
    block.starts = request.address;
    block.bytes_requested = request.bytes;
    block.taken_on = request.line;
}

// The block the current line shows must be the one the oldest request
// outstanding took: at the same place, of the same size.
void TranscriptReader::request_for(BlockEvent& block, const Expected& expected)
{
    if (!lab_) {
        return;
    }
    if (pending_.empty()) {
        fail(expected.text(), "no storage request took it");
    }
    const Request request = pending_.front();
    if (request.address != block.address || !block.bytes_known || request.bytes != block.bytes) {
        fail(expected.text(), "request " + std::to_string(request.number) + " took " + std::to_string(request.bytes) +
                                  " bytes at " + hex(request.address));
    }
    pending_.pop_front();
    requested_.give_back(storage_of(request));
    requested_by(block, request);
    if (block.name.kind == 'T' || block.name.kind == 'E') {
        std::vector<std::int64_t>& of_rows = block.name.kind == 'T' ? temporary_requests_ : copy_requests_;
        of_rows.resize(std::max(of_rows.size(), static_cast<std::size_t>(block.name.row) + 1));
        of_rows[static_cast<std::size_t>(block.name.row)] = request.number;
    }
}

std::int64_t TranscriptReader::request_of(const BlockName& name) const
{
    switch (name.kind) {
    case 'G':
        return rows_request_.number;
    case 'Z':
        return empty_requests_[static_cast<std::size_t>(name.row)].number;
    case 'T':
        return temporary_requests_[static_cast<std::size_t>(name.row)];
    default:
        return copy_requests_[static_cast<std::size_t>(name.row)];
    }
}

// The block a request's storage will be, by the order in which the program
// asks: the block of rows, each row's empty block, then row by row its
// temporary and its copy, which a shallow copy never asks for.
BlockName TranscriptReader::block_of_request(std::int64_t number) const
{
    if (rows_line_ == 0) {
        return number == 1 ? name_of('G', 0) : name_of('Z', number - 2);
    }
    const bool temporary_taken = static_cast<std::int64_t>(temporary_requests_.size()) > rows_finished_;
    return name_of(temporary_taken ? 'E' : 'T', rows_finished_);
}

BlockEvent TranscriptReader::storage_of(const Request& request)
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
void TranscriptReader::clear_requests()
{
    pending_.clear();
    requested_ = HeapModel();
}

void TranscriptReader::allocator_line()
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
    case LineKind::still_held:
        still_held_line(said);
        break;
    default:
        no_failure_line(said);
        return;
    }
    emit();
}

void TranscriptReader::fail_due()
{
    const Due due = due_.front();
    due_.clear(); // the problem is told once
    std::string expected = "\"grid_lab: give back " + hex(due.block.storage_start());
    if (due.said == LineKind::given_back_before) {
        expected += ": given back before";
    } else if (due.said == LineKind::not_a_start) {
        expected = "\"grid_lab: give back " + hex(rows_block_) + ": not the start of any request (" +
                   std::to_string(rows_block_ - rows_request_.address) + " bytes into request " +
                   std::to_string(rows_request_.number) + ")";
    }
    fail(expected + "\"");
}

void TranscriptReader::request_line(const TranscriptLine& said)
{
    if (!lab_ && last_line_ > 0) {
        fail("a line of the transcript", "the allocator's lines come from the first request on, or not at all");
    }
    if (!due_.empty()) {
        fail_due();
    }
    if (request_failed_ || said.number != requests_ + 1) {
        fail(request_failed_ ? std::string("no request after the one that failed")
                             : "request " + std::to_string(requests_ + 1));
    }
    lab_ = true;
    requests_ = said.number;
    LineFacts& facts = record_.facts;
    facts.kind = said.kind == LineKind::request ? Fact::request : Fact::failed_request;
    facts.request = said.number;
    facts.bytes_known = true;
    facts.bytes = said.bytes;
    say("storage request ").say(said.number).say(": ").say_count(said.bytes);
    if (said.kind == LineKind::request) {
        // The allocator never hands out storage that a block still holds.
        // Nor storage it has handed out already, whose block a line is
        // still to show.
        const Request request{said.number, said.bytes, said.address, lines_.number(), block_of_request(said.number)};
        const BlockEvent storage = storage_of(request);
        if (!heap_.clear_of(storage)) {
            fail("storage apart from every block still held", heap_.conflict());
        }
        if (!requested_.take(storage, request.line)) {
            fail("storage apart from every block still held", requested_.conflict());
        }
        pending_.push_back(request);
        widest_ = std::max(widest_, said.address);
        facts.block_known = true;
        facts.block = request.block;
        say(said.bytes == 1 ? " byte taken" : " bytes taken");
    } else {
        request_failed_ = true;
        failed_request_ = Request{said.number, said.bytes, 0, lines_.number(), BlockName{}};
        say(" bytes: it fails with std::bad_alloc");
    }
}

void TranscriptReader::give_back_line(const TranscriptLine& said)
{
    // A failure at the first empty row block gives the block of rows back
    // before any line of the transcript has shown it.
    if (due_.empty() && request_failed_ && rows_line_ == 0 && pending_.size() == 1 && failed_request_.number == 2) {
        BlockEvent rows_block;
        rows_block.name = name_of('G', 0);
        rows_request_ = pending_.front();
        requested_by(rows_block, rows_request_);
        clear_requests();
        take(rows_block, {"the grid's block of rows"});
        give_back(rows_block, true);
        due_.push_back(Due{rows_block, LineKind::give_back});
        line_due_.clear();
        say("the block of rows G, taken by request 1, goes back as its first empty row fails; ");
    }
    if (due_.empty()) {
        fail("a line of the transcript: no block is due to be given back");
    }
    if (due_.front().said != LineKind::give_back || due_.front().block.storage_start() != said.address) {
        fail_due();
    }
    const BlockName name = due_.front().block.name;
    record_.facts.kind = Fact::give_back;
    record_.facts.request = request_of(name);
    record_.facts.block_known = true;
    record_.facts.block = name;
    say("storage of ").say_block(name).say(" given back to the allocator");
    due_.pop_front();
}

// The lab's word that a block the program gives back went back before: it
// passes it on no more.
void TranscriptReader::given_back_before_line(const TranscriptLine& said)
{
    if (due_.empty() || due_.front().said != LineKind::given_back_before ||
        due_.front().block.storage_start() != said.address) {
        if (due_.empty()) {
            fail("a line of the transcript: no block is due to be given back a second time");
        }
        fail_due();
    }
    const BlockName name = due_.front().block.name;
    record_.facts.kind = Fact::given_back_before;
    record_.facts.request = request_of(name);
    record_.facts.block_known = true;
    record_.facts.block = name;
    say("the allocator's report: the storage of ")
        .say_block(name)
        .say(" was given back before; it is not given back "
             "again");
    due_.pop_front();
}

// The lab's word that the block of rows goes back from row 0, not from the
// start of its storage: delete where delete[] was due. The allocator keeps it.
void TranscriptReader::not_a_start_line(const TranscriptLine& said)
{
    if (due_.empty()) {
        fail("a line of the transcript: no block is due to be given back");
    }
    const Due due = due_.front();
    const std::uint64_t offset = rows_block_ - rows_request_.address;
    if (due.block.name.kind != 'G' || due.said == LineKind::given_back_before || said.address != rows_block_ ||
        said.bytes != offset || said.number != rows_request_.number) {
        fail_due();
    }
    if (due.said == LineKind::give_back && !heap_.keep(due.block, rows_request_.line)) {
        fail("a line of the transcript", heap_.conflict());
    }
    ownership_.not_the_start(offset, rows_request_.line, lines_.number());
    record_.facts.kind = Fact::not_a_start;
    record_.facts.request = rows_request_.number;
    record_.facts.bytes_known = true;
    record_.facts.bytes = offset;
    record_.facts.block_known = true;
    record_.facts.block = name_of('G', 0);
    say("the allocator's report: G0 is ").say(static_cast<std::int64_t>(offset));
    say(" bytes into request ").say(rows_request_.number).say("'s storage, not its start: G stays held");
    due_.pop_front();
}

// The lab's last words of a run that returned: each block still held, by
// its request, the first first. Each is a leak.
void TranscriptReader::still_held_line(const TranscriptLine& said)
{
    if (!run_over_) {
        fail("a line of the transcript", "the lab tells the blocks still held only once the run has returned");
    }
    if (!due_.empty()) {
        fail_due();
    }
    HeapModel::Placed next;
    const bool held = next_still_held(next);
    if (!held || next.start != said.address || request_of(next.name) != said.number ||
        request_bytes(next.name) != said.bytes) {
        fail(held ? still_held_text(next) : std::string("the end of the input: no other block is still held"));
    }
    last_still_held_ = said.number;
    ownership_.leak(next.name, said.number, next.line, lines_.number());
    record_.facts.kind = Fact::still_held;
    record_.facts.request = said.number;
    record_.facts.bytes_known = true;
    record_.facts.bytes = said.bytes;
    record_.facts.block_known = true;
    record_.facts.block = next.name;
    say("the allocator's report: ").say_block(next.name).say(" is still held at the end");
}

// The block still held with the lowest request after the last the lab told.
bool TranscriptReader::next_still_held(HeapModel::Placed& next) const
{
    bool found = false;
    for (const HeapModel::Placed& block : heap_.placed()) {
        const std::int64_t request = request_of(block.name);
        if (request > last_still_held_ && (!found || request < request_of(next.name))) {
            next = block;
            found = true;
        }
    }
    return found;
}

std::string TranscriptReader::still_held_text(const HeapModel::Placed& block) const
{
    return "\"grid_lab: still held at the end: request " + std::to_string(request_of(block.name)) + ", " +
           std::to_string(request_bytes(block.name)) + " bytes at " + hex(block.start) + "\"";
}

// The bytes the block's request asked for.
std::uint64_t TranscriptReader::request_bytes(const BlockName& name) const
{
    switch (name.kind) {
    case 'G':
        return rows_request_.bytes;
    case 'Z':
        return 0;
    default:
        return element_size * static_cast<std::uint64_t>(std::max<std::int64_t>(length_, 0));
    }
}

// Once a run with the allocator's lines has returned, the lab tells every
// block still held.
void TranscriptReader::check_still_held()
{
    HeapModel::Placed next;
    if (lab_ && run_over_ && next_still_held(next)) {
        fail(still_held_text(next));
    }
}

// The lab's last word, when no request failed.
void TranscriptReader::no_failure_line(const TranscriptLine& said)
{
    if (request_failed_) {
        fail("no word that no request failed: request " + std::to_string(failed_request_.number) + " did");
    }
    // Without the requests, the grid's shape tells how many there were: the
    // block of rows, then each row's empty block, temporary and copy; or,
    // when a negative length stopped row 0, the block and the empty rows.
    std::int64_t made = requests_;
    if (!lab_) {
        const bool stopped = summary_.ending == Ending::storage_failure;
        const bool length_rejected = summary_.detail == EndingDetail::temporary_failed && summary_.failed_row == 0;
        // A shallow copy asks for no copy.
        made = rows_ < 0 || (stopped && !length_rejected) ? -1
               : stopped                                  ? 1 + rows_
                                                          : 1 + 2 * rows_ + heap_.taken_of('E');
    }
    if (said.number != made) {
        fail(made < 0 ? std::string("the end of the input: this run failed a request")
                      : "\"grid_lab: no request failed: the run made " + std::to_string(made) + " requests\"");
    }
    record_.facts.kind = Fact::no_failure;
    say("the lab failed no request: the run made ").say(said.number).say(" requests");
    emit();
    if (lines_.state() != LineSource::State::end) {
        fail("the end of the input after the lab's last word");
    }
}

// Explanations --------------------------------------------------------------

TranscriptReader& TranscriptReader::say(std::int64_t number)
{
    if (told_) {
        explanation_.append_number(number);
    }
    return *this;
}

TranscriptReader& TranscriptReader::say_name(const BlockName& name)
{
    if (told_) {
        explanation_.append(name.kind);
        explanation_.append_number(name.row);
    }
    return *this;
}

TranscriptReader& TranscriptReader::say_block(const BlockName& name)
{
    return name.kind == 'G' ? say("G") : say_name(name);
}

TranscriptReader& TranscriptReader::say_offset(std::uint64_t bytes)
{
    if (bytes != 0) {
        say("+").say(static_cast<std::int64_t>(bytes));
    }
    return *this;
}

TranscriptReader& TranscriptReader::say_count(std::uint64_t count)
{
    if (told_) {
        constexpr std::size_t longest = 21; // the digits of a 64-bit count, and a NUL
        std::array<char, longest> digits{};
        const int written = std::snprintf(digits.data(), digits.size(), "%" PRIu64, count);
        explanation_.append(std::string_view(digits.data(), static_cast<std::size_t>(written)));
    }
    return *this;
}

TranscriptReader& TranscriptReader::say_row(std::int64_t row)
{
    return say("row ").say(row);
}

TranscriptReader& TranscriptReader::say_elements(std::int64_t count)
{
    return say(count).say(count == 1 ? " Element" : " Elements");
}

TranscriptReader& TranscriptReader::say_given_back(bool given)
{
    return say(given ? " given back" : " not given back: the allocator's lines show no give-back");
}

void TranscriptReader::say_release(Release release)
{
    if (release == Release::gone_before) {
        say(" already given back");
    } else {
        say_given_back(release == Release::given_back);
    }
}

std::uint64_t TranscriptReader::row_address(std::int64_t i) const
{
    return rows_block_ + row_size_ * static_cast<std::uint64_t>(i);
}

// The line of Element k of a block, with the rows' length, must stand here.
void TranscriptReader::expect_element(LineKind wanted, std::string_view beginning, std::uint64_t block, std::int64_t k)
{
    const std::uint64_t address = element_address(block, k);
    const TranscriptLine& element = line();
    if (kind() != wanted || element.address != address || element.number != k || element.length != length_) {
        fail(element_line(beginning, address, k, length_));
    }
}

// The facts of the line being told -----------------------------------------------

// The transcript --------------------------------------------------------------

void TranscriptReader::transcript()
{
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
    if (lines_.state() == LineSource::State::end) {
        problem_.line = 1;
        problem_.message = "line 1: the input is empty; expected the grid's block of rows (\"arr2 new   <address>\")";
        throw Inconsistent{};
    }
    block_of_rows();
    if (!rows()) {
        return;
    }
    cells();
    if (read_back()) {
        teardown();
    }
    end_of_input();
    finish_summary();
}

void TranscriptReader::block_of_rows()
{
    expect(LineKind::block_of_rows, {"the grid's block of rows (\"arr2 new   <address>\")"});
    rows_block_ = line().address;
    rows_line_ = lines_.number();
    BlockEvent block;
    block.name = name_of('G', 0);
    block.address_known = true;
    block.address = rows_block_;
    const bool wide = geometry::proven_wide(0, rows_block_);
    check_row_alignment(wide, {"the grid's block of rows at a row's alignment"});
    if (!lab_) {
        // The explanation tells the count in front of row 0 by the ABIs'
        // rules, as far as this line shows the run's width, and the model
        // counts what every ABI of that width keeps.
        if (rows_block_ <= geometry::largest_count) {
            fail("the grid's block of rows where an allocator's storage can lie",
                 "the row count new[] keeps in front of row 0, 4 or 8 bytes by the C++ ABIs' rules, would start at "
                 "or below address 4");
        }
        block.lead = geometry::count_bytes(wide);
        rows_start_ = rows_block_ - block.lead;
        rows_end_ = rows_block_ + 1;
        take(block, {"the grid's block of rows"});
        if (wide) {
            say("block of rows G taken: its rows from G0 on, 8 bytes past its start, where new[] keeps the row count "
                "by the C++ ABI's rule on x86-64 and AArch64 Linux; every row starts with an empty block");
        } else {
            say("block of rows G taken: its rows from G0 on, past the row count new[] keeps in front of them: 8 "
                "bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' rules; every row starts "
                "with an "
                "empty block");
        }
        record_.facts.kind = Fact::rows_block;
        emit();
        return;
    }
    // The first request took the block of rows, those after it the rows'
    // empty blocks: so many rows the grid has.
    if (pending_.empty() || pending_.front().address >= rows_block_ ||
        rows_block_ - pending_.front().address > pending_.front().bytes) {
        fail("the grid's block of rows inside the storage of the request before it",
             pending_.empty() ? std::string("no storage request took it") : std::string());
    }
    rows_request_ = pending_.front();
    pending_.pop_front();
    requested_by(block, rows_request_);
    rows_start_ = rows_request_.address;
    take(block, {"the grid's block of rows"});
    for (const Request& request : pending_) {
        if (request.bytes != 0) {
            fail("the grid's block of rows after requests of 0 bytes for its empty rows",
                 "request " + std::to_string(request.number) + " took " + std::to_string(request.bytes) + " bytes");
        }
    }
    empty_requests_.assign(pending_.begin(), pending_.end());
    clear_requests();
    for (std::int64_t i = 0; i < rows_requested(); ++i) {
        take_empty_row_block(i);
    }
    say("block of rows G taken: its rows from G0 on, ");
    say(static_cast<std::int64_t>(rows_block_ - rows_request_.address));
    say(" bytes into request ").say(rows_request_.number).say("'s ");
    say(static_cast<std::int64_t>(rows_request_.bytes)).say(" bytes, where new[] keeps the row count; then ");
    say(rows_requested()).say(rows_requested() == 1 ? " empty row block" : " empty row blocks");
    record_.facts.kind = Fact::rows_block;
    emit();
}

bool TranscriptReader::rows()
{
    std::int64_t i = 0;
    for (;; ++i) {
        const LineKind next = kind();
        if (next == LineKind::temporary_element || next == LineKind::assignment) {
            if (!row(i)) {
                return false;
            }
            continue;
        }
        if (next == LineKind::row_released) {
            temporary_failed(i);
            return false;
        }
        if (next == LineKind::cell || next == LineKind::out_of_range) {
            break;
        }
        fail(row_label(i) + "'s temporary (\"[1] arr1 new   ...\"), its assignment, or a cell line");
    }
    if (lab_ && i != rows_requested()) {
        fail(row_label(i) + "'s temporary (\"[1] arr1 new   ...\") or its assignment",
             "the requests made " + std::to_string(rows_requested()) + " empty row blocks");
    }
    rows_ = i;
    return true;
}

bool TranscriptReader::row(std::int64_t i)
{
    temporary(i);
    assignment(i);
    if (kind() != LineKind::row_released) {
        copy(i);
    } else if (shallow_copy_follows(i)) {
        shallow_copy(i);
    } else {
        copy_failed(i);
        return false;
    }
    temporary_released(i);
    row_finished(i);
    return true;
}

// The temporary released straight after the operator=: no copy was made,
// because storage failed, or because the row took the temporary's block.
// A failure shows as a failed request, or else as no "&arr2[i]" line after.
bool TranscriptReader::shallow_copy_follows(std::int64_t i)
{
    if (lab_) {
        return !request_failed_;
    }
    return lines_.next_state() == LineSource::State::line && lines_.next().kind == LineKind::row_finished &&
           lines_.next().address == row_address(i);
}

void TranscriptReader::shallow_copy(std::int64_t i)
{
    copies_.push_back(temporary_);
    ownership_.shallow_copy(i, name_of('T', i), temporary_line_, assignment_line_, lines_.number());
}

void TranscriptReader::temporary(std::int64_t i)
{
    if (kind() == LineKind::assignment) {
        // A temporary of no Elements writes no line of its own.
        if (length_ > 0) {
            fail(row_label(i) + "'s temporary's Element 0");
        }
        length_ = 0;
        return;
    }
    const TranscriptLine& first = line();
    if (first.number != 0 || first.length <= 0 || (length_ >= 0 && first.length != length_)) {
        fail(row_label(i) + "'s temporary's Element 0" +
             (length_ >= 0 ? " with len:" + std::to_string(length_) : std::string()));
    }
    length_ = first.length;
    temporary_ = first.address;
    BlockEvent block;
    block.name = name_of('T', i);
    block.address_known = true;
    block.address = temporary_;
    block.bytes_known = true;
    block.bytes = element_size * static_cast<std::uint64_t>(length_);
    const Expected expected{"", i, "'s temporary in a block of its own"};
    request_for(block, expected);
    take(block, expected);
    temporary_line_ = taken_line(block);
    say_row(i).say(": temporary of ").say_elements(length_).say(" taken, ").say_name(name_of('T', i));
    say("; Element 0 at ").say_name(name_of('T', i));
    element_facts(Fact::temporary_element, i, 0);
    emit();
    for (std::int64_t k = 1; k < length_; ++k) {
        expect_element(LineKind::temporary_element, "[1] arr1 new   ", temporary_, k);
        say("Element ").say(k).say(" at ").say_name(name_of('T', i));
        say_offset(element_address(temporary_, k) - temporary_);
        element_facts(Fact::temporary_element, i, k);
        emit();
    }
}

void TranscriptReader::assignment(std::int64_t i)
{
    // Row 1 shows the row size, which must leave room for row 0.
    const bool sizes_rows = i == 1 && kind() == LineKind::assignment && line().address > rows_block_;
    if (sizes_rows) {
        row_size_ = line().address - rows_block_;
    }
    if (kind() != LineKind::assignment || line().address != row_address(i) || (i == 1 && row_size_ == 0)) {
        fail(row_label(i) + "'s assignment (\"operator=   this  :  " +
             (i == 1 && row_size_ == 0 ? std::string("<G1>") : hex(row_address(i))) + "\")");
    }
    if (i == 1) {
        rows_sized();
    }
    if (row_size_ > 0 && static_cast<std::uint64_t>(i) + 1 > (UINT64_MAX - rows_block_) / row_size_) {
        fail(row_label(i) + " inside memory", "it runs past the end of memory");
    }
    // The request for the block of rows must have made room for the count
    // and every row.
    if (lab_ && i == 1 &&
        rows_request_.bytes !=
            (rows_block_ - rows_request_.address) + row_size_ * static_cast<std::uint64_t>(rows_requested())) {
        fail(row_label(i) + " inside the block of rows",
             "request " + std::to_string(rows_request_.number) + " took " + std::to_string(rows_request_.bytes) +
                 " bytes, not the count and " + std::to_string(rows_requested()) + " rows of " +
                 std::to_string(row_size_));
    }
    // The block of rows reaches at least to the end of this row.
    const std::uint64_t rows_end = i == 0 ? rows_block_ + 1 : row_address(i + 1);
    if (!heap_.extend(rows_start_, rows_end)) {
        fail(row_label(i) + " at G" + std::to_string(i) + " clear of every other block still held", heap_.conflict());
    }
    if (!lab_ && lowest_past_rows_.start < rows_end) {
        std::string why = "it overlaps ";
        append_name(why, lowest_past_rows_.name);
        fail(row_label(i) + " at G" + std::to_string(i) +
                 " clear of every block taken while the block of rows was held",
             why + ", taken at line " + std::to_string(lowest_past_rows_.line));
    }
    rows_end_ = std::max(rows_end_, rows_end);
    if (length_ == 0) {
        // A temporary of no Elements: only the allocator shows where it is.
        BlockEvent block;
        block.name = name_of('T', i);
        block.bytes_known = true;
        if (lab_ && !pending_.empty()) {
            block.address_known = true;
            block.address = pending_.front().address;
            temporary_ = block.address;
        }
        const Expected expected{"", i, "'s temporary of no Elements"};
        request_for(block, expected);
        take(block, expected);
        temporary_line_ = taken_line(block);
    }
    assignment_line_ = lines_.number();
    ownership_.holds(i, name_of('Z', i), Ownership::How::empty, rows_line_, rows_line_);
    const bool given = give_back_empty_row_block(i);
    say_row(i).say(" at ").say_name(name_of('G', i));
    if (i > 0) {
        say(" = G0 + ").say(static_cast<std::int64_t>(row_address(i) - rows_block_));
    }
    say(" assigned from a temporary of ").say_elements(length_).say("; its empty block ").say_name(name_of('Z', i));
    say_given_back(given);
    if (i == 1 && !lab_ && !geometry::proven_wide(0, rows_block_)) {
        say_count_by_row_size();
    }
    row_facts(Fact::assignment, i);
    emit();
}

// Row 1 shows the row size: a row holds a pointer and a 32-bit length,
// aligned as a pointer is, which tells the run's width and with it the
// count in front of row 0.
void TranscriptReader::rows_sized()
{
    const bool wide = geometry::proven_wide(row_size_, widest_);
    const std::uint64_t smallest_row = wide ? geometry::wide_row_size : geometry::wide_row_size / 2;
    if (row_size_ < smallest_row || row_size_ % geometry::row_alignment(wide) != 0) {
        fail(row_label(1) + "'s assignment at a row's size past row 0",
             "rows " + std::to_string(row_size_) + " bytes apart cannot each hold a pointer and a length");
    }
    check_row_alignment(wide, {"", 1, "'s assignment at a row's alignment"});
    const std::uint64_t count_start = rows_block_ - geometry::count_bytes(wide);
    if (lab_ || count_start >= rows_start_) {
        return;
    }
    const std::string expected = row_label(1) + "'s assignment clear of the row count in front of row 0";
    if (!heap_.reach_back(rows_start_, count_start)) {
        fail(expected, heap_.conflict());
    }
    if (highest_before_rows_.end > count_start) {
        std::string why = "the count overlaps ";
        append_name(why, highest_before_rows_.name);
        fail(expected, why + ", taken at line " + std::to_string(highest_before_rows_.line));
    }
    rows_start_ = count_start;
}

void TranscriptReader::check_row_alignment(bool wide, const Expected& expected)
{
    const std::uint64_t alignment = geometry::row_alignment(wide);
    if (rows_block_ % alignment != 0) {
        fail(expected.text(), "row 0 at " + hex(rows_block_) + " is not a multiple of " + std::to_string(alignment) +
                                  ", a pointer's alignment" + (wide ? " on a 64-bit run" : ""));
    }
}

// What row 1 tells of the count, when line 1 could not.
void TranscriptReader::say_count_by_row_size()
{
    if (geometry::proven_wide(row_size_, widest_)) {
        say("; so a 64-bit run: the row count in front of row 0 takes 8 bytes on x86-64 and AArch64 Linux, by their "
            "C++ ABIs' rule");
    } else if (row_size_ == geometry::wide_row_size / 2) {
        say("; rows 8 bytes apart: a 32-bit run, where the row count in front of row 0 takes 4 bytes on x86 and 8 on "
            "ARM (a row's size and the count), by the C++ ABIs' rules");
    }
}

void TranscriptReader::copy(std::int64_t i)
{
    expect(LineKind::copy_block, {"", i, "'s new block (\"[deep_copy] arr1 new    ...\")"});
    const std::uint64_t block = line().address;
    BlockEvent copy;
    copy.name = name_of('E', i);
    copy.address_known = true;
    copy.address = block;
    copy.bytes_known = true;
    copy.bytes = element_size * static_cast<std::uint64_t>(length_);
    const Expected expected{"a block of ", i, "'s own"};
    request_for(copy, expected);
    take(copy, expected);
    copies_.push_back(block);
    ownership_.holds(i, copy.name, Ownership::How::copy, taken_line(copy), lines_.number());
    say_row(i).say(": its own block taken, ").say_name(name_of('E', i));
    record_.facts.kind = Fact::copy_block;
    record_.facts.row = i;
    emit();
    for (std::int64_t k = 0; k < length_; ++k) {
        expect_element(LineKind::copy_element, "[deep_copy]   ", block, k);
        say("Element ").say(k).say(" copied to ").say_name(name_of('E', i));
        say_offset(element_address(block, k) - block);
        element_facts(Fact::copied_element, i, k);
        emit();
    }
}

void TranscriptReader::temporary_released(std::int64_t i)
{
    expect(LineKind::row_released, {"the temporary's release (\"Array1\")"});
    const bool given = give_back_temporary(i);
    say("temporary released, ").say_name(name_of('T', i)).say_given_back(given);
    destroyed_facts(Fact::temporary_released, i, Role::none);
    emit();
}

void TranscriptReader::row_finished(std::int64_t i)
{
    if (kind() != LineKind::row_finished || line().address != row_address(i)) {
        fail("\"&arr2[i] Array1D()   " + hex(row_address(i)) + "\"");
    }
    say_row(i).say(" finished at ").say_name(name_of('G', i));
    row_facts(Fact::row_finished, i);
    emit();
    ++rows_finished_;
}

void TranscriptReader::cells()
{
    if (rows_ < 1 || length_ < 1) {
        return;
    }
    for (std::int64_t i = 0; i < rows_; ++i) {
        const std::uint64_t block = copies_[static_cast<std::size_t>(i)];
        const BlockName name = ownership_.block_of(i);
        const bool gone = ownership_.gone(i);
        for (std::int64_t j = 0; j < length_; ++j) {
            const std::uint64_t cell = element_address(block, j);
            const TranscriptLine& written = line();
            if (kind() != LineKind::cell || written.address != row_address(i) || written.cell != cell ||
                written.number != 1) {
                fail("\"main    " + hex(row_address(i)) + "  " + hex(cell) + "  1\"");
            }
            record_.has_cell = true;
            record_.cell_row = i;
            record_.cell_column = j;
            record_.cell_value = 1;
            say("cell (").say(i).say(", ").say(j).say(") set to 1 at ").say_name(name).say_offset(cell - block);
            row_facts(Fact::cell_written, i, j);
            if (gone) {
                ownership_.written(i, lines_.number());
            }
            emit();
            ++cells_written_;
        }
    }
}

bool TranscriptReader::read_back()
{
    if (rows_ >= 2 && length_ >= 2) {
        if (kind() != LineKind::value || line().number != 1) {
            fail("the value of cell (1, 1), \"1\"");
        }
        say("cell (1, 1) read back: 1");
        record_.facts.kind = Fact::value_read;
        emit();
        return true;
    }
    expect(LineKind::out_of_range, {"\"Out of index range\""});
    summary_.ending = Ending::invalid_index;
    summary_.detail = rows_ < 2 ? EndingDetail::bad_row_index : EndingDetail::bad_element_index;
    say(rows_ < 2 ? "reading cell (1, 1): row 1 is outside the grid; the run ends, nothing is destroyed"
                  : "reading cell (1, 1): Element 1 is outside row 1; the run ends, nothing is destroyed");
    record_.facts.kind = Fact::index_out_of_range;
    emit();
    return false;
}

void TranscriptReader::teardown()
{
    expect(LineKind::grid_released, {"the grid's release (\"Array2\")"});
    say("grid released: its rows go next, the last first");
    record_.facts.kind = Fact::grid_released;
    emit();
    expect(LineKind::row_released, {"\"Array1\""});
    const bool only_row_zero = destroys_row_zero_first();
    for (std::int64_t r = only_row_zero ? 0 : rows_ - 1; r >= 0; --r) {
        expect(LineKind::row_released, {"\"Array1\""});
        const Release release = give_back_row_block(r);
        say_row(r).say(" released, ").say_name(ownership_.block_of(r));
        say_release(release);
        if (r == 0 && only_row_zero) {
            rows_left_behind();
        } else if (r == 0) {
            const bool given = give_back_rows_block();
            say("; then the block of rows G");
            if (!given) {
                say_given_back(false);
            }
        }
        destroyed_facts(Fact::row_released, r, Role::none);
        emit();
    }
    summary_.ending = Ending::normal;
    run_over_ = true;
}

// The grid's first Array1 is row 0's, not the last row's, when its block
// goes back with delete, not delete[]: the lab's next line gives back row
// 0's block, or tells the block of rows given back from row 0; without the
// lab, the transcript ends.
bool TranscriptReader::destroys_row_zero_first()
{
    if (rows_ < 2) {
        return false;
    }
    if (lines_.next_state() != LineSource::State::line) {
        return !lab_ && lines_.next_state() == LineSource::State::end;
    }
    const TranscriptLine& next = lines_.next();
    if (!lab_) {
        return next.kind == LineKind::no_request_failed; // the lab's last word, at the end
    }
    const bool row_zero_block = next.address == copies_.front() && next.address != copies_.back();
    return next.kind == LineKind::not_a_start ||
           ((next.kind == LineKind::give_back || next.kind == LineKind::given_back_before) && row_zero_block);
}

// Row 0 alone destroyed: the block of rows goes back from row 0, which is
// not where its storage starts, and no other row is ever destroyed.
void TranscriptReader::rows_left_behind()
{
    for (std::int64_t r = 1; r < rows_; ++r) {
        ownership_.never_destroyed(r, lines_.number());
    }
    say("; the block of rows goes back from G0, not from its start, and ");
    if (rows_ == 2) {
        say("row 1 is never destroyed");
    } else {
        say("rows 1 to ").say(rows_ - 1).say(" are never destroyed");
    }
    if (lab_) {
        BlockEvent block;
        block.name = name_of('G', 0);
        block.address_known = true;
        block.address = rows_block_;
        requested_by(block, rows_request_);
        line_due_.push_back(Due{block, LineKind::not_a_start});
    } else {
        ownership_.not_the_start(0, rows_line_, lines_.number());
    }
}

// Storage failures -------------------------------------------------------------

void TranscriptReader::nothing_written()
{
    if (lab_ && (!request_failed_ || !pending_.empty())) {
        fail("the grid's block of rows (\"arr2 new   <address>\")",
             request_failed_ ? "a request's block is still to be shown" : "no request failed");
    }
    say("the grid could not be built: no line of the transcript was written before the failure (");
    say(line().failure).say(")");
    summary_.ending = Ending::storage_failure;
    summary_.detail = EndingDetail::nothing_written;
    record_.facts.kind = Fact::program_error;
    emit();
    if (lines_.state() != LineSource::State::end) {
        fail("the end of the transcript");
    }
    finish_summary();
}

void TranscriptReader::empty_rows_undone()
{
    // The array allocation destroys the rows it has made, the last first, and
    // gives the block of rows back; neither wrote a line before. Without the
    // allocator's lines only the end of the lines tells how many rows there
    // were, so they are told then; with them, the failing request tells.
    summary_.ending = Ending::storage_failure;
    summary_.detail = EndingDetail::empty_rows;
    const std::int64_t first = lines_.number();
    std::int64_t made = 0;
    if (lab_) {
        if (!request_failed_ || failed_request_.number < 2 ||
            static_cast<std::int64_t>(pending_.size()) != failed_request_.number - 1) {
            fail("the grid's block of rows (\"arr2 new   <address>\")", "no request failed for an empty row");
        }
        made = failed_request_.number - 2;
        check_failed_request(false, 0, true);
        rows_request_ = pending_.front();
        pending_.pop_front();
        empty_requests_.assign(pending_.begin(), pending_.end());
        clear_requests();
    } else {
        while (kind() == LineKind::row_released) {
            ++made;
            lines_.advance();
        }
    }
    summary_.failed_row = made;
    for (std::int64_t n = 0; n < made; ++n) {
        const std::int64_t r = made - 1 - n;
        if (lab_) {
            expect(LineKind::row_released, {"\"Array1\" for ", r});
        }
        if (n == 0) {
            BlockEvent block;
            block.name = name_of('G', 0);
            if (lab_) {
                requested_by(block, rows_request_);
            }
            take(block, {"the grid's block of rows"});
            for (std::int64_t k = 0; k < made; ++k) {
                take_empty_row_block(k);
            }
            say("a storage failure: ").say_row(made).say("'s empty block could not be made; ");
        }
        line_told_ = lab_ ? 0 : first + n;
        const bool given = give_back(empty_row_block(r));
        say_row(r).say(" destroyed, ").say_name(name_of('Z', r)).say_given_back(given);
        tell_destroyed_row(r, first + n);
    }
    line_told_ = 0;
    after_undo();
}

void TranscriptReader::temporary_failed(std::int64_t i)
{
    summary_.detail = EndingDetail::temporary_failed;
    // Only row 0's temporary can fail without a request: a negative length
    // is rejected before any is made.
    check_failed_request(i == 0 && length_ < 0, element_size * static_cast<std::uint64_t>(length_), length_ >= 0);
    rows_destroyed(i, false);
}

// With the allocator's lines, a storage failure needs the request that
// failed, of the size the failing block would have had.
void TranscriptReader::check_failed_request(bool possible_without, std::uint64_t bytes, bool bytes_known)
{
    if (!lab_ || (!request_failed_ && possible_without)) {
        return;
    }
    if (!request_failed_) {
        fail("a line of the transcript", "no request failed");
    }
    if (bytes_known && failed_request_.bytes != bytes) {
        fail("a line of the transcript", "the request that failed asked for " + std::to_string(failed_request_.bytes) +
                                             " bytes, not " + std::to_string(bytes));
    }
}

void TranscriptReader::copy_failed(std::int64_t i)
{
    summary_.detail = EndingDetail::copy_failed;
    check_failed_request(false, element_size * static_cast<std::uint64_t>(length_), true);
    const bool given = give_back_temporary(i);
    say("a storage failure: ").say_row(i).say("'s copy could not be made; the temporary released as the ");
    say("failure passes out, ").say_name(name_of('T', i)).say_given_back(given);
    destroyed_facts(Fact::temporary_released, i, Role::temporary);
    emit();
    rows_destroyed(i, true);
}

void TranscriptReader::rows_destroyed(std::int64_t failed_row, bool copy_failed)
{
    // The grid gives back its block of rows, which destroys every row in it,
    // the last first. How many there are the requests tell, or else only the
    // number of lines: then the lines are told once it is known.
    summary_.ending = Ending::storage_failure;
    summary_.failed_row = failed_row;
    if (lab_ && !pending_.empty()) {
        fail("a block for request " + std::to_string(pending_.front().number), "the request took one");
    }
    const std::int64_t first = lines_.number();
    std::int64_t destroyed = 0;
    if (lab_) {
        destroyed = rows_requested();
    } else {
        while (kind() == LineKind::row_released) {
            ++destroyed;
            lines_.advance();
        }
    }
    const std::int64_t row_count = std::max(destroyed, failed_row + 1);
    for (std::int64_t n = 0; n < destroyed; ++n) {
        const std::int64_t r = row_count - 1 - n;
        if (lab_) {
            expect(LineKind::row_released, {"\"Array1\" for ", r});
        }
        if (n == 0 && !copy_failed) {
            say("a storage failure: ").say_row(failed_row).say("'s temporary could not be made; ");
        }
        line_told_ = lab_ ? 0 : first + n;
        row_destroyed(r);
        tell_destroyed_row(r, first + n);
    }
    line_told_ = 0;
    if (destroyed < failed_row + 1) {
        fail("\"Array1\" for each of at least " + std::to_string(failed_row + 1) +
             (failed_row == 0 ? " row" : " rows"));
    }
    rows_ = destroyed;
    after_undo();
}

// The line of row r destroyed as a failure passes out; row 0 is the last,
// and the block of rows goes after it. Told at once with the allocator's
// lines, else once the number of rows is known, as line `number`.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the line that tells it
void TranscriptReader::tell_destroyed_row(std::int64_t r, std::int64_t number)
{
    if (r == 0) {
        const bool given = give_back_rows_block();
        say("; then the block of rows G");
        if (!given) {
            say_given_back(false);
        }
    }
    destroyed_facts(Fact::row_released, r, Role::row);
    if (lab_) {
        emit();
    } else {
        send(number, "Array1");
    }
}

// Row r as the failure passes out: it gives back what it holds.
void TranscriptReader::row_destroyed(std::int64_t r)
{
    const std::int64_t failed_row = summary_.failed_row;
    const bool its_copy_failed = summary_.detail == EndingDetail::copy_failed;
    say_row(r).say(" destroyed");
    if (r > failed_row || (r == failed_row && !its_copy_failed)) {
        const bool given = give_back_empty_row_block(r);
        say(", ").say_name(name_of('Z', r)).say_given_back(given);
    } else if (r == failed_row) {
        say("; it holds no block, its empty one went back before the copy");
    } else {
        const Release release = give_back_row_block(r);
        say(", ").say_name(ownership_.block_of(r));
        say_release(release);
    }
}

void TranscriptReader::after_undo()
{
    if (kind() == LineKind::build_failed) {
        // A negative length is the only size the rows reject themselves;
        // with the allocator's lines, the failed request tells which it was.
        const bool length_rejected = summary_.detail == EndingDetail::temporary_failed && summary_.failed_row == 0;
        const std::string_view failure = line().failure;
        if (lab_) {
            const std::string expected = request_failed_ ? "std::bad_alloc" : "std::bad_array_new_length";
            if (failure != expected) {
                fail("\"grid_demo: the grid could not be built: " + expected + "\"",
                     request_failed_ ? "a request failed" : "no request failed");
            }
        } else if (failure != "std::bad_alloc" && !length_rejected) {
            fail("\"grid_demo: the grid could not be built: std::bad_alloc\"");
        }
        say("the program reports the failure: ").say(line().failure);
        record_.facts.kind = Fact::program_error;
        emit();
        run_over_ = true;
        end_of_input();
    } else if (lines_.state() != LineSource::State::end) {
        fail("another \"Array1\", the program's report of the failure, or the end");
    }
    finish_summary();
}

void TranscriptReader::end_of_input()
{
    if (kind() != LineKind::unknown || lines_.state() != LineSource::State::end) {
        fail("the end of the transcript");
    }
    check_still_held();
}

// The count in front of row 0: measured when the lab shows where the block of
// rows' storage starts; else 8 bytes on a run shown to be a 64-bit one, where
// x86-64 and AArch64 Linux agree, and 4 or 8 bytes on any other (x86 keeps the
// count alone, 32-bit ARM pads it to the Element's size).
CountFact TranscriptReader::count_fact() const
{
    CountFact count;
    if (heap_.taken_of('G') == 0) {
        return count;
    }
    if (lab_ && rows_line_ > 0) {
        count.by = CountFact::By::request;
        count.bytes_known = true;
        count.bytes = rows_block_ - rows_request_.address;
        return count;
    }
    count.by = CountFact::By::abi;
    count.bytes_known = geometry::proven_wide(row_size_, widest_);
    count.bytes = count.bytes_known ? geometry::count_bytes(true) : 0;
    return count;
}

void TranscriptReader::finish_summary()
{
    summary_.lines = last_line_;
    summary_.rows = rows_;
    summary_.length = length_;
    summary_.row_size = row_size_ > 0 ? static_cast<std::int64_t>(row_size_) : -1;
    summary_.element_size = length_ >= 2 ? static_cast<std::int64_t>(element_size) : -1;
    summary_.blocks_taken = heap_.taken();
    summary_.blocks_given_back = heap_.given_back();
    summary_.taken_rows_block = heap_.taken_of('G');
    summary_.taken_empty = heap_.taken_of('Z');
    summary_.taken_temporaries = heap_.taken_of('T');
    summary_.taken_copies = heap_.taken_of('E');
    summary_.held_at_end = heap_.held();
    summary_.count = count_fact();
    summary_.faults = ownership_.all();
    summary_.leaks_shown = lab_;
    if (summary_.ending != Ending::storage_failure) {
        for (std::int64_t r = 0; r < rows_; ++r) {
            MemoryRow memory_row;
            memory_row.row_address = row_address(r);
            memory_row.block = ownership_.block_of(r);
            memory_row.block_address = copies_[static_cast<std::size_t>(r)];
            memory_row.cells_written = std::clamp<std::int64_t>(cells_written_ - r * length_, 0, length_);
            summary_.memory.push_back(memory_row);
        }
    }
    view_.summary(summary_);
}
