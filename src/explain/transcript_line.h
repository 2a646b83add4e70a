#ifndef GRID_EXPLAIN_TRANSCRIPT_LINE_H
#define GRID_EXPLAIN_TRANSCRIPT_LINE_H

#include <cstdint>
#include <string_view>

// One line of a grid_demo transcript, recognised by its exact text.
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
    unknown,
    end_of_input, // never a line: what the explainer is given at the end
};

struct TranscriptLine {
    LineKind kind = LineKind::unknown;
    std::uint64_t address = 0; // the line's address; for a cell, the row's
    std::uint64_t cell = 0;    // a cell line's second address
    std::int64_t number = 0;   // an Element index, or a value
    std::int64_t length = 0;   // a row length
};

// Recognises a line; anything that is not exactly one of the forms, to the
// blank, is unknown.
TranscriptLine parse_line(std::string_view line);

#endif
