// SPDX-License-Identifier: MIT
#ifndef GRID_TRACE_TRACE_FORMS_H
#define GRID_TRACE_TRACE_FORMS_H

#include <cinttypes>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// The forms of the lines a run writes, as printf formats: the program's trace
// lines, and the lab's lines about the allocator on its standard error. The
// containers in include/ spell their formats out literally, for a reader of
// those headers; a test holds them to this table. Everything that writes or
// reads a line of the lab, and the recogniser, takes its words from here.
namespace trace_forms {

// The program's lines.
inline constexpr const char* block_of_rows = "arr2 new   %" PRIxPTR "\n";
inline constexpr const char* temporary_element = "[1] arr1 new   %" PRIxPTR "    %d   len:%d\n";
inline constexpr const char* assignment = "operator=   this  :  %" PRIxPTR "\n";
inline constexpr const char* copy_block = "[deep_copy] arr1 new    %" PRIxPTR "\n";
inline constexpr const char* copy_element = "[deep_copy]   %" PRIxPTR "    %d   len:%d\n";
inline constexpr const char* row_finished = "&arr2[i] Array1D()   %" PRIxPTR "\n";
inline constexpr const char* cell = "main    %" PRIxPTR "  %" PRIxPTR "  %d\n";
inline constexpr const char* build_failed = "grid_demo: the grid could not be built: %s\n";
// Written through std::cout, with std::endl.
inline constexpr const char* row_released = "Array1";
inline constexpr const char* grid_released = "Array2";
inline constexpr const char* out_of_range = "Out of index range";
inline constexpr const char* value = "%d"; // the cell read back

// The lab's lines.
inline constexpr const char* request = "grid_lab: request %" PRIu64 ": %zu bytes at %" PRIxPTR "\n";
inline constexpr const char* request_fails = "grid_lab: request %" PRIu64 ": %zu bytes: fails\n";
inline constexpr const char* give_back = "grid_lab: give back %" PRIxPTR "\n";
inline constexpr const char* no_request_failed = "grid_lab: no request failed: the run made %" PRIu64 " requests\n";
// Those of a mistaken run's give-backs, and of the blocks it never gave back.
inline constexpr const char* given_back_before = "grid_lab: give back %" PRIxPTR ": given back before\n";
inline constexpr const char* not_a_start =
    "grid_lab: give back %" PRIxPTR ": not the start of any request (%" PRIuPTR " bytes into request %" PRIu64 ")\n";
inline constexpr const char* still_held =
    "grid_lab: still held at the end: request %" PRIu64 ", %zu bytes at %" PRIxPTR "\n";

// The fixed words of a form in front of its conversion n (from 0), or after
// its last one when n is the number of conversions; without the newline. A
// conversion is a '%', its length letters and one of d, s, u and x.
constexpr std::string_view fixed(std::string_view format, std::size_t n)
{
    std::size_t start = 0;
    for (std::size_t piece = 0;; ++piece) {
        const std::size_t percent = format.find('%', start);
        if (piece == n || percent == std::string_view::npos) {
            std::string_view words =
                format.substr(start, percent == std::string_view::npos ? percent : percent - start);
            if (!words.empty() && words.back() == '\n') {
                words.remove_suffix(1);
            }
            return piece == n ? words : std::string_view();
        }
        start = format.find_first_of("dsux", percent + 1) + 1;
    }
}

// A line of the form with these fields, one for each conversion, in order;
// without the newline.
inline std::string line(std::string_view format, std::initializer_list<std::string_view> fields)
{
    std::string text;
    std::size_t n = 0;
    for (const std::string_view field : fields) {
        text += fixed(format, n++);
        text += field;
    }
    text += fixed(format, n);
    return text;
}

} // namespace trace_forms

#endif
