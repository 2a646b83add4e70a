#ifndef GRID_EXPLAIN_LINE_SOURCE_H
#define GRID_EXPLAIN_LINE_SOURCE_H

#include "line_reader.h"
#include "transcript_line.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

// The lines of a transcript, numbered and recognised, with one line of
// lookahead: current() is the line the reader decides on, and stays valid
// until advance().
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

private:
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
        switch (reader_.next(text_)) {
        case LineReader::Result::line:
            parse_line(text_, line_);
            return;
        case LineReader::Result::end:
            state_ = State::end;
            break;
        case LineReader::Result::too_long:
            state_ = State::too_long;
            break;
        case LineReader::Result::read_error:
            state_ = State::read_error;
            break;
        }
        text_ = std::string_view();
        line_ = TranscriptLine();
    }

    LineReader reader_;
    bool fetched_ = false;
    State state_ = State::line;
    std::int64_t number_ = 0;
    std::string_view text_;
    TranscriptLine line_;
};

#endif
