// SPDX-License-Identifier: MIT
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
// lines that only the line after them tells apart; reading it first moves the
// current line's text into a copy, so a view of text() or of current()'s
// fields taken before that read must not be used after it.
//
// A run's lines all end alike, in LF or in CRLF: the first line whose line
// end differs from the first line's is rejected, by an Inconsistent thrown as
// it becomes the current line. As the line after, next(), it is read as any
// other, so that the line before it is decided as always.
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
    // The line after next(), for the one place where the allocator's line
    // between two lines of the program tells the first apart. Reading it
    // first moves next()'s text into a copy, as next() does the current's.
    State after_next_state()
    {
        peek_after();
        return after_.state;
    }
    const TranscriptLine& after_next()
    {
        peek_after();
        return after_.line;
    }
    // The line after that, three ahead, for the one place where only it
    // tells the current line apart: an Array1 that a row's line and another
    // Array1 follow. Reading it moves after_next()'s text into a copy too.
    State third_state()
    {
        peek_third();
        return third_.state;
    }
    const TranscriptLine& third()
    {
        peek_third();
        return third_.line;
    }

private:
    struct Slot {
        State state = State::line;
        std::string_view text;
        TranscriptLine line;
        LineReader::LineEnd end = LineReader::LineEnd::none;
    };

    // Inline for the usual call, when the current line is read already.
    void fetch()
    {
        if (!fetched_) {
            fetch_next();
        }
    }
    void fetch_next();
    void peek();
    void peek_after();
    void peek_third();
    LineReader::LineEnd read(State& state, std::string_view& text, TranscriptLine& line);
    [[noreturn]] void reject_line_end(LineReader::LineEnd end) const;

    LineReader reader_;
    bool fetched_ = false;
    State state_ = State::line;
    std::int64_t number_ = 0;
    std::string_view text_;
    TranscriptLine line_;
    LineReader::LineEnd first_end_ = LineReader::LineEnd::none;
    bool peeked_ = false;
    Slot next_;
    std::string held_;
    bool peeked_after_ = false;
    Slot after_;
    std::string held_next_;
    bool peeked_third_ = false;
    Slot third_;
    std::string held_after_;
};

#endif
