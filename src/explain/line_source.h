#ifndef GRID_EXPLAIN_LINE_SOURCE_H
#define GRID_EXPLAIN_LINE_SOURCE_H

#include "line_reader.h"
#include "transcript_line.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The lines of a transcript, numbered and recognised, with one line of
// lookahead: current() is the line the reader decides on, and stays valid
// until advance(). A second line of lookahead, next(), is there for the few
// lines that only the line after them tells apart; reading it keeps a copy of
// the current line's text.
class LineSource {
public:
    enum class State { line, end, too_long, read_error };

    explicit LineSource(std::FILE* input) : reader_(input) {}

    State state()
    {
        fetch();
        return state_;
    }
    // The current line's recognised form and text; only when state() is line.
    const TranscriptLine& current()
    {
        fetch();
        return line_;
    }
    std::string_view text()
    {
        fetch();
        return text_;
    }
    // The current line's number; at the end, one past the last line.
    std::int64_t number()
    {
        fetch();
        return number_;
    }
    void advance()
    {
        fetched_ = false;
    }

    // The line after the current one: its state, and its form when it is a line.
    State next_state()
    {
        peek();
        return next_.state;
    }
    const TranscriptLine& next()
    {
        peek();
        return next_.line;
    }

private:
    struct Slot {
        State state = State::line;
        std::string_view text;
        TranscriptLine line;
    };

    void fetch()
    {
        if (fetched_) {
            return;
        }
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

    void peek()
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

    void read(State& state, std::string_view& text, TranscriptLine& line)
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

    LineReader reader_;
    bool fetched_ = false;
    State state_ = State::line;
    std::int64_t number_ = 0;
    std::string_view text_;
    TranscriptLine line_;
    bool peeked_ = false;
    Slot next_;
    std::string held_;
};

#endif
