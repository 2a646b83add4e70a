// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_FACT_NAMES_H
#define GRID_EXPLAIN_FACT_NAMES_H

#include "record.h"
#include "transcript_line.h"

#include <array>
#include <cstddef>
#include <string_view>

// Each fact a record states, with the form of the lines that state it and its
// name in the JSON records (docs/records.schema.json lists the same names).
// Most forms state one fact; an Array1 line destroys a temporary or a row.
struct FactName {
    Fact fact;
    LineKind form;
    std::string_view name;
};

// In the order of Fact, whose last is exception_what. The C library's
// reports all state one fact; its form here is the first of them.
inline constexpr std::array<FactName, static_cast<std::size_t>(Fact::exception_what) + 1> fact_names = {{
    {Fact::rows_block, LineKind::block_of_rows, "rows_block"},
    {Fact::temporary_element, LineKind::temporary_element, "temporary_element"},
    {Fact::assignment, LineKind::assignment, "assignment"},
    {Fact::copy_block, LineKind::copy_block, "copy_block"},
    {Fact::copied_element, LineKind::copy_element, "copied_element"},
    {Fact::temporary_released, LineKind::row_released, "temporary_released"},
    {Fact::row_finished, LineKind::row_finished, "row_finished"},
    {Fact::cell_written, LineKind::cell, "cell_written"},
    {Fact::value_read, LineKind::value, "value_read"},
    {Fact::grid_released, LineKind::grid_released, "grid_released"},
    {Fact::row_released, LineKind::row_released, "row_released"},
    {Fact::index_out_of_range, LineKind::out_of_range, "index_out_of_range"},
    {Fact::program_error, LineKind::build_failed, "program_error"},
    {Fact::request, LineKind::request, "request"},
    {Fact::failed_request, LineKind::request_fails, "failed_request"},
    {Fact::give_back, LineKind::give_back, "give_back"},
    {Fact::no_failure, LineKind::no_request_failed, "no_failure"},
    {Fact::given_back_before, LineKind::given_back_before, "given_back_before"},
    {Fact::not_a_start, LineKind::not_a_start, "not_a_start"},
    {Fact::not_requested, LineKind::not_requested, "not_requested"},
    {Fact::delete_for_array, LineKind::delete_for_array, "delete_for_array"},
    {Fact::still_held, LineKind::still_held, "still_held"},
    {Fact::c_library_report, LineKind::double_free_tcache, "c_library_report"},
    {Fact::uncaught_exception, LineKind::terminate, "uncaught_exception"},
    {Fact::exception_what, LineKind::what, "exception_what"},
}};

namespace fact_names_check {

constexpr bool in_order()
{
    for (std::size_t k = 0; k < fact_names.size(); ++k) {
        if (static_cast<std::size_t>(fact_names.at(k).fact) != k) {
            return false;
        }
    }
    return true;
}

// The program's lines and the lab's each state a fact; of the last words,
// the C library's reports share one.
constexpr bool every_form_stated()
{
    for (const trace_forms::Form& form : trace_forms::forms) {
        bool stated = false;
        for (const FactName& fact : fact_names) {
            stated = stated || fact.form == form.kind;
        }
        if (!stated && !is_last_words(form.kind)) {
            return false;
        }
    }
    return true;
}

static_assert(in_order(), "fact_names is in the order of Fact");
static_assert(every_form_stated(), "each form of the program or the lab states a fact");

} // namespace fact_names_check

#endif
