// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TRANSCRIPT_LINE_H
#define GRID_EXPLAIN_TRANSCRIPT_LINE_H

#include "trace_forms.h"

#include <cstdint>
#include <string_view>

// One line of a transcript, recognised by its exact text: of a kind for each
// form of the table in trace_forms.h, or unknown.
using trace_forms::LineKind;

// Whether a line is one of the lab's about the allocator.
constexpr bool is_allocator_line(LineKind kind)
{
    return trace_forms::is_from(kind, trace_forms::Source::lab);
}

// Whether a line is one of the last words a library leaves as it ends a
// crashed run.
constexpr bool is_last_words(LineKind kind)
{
    return trace_forms::is_from(kind, trace_forms::Source::last_words);
}

// Whether a line is one of the program's own: not the lab's, not a library's,
// not unknown.
constexpr bool is_program_line(LineKind kind)
{
    return trace_forms::is_from(kind, trace_forms::Source::program);
}

struct TranscriptLine {
    LineKind kind = LineKind::unknown;
    std::uint64_t address = 0; // the line's address; for a cell, the row's
    std::uint64_t cell = 0;    // a cell line's second address
    std::int64_t number = 0;   // an Element index, a value, a request number
    std::int64_t length = 0;   // a row length
    std::uint64_t bytes = 0;   // a request's size; how far into one a give-back is
    std::string_view failure;  // what could not be built: std::bad_alloc, ...; a library's last words
};

// Whether a build's failure is one the program reports: std::bad_alloc or
// std::bad_array_new_length.
bool is_build_failure(std::string_view failure);

// Recognises a line; anything that is not exactly one of the forms, to the
// blank, is unknown. Addresses are lowercase hexadecimal without prefix or
// leading zero; numbers are decimal without leading zero, and the transcript's
// own numbers fit 32 bits.
TranscriptLine parse_line(std::string_view text);
// The same, into line in place: this runs for every line of a transcript.
void parse_line(std::string_view text, TranscriptLine& line);

#endif
