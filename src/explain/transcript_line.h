// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TRANSCRIPT_LINE_H
#define GRID_EXPLAIN_TRANSCRIPT_LINE_H

#include <cstdint>
#include <string_view>

// One line of a transcript, recognised by its exact text.
enum class LineKind {
    block_of_rows,     // arr2 new   <address>
    temporary_element, // [1] arr1 new   <address>    <index>   len:<length>
    assignment,        // operator=   this  :  <address>
    copy_block,        // [deep_copy] arr1 new    <address>
    copy_element,      // [deep_copy]   <address>    <index>   len:<length>
    row_released,      // Array1
    row_finished,      // &arr2[i] Array1D()   <address>
    cell,              // main    <row address>  <cell address>  <value>
    value,             // <value>
    grid_released,     // Array2
    out_of_range,      // Out of index range
    build_failed,      // grid_demo: the grid could not be built: <failure>
    // The lab's view of the allocator, on its standard error.
    request,           // grid_lab: request <n>: <bytes> bytes at <address>
    request_fails,     // grid_lab: request <n>: <bytes> bytes: fails
    give_back,         // grid_lab: give back <address>
    no_request_failed, // grid_lab: no request failed: the run made <n> requests
    // Those of a mistaken run.
    given_back_before, // grid_lab: give back <address>: given back before
    not_a_start,       // grid_lab: give back <address>: not the start of any request (<bytes> bytes into request <n>)
    still_held,        // grid_lab: still held at the end: request <n>, <bytes> bytes at <address>
    unknown,
};

// Whether a line is one of the lab's about the allocator.
constexpr bool is_allocator_line(LineKind kind)
{
    switch (kind) {
    case LineKind::request:
    case LineKind::request_fails:
    case LineKind::give_back:
    case LineKind::no_request_failed:
    case LineKind::given_back_before:
    case LineKind::not_a_start:
    case LineKind::still_held:
        return true;
    default:
        return false;
    }
}

// Whether a line is one of the program's own: not the lab's, not unknown.
constexpr bool is_program_line(LineKind kind)
{
    return kind != LineKind::unknown && !is_allocator_line(kind);
}

struct TranscriptLine {
    LineKind kind = LineKind::unknown;
    std::uint64_t address = 0; // the line's address; for a cell, the row's
    std::uint64_t cell = 0;    // a cell line's second address
    std::int64_t number = 0;   // an Element index, a value, a request number
    std::int64_t length = 0;   // a row length
    std::uint64_t bytes = 0;   // a request's size; how far into one a give-back is
    std::string_view failure;  // what could not be built: std::bad_alloc, ...
};

// Recognises a line; anything that is not exactly one of the forms, to the
// blank, is unknown. Addresses are lowercase hexadecimal without prefix or
// leading zero; numbers are decimal without leading zero, and the transcript's
// own numbers fit 32 bits.
TranscriptLine parse_line(std::string_view text);
// The same, into line in place: this runs for every line of a transcript.
void parse_line(std::string_view text, TranscriptLine& line);

#endif
