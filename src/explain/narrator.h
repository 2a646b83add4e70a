// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_NARRATOR_H
#define GRID_EXPLAIN_NARRATOR_H

#include "grid_event.h"
#include "short_text.h"

// Tells what a line did in words: one sentence for each kind of line, from
// the event the parser and the grid model made of it, then the ownership
// faults it proves.
class Narrator {
public:
    explicit Narrator(ShortText& out) : out_(out) {}

    void tell(const GridEvent& event);

private:
    bool tell_short(const GridEvent& event);
    Narrator& say(std::string_view text)
    {
        out_.append(text);
        return *this;
    }
    Narrator& say(std::int64_t number)
    {
        out_.append_number(number);
        return *this;
    }
    Narrator& say_count(std::uint64_t count);
    Narrator& say_name(const BlockName& name);  // G0, Z3, T1, E2
    Narrator& say_block(const BlockName& name); // G for the block of rows
    Narrator& say_offset(std::uint64_t bytes);  // +N, unless 0
    Narrator& say_row(std::int64_t row);
    Narrator& say_elements(std::int64_t count);
    Narrator& say_given_back(bool given);
    void say_release(GridEvent::Release release);

    void rows_block(const GridEvent& event);
    void copy_block(const GridEvent& event);
    void value_read(const GridEvent& event);
    void assignment(const GridEvent& event);
    void elided_assignment(const GridEvent& event);
    void temporary_element(const GridEvent& event);
    void temporary_released(const GridEvent& event);
    void parameter_released(const GridEvent& event);
    void row_released(const GridEvent& event);
    void request(const GridEvent& event);
    void allocator_block(const GridEvent& event);

    ShortText& out_;
    bool cut_ = false; // the line being told is the last, before the give-back its block was due
};

#endif
