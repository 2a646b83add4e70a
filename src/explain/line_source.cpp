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
    LineReader::LineEnd end = next_.end;
    if (peeked_) {
        peeked_ = false;
        state_ = next_.state;
        text_ = next_.text;
        line_ = next_.line;
        if (peeked_after_) {
            peeked_after_ = false;
            peeked_ = true;
            next_ = after_;
            if (peeked_third_) {
                peeked_third_ = false;
                peeked_after_ = true;
                after_ = third_;
            }
        }
    } else {
        end = read(state_, text_, line_);
    }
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

void LineSource::reject_line_end(LineReader::LineEnd end) const
{
    Rejection::fail_with(
        number_, "line " + decimal(number_) + ": ends in " + name(end) +
                     (number_ == 2 ? " where the line before it ends in " : " where the lines before it end in ") +
                     name(first_end_) + "; not a transcript");
}

void LineSource::peek()
{
    fetch();
    if (peeked_) {
        return;
    }
    peeked_ = true;
    next_ = Slot{state_, std::string_view(), TranscriptLine(), LineReader::LineEnd::none};
    if (state_ != State::line) {
        return;
    }
    // Reading on may move the current line's text in the reader's buffer.
    held_.assign(text_);
    text_ = held_;
    parse_line(text_, line_);
    next_.end = read(next_.state, next_.text, next_.line);
}

void LineSource::peek_after()
{
    peek();
    if (peeked_after_) {
        return;
    }
    peeked_after_ = true;
    after_ = Slot{next_.state, std::string_view(), TranscriptLine(), LineReader::LineEnd::none};
    if (next_.state != State::line) {
        return;
    }
    // The current line's text may lie in held_next_, from the last time.
    if (text_.data() == held_next_.data()) {
        held_.assign(text_);
        text_ = held_;
        parse_line(text_, line_);
    }
    held_next_.assign(next_.text);
    next_.text = held_next_;
    parse_line(next_.text, next_.line);
    after_.end = read(after_.state, after_.text, after_.line);
}

void LineSource::peek_third()
{
    peek_after();
    if (peeked_third_) {
        return;
    }
    peeked_third_ = true;
    third_ = Slot{after_.state, std::string_view(), TranscriptLine(), LineReader::LineEnd::none};
    if (after_.state != State::line) {
        return;
    }
    // The current line's text, or next()'s, may lie in held_after_, from the
    // last time; each moves to its own copy first, the current line's
    // before next()'s takes held_next_ from it.
    const bool next_moves = next_.text.data() == held_after_.data();
    if (text_.data() == held_after_.data() || (next_moves && text_.data() == held_next_.data())) {
        held_.assign(text_);
        text_ = held_;
        parse_line(text_, line_);
    }
    if (next_moves) {
        held_next_.assign(next_.text);
        next_.text = held_next_;
        parse_line(next_.text, next_.line);
    }
    held_after_.assign(after_.text);
    after_.text = held_after_;
    parse_line(after_.text, after_.line);
    third_.end = read(third_.state, third_.text, third_.line);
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
