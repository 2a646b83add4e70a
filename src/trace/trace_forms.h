// SPDX-License-Identifier: MIT
#ifndef GRID_TRACE_TRACE_FORMS_H
#define GRID_TRACE_TRACE_FORMS_H

#include <array>
#include <cinttypes>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// The forms of the lines a run writes, as printf formats: the program's trace
// lines, the lab's lines about the allocator on its standard error, and the
// last words the C and C++ libraries leave there when a run crashes. The
// containers in include/ spell their formats out literally, for a reader of
// those headers; a test holds them to this table. Everything that writes or
// reads a line of the lab, and the recogniser, takes its words from here.
//
// Each form is X(name, source, format, fields): the name is the kind of its
// lines and the name of its format below; source is program, lab or
// last_words; fields names what each conversion of the format is, in order,
// as the recogniser keeps it:
//   address  an address, lowercase hexadecimal (a cell line's first)
//   cell     a cell line's second address
//   number   an index, a value or a request's number, of 32 bits
//   length   a row's length, of 32 bits
//   bytes    a size in bytes, of 64 bits
//   failure  what a build failed with: std::bad_alloc or std::bad_array_new_length
//   text     any text up to the form's next fixed words, kept as the failure
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): one list makes the kinds, the formats and the table
#define GRID_LINE_FORMS(X)                                                                                             \
    X(block_of_rows, program, "arr2 new   %" PRIxPTR "\n", "address")                                                  \
    X(temporary_element, program, "[1] arr1 new   %" PRIxPTR "    %d   len:%d\n", "address number length")             \
    X(assignment, program, "operator=   this  :  %" PRIxPTR "\n", "address")                                           \
    X(copy_block, program, "[deep_copy] arr1 new    %" PRIxPTR "\n", "address")                                        \
    X(copy_element, program, "[deep_copy]   %" PRIxPTR "    %d   len:%d\n", "address number length")                   \
    /* This, the value, Array2 and Out of index range are written through std::cout, with std::endl. */                \
    X(row_released, program, "Array1", "")                                                                             \
    X(row_finished, program, "&arr2[i] Array1D()   %" PRIxPTR "\n", "address")                                         \
    X(cell, program, "main    %" PRIxPTR "  %" PRIxPTR "  %d\n", "address cell number")                                \
    /* The cell read back. */                                                                                          \
    X(value, program, "%d", "number")                                                                                  \
    X(grid_released, program, "Array2", "")                                                                            \
    X(out_of_range, program, "Out of index range", "")                                                                 \
    X(build_failed, program, "grid_demo: the grid could not be built: %s\n", "failure")                                \
    X(request, lab, "grid_lab: request %" PRIu64 ": %zu bytes at %" PRIxPTR "\n", "number bytes address")              \
    X(request_fails, lab, "grid_lab: request %" PRIu64 ": %zu bytes: fails\n", "number bytes")                         \
    X(give_back, lab, "grid_lab: give back %" PRIxPTR "\n", "address")                                                 \
    X(no_request_failed, lab, "grid_lab: no request failed: the run made %" PRIu64 " requests\n", "number")            \
    /* Those of a mistaken run's give-backs, and of the blocks it never gave back. */                                  \
    X(given_back_before, lab, "grid_lab: give back %" PRIxPTR ": given back before\n", "address")                      \
    X(not_a_start, lab,                                                                                                \
      "grid_lab: give back %" PRIxPTR ": not the start of any request "                                                \
      "(%" PRIuPTR " bytes into request %" PRIu64 ")\n",                                                               \
      "address bytes number")                                                                                          \
    X(not_requested, lab, "grid_lab: give back %" PRIxPTR ": no request took it\n", "address")                         \
    X(delete_for_array, lab,                                                                                           \
      "grid_lab: give back %" PRIxPTR ": by delete, but request %" PRIu64 " took it with new[]\n", "address number")   \
    X(still_held, lab, "grid_lab: still held at the end: request %" PRIu64 ", %zu bytes at %" PRIxPTR "\n",            \
      "number bytes address")                                                                                          \
    /* What the C library's allocator says as it ends a run that gave a block back wrongly. */                         \
    X(double_free_tcache, last_words, "free(): double free detected in tcache 2\n", "")                                \
    X(invalid_free, last_words, "free(): invalid pointer\n", "")                                                       \
    X(invalid_munmap, last_words, "munmap_chunk(): invalid pointer\n", "")                                             \
    X(double_free_or_corruption, last_words, "double free or corruption (%s)\n", "text")                               \
    /* What the C++ library says as it ends a run on an exception that nothing caught. */                              \
    X(terminate, last_words, "terminate called after throwing an instance of '%s'\n", "text")                          \
    X(what, last_words, "  what():  %s\n", "text")

namespace trace_forms {

// The kind of a line: one for each form, and unknown for a line of none.
enum class LineKind {
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): an expansion of the list
#define GRID_FORM_KIND(name, source, format, fields) name,
    GRID_LINE_FORMS(GRID_FORM_KIND)
#undef GRID_FORM_KIND
    // A line of no form.
    unknown,
};

// Each form's format, by its name.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): an expansion of the list
#define GRID_FORM_FORMAT(name, source, format, fields) inline constexpr const char* name = format;
GRID_LINE_FORMS(GRID_FORM_FORMAT)
#undef GRID_FORM_FORMAT

// Who writes a form's lines: the program, the lab, or a library as it ends
// a crashed run.
enum class Source { program, lab, last_words };

struct Form {
    std::string_view name;
    LineKind kind;
    Source source;
    const char* format;
    std::string_view fields;
};

inline constexpr std::size_t form_count = static_cast<std::size_t>(LineKind::unknown);

// Every form, in the order of their kinds.
inline constexpr std::array<Form, form_count> forms = {{
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): an expansion of the list
#define GRID_FORM_ENTRY(name, source, format, fields) {#name, LineKind::name, Source::source, format, fields},
    GRID_LINE_FORMS(GRID_FORM_ENTRY)
#undef GRID_FORM_ENTRY
}};

// Whether lines of the kind are written by the source; unknown is of none.
constexpr bool is_from(LineKind kind, Source source)
{
    const auto n = static_cast<std::size_t>(kind);
    return n < form_count && forms.at(n).source == source;
}

// The form of a kind; none for unknown.
inline const Form* form_of(LineKind kind)
{
    const auto n = static_cast<std::size_t>(kind);
    return n < form_count ? &forms.at(n) : nullptr;
}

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
