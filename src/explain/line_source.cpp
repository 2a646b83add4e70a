// SPDX-License-Identifier: MIT
#include "line_source.h"

#include "number_text.h"
#include "rejection.h"

namespace {

const char* name(LineReader::LineEnd end)
{
    return end == LineReader::LineEnd::crlf ? "CRLF" : "LF";
}

} // namespace

void LineSource::fetch_next()
{
    fetched_ = true;
    if (state_ != State::line) {
        return;
    }
    ++number_;
    const LineReader::LineEnd end = ahead_.empty() ? read(state_, text_, line_) : take_ahead();
    // At most the first line and the last, without its line end, differ from
    // the first line's, in a run's transcript.
    if (end != first_end_) {
        if (first_end_ == LineReader::LineEnd::none) {
            first_end_ = end;
        } else if (end != LineReader::LineEnd::none) {
            reject_line_end(end);
        }
    }
}

// The first line read ahead becomes the current one.
LineReader::LineEnd LineSource::take_ahead()
{
    Slot& first = ahead_.front();
    state_ = first.state;
    const LineReader::LineEnd end = first.end;
    if (first.state == State::line && first.text.data() == first.held.data()) {
        // Its copy goes as the slot does: the current line keeps its own.
        held_.swap(first.held);
        text_ = held_;
        parse_line(text_, line_);
    } else {
        text_ = first.text;
        line_ = first.line;
    }
    ahead_.pop_front();
    return end;
}

void LineSource::reject_line_end(LineReader::LineEnd end) const
{
    Rejection::fail_with(
        number_, "line " + decimal(number_) + ": ends in " + name(end) +
                     (number_ == 2 ? " where the line before it ends in " : " where the lines before it end in ") +
                     name(first_end_) + "; not a transcript");
}

void LineSource::peek_on(std::size_t k)
{
    while (ahead_.size() < k) {
        Slot& slot = ahead_.emplace_back();
        const std::size_t before = ahead_.size() - 1;
        slot.state = before == 0 ? state_ : ahead_[before - 1].state;
        if (slot.state != State::line) {
            continue;
        }
        hold_last_read();
        slot.end = read(slot.state, slot.text, slot.line);
    }
}

// Reading on may move the last line read in the reader's buffer: the
// current line, or the slot before the one being read, moves to its copy.
void LineSource::hold_last_read()
{
    const std::size_t last = ahead_.size() - 1; // the slot being read
    if (last == 0) {
        if (text_.data() != held_.data()) {
            held_.assign(text_);
            text_ = held_;
            parse_line(text_, line_);
        }
        return;
    }
    Slot& slot = ahead_[last - 1];
    slot.held.assign(slot.text);
    slot.text = slot.held;
    parse_line(slot.text, slot.line);
}

LineReader::LineEnd LineSource::read(State& state, std::string_view& text, TranscriptLine& line)
{
    switch (reader_.next(text)) {
    case LineReader::Result::line:
        parse_line(text, line);
        return reader_.line_end();
    case LineReader::Result::end:
        state = State::end;
        break;
    case LineReader::Result::too_long:
        state = State::too_long;
        break;
    case LineReader::Result::read_error:
        state = State::read_error;
        break;
    }
    text = std::string_view();
    line = TranscriptLine();
    return LineReader::LineEnd::none;
}
