// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_LINE_SOURCE_H
#define GRID_EXPLAIN_LINE_SOURCE_H

#include "line_reader.h"
#include "transcript_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

// The lines of a transcript, numbered and recognised, with lookahead:
// current() is the line the reader decides on, and stays valid until
// advance(). The lines after it, next() and ahead(k), are there for the few
// lines that only the lines after them tell apart; reading one first moves
// the lines before it out of the reader's buffer into copies, so a view of
// text() or of current()'s fields taken before that read must not be used
// after it.
//
// A run's lines all end alike, in LF or in CRLF: the first line whose line
// end differs from the first line's is rejected, by an Inconsistent thrown as
// it becomes the current line. As a line ahead, it is read as any other, so
// that the lines before it are decided as always.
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

    // The line k after the current one (from 1): its state, and its form
    // when it is a line.
    State ahead_state(std::size_t k)
    {
        peek(k);
        return ahead_[k - 1].state;
    }
    const TranscriptLine& ahead(std::size_t k)
    {
        peek(k);
        return ahead_[k - 1].line;
    }
    // The same, where 0 is the current line.
    State state_at(std::size_t k)
    {
        return k == 0 ? state() : ahead_state(k);
    }
    const TranscriptLine& line_at(std::size_t k)
    {
        return k == 0 ? current() : ahead(k);
    }
    // The first line from k on (0: the current one) that is not the
    // allocator's: the program's own, or the end.
    std::size_t past_allocator_lines(std::size_t k)
    {
        while (state_at(k) == State::line && is_allocator_line(line_at(k).kind)) {
            ++k;
        }
        return k;
    }
    State next_state()
    {
        return ahead_state(1);
    }
    const TranscriptLine& next()
    {
        return ahead(1);
    }
    State after_next_state()
    {
        return ahead_state(2);
    }
    const TranscriptLine& after_next()
    {
        return ahead(2);
    }
    State third_state()
    {
        return ahead_state(3);
    }
    const TranscriptLine& third()
    {
        return ahead(3);
    }

private:
    // A line read ahead. Its text lies in the reader's buffer while it is the
    // last line read, and in `held` once a line after it is read.
    struct Slot {
        State state = State::line;
        std::string_view text;
        TranscriptLine line;
        LineReader::LineEnd end = LineReader::LineEnd::none;
        std::string held;
    };

    // Inline for the usual call, when the current line is read already.
    void fetch()
    {
        if (!fetched_) {
            fetch_next();
        }
    }
    void fetch_next();
    LineReader::LineEnd take_ahead();
    void peek(std::size_t k)
    {
        fetch();
        if (ahead_.size() < k) {
            peek_on(k);
        }
    }
    void peek_on(std::size_t k);
    void hold_last_read();
    LineReader::LineEnd read(State& state, std::string_view& text, TranscriptLine& line);
    [[noreturn]] void reject_line_end(LineReader::LineEnd end) const;

    LineReader reader_;
    bool fetched_ = false;
    State state_ = State::line;
    std::int64_t number_ = 0;
    std::string_view text_;
    TranscriptLine line_;
    std::string held_; // the current line's text, once a line after it is read
    LineReader::LineEnd first_end_ = LineReader::LineEnd::none;
    std::deque<Slot> ahead_; // never moves a slot it keeps
};

#endif
