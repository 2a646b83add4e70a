// SPDX-License-Identifier: MIT
#include "line_source.h"

void LineSource::fetch_next()
{
    fetched_ = true;
    if (state_ != State::line) {
        return;
    }
    ++number_;
    if (peeked_) {
        peeked_ = false;
        state_ = next_.state;
        text_ = next_.text;
        line_ = next_.line;
        return;
    }
    read(state_, text_, line_);
}

void LineSource::peek()
{
    fetch();
    if (peeked_) {
        return;
    }
    peeked_ = true;
    next_ = Slot{state_, std::string_view(), TranscriptLine()};
    if (state_ != State::line) {
        return;
    }
    // Reading on may move the current line's text in the reader's buffer.
    held_.assign(text_);
    text_ = held_;
    parse_line(text_, line_);
    read(next_.state, next_.text, next_.line);
}

void LineSource::read(State& state, std::string_view& text, TranscriptLine& line)
{
    switch (reader_.next(text)) {
    case LineReader::Result::line:
        parse_line(text, line);
        return;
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
}
