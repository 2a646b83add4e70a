// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_ALL_FORMS_H
#define GRID_TESTS_ALL_FORMS_H

#include "trace_forms.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Every form of the table by its name, the program's first: what a test or
// the fuzz dictionary walks to cover them all.
struct Form {
    const char* name;
    std::string_view format;
};

inline const std::vector<Form>& all_forms()
{
    static const std::vector<Form> forms = {
        {"block_of_rows", trace_forms::block_of_rows},
        {"temporary_element", trace_forms::temporary_element},
        {"assignment", trace_forms::assignment},
        {"copy_block", trace_forms::copy_block},
        {"copy_element", trace_forms::copy_element},
        {"row_finished", trace_forms::row_finished},
        {"cell", trace_forms::cell},
        {"build_failed", trace_forms::build_failed},
        {"row_released", trace_forms::row_released},
        {"grid_released", trace_forms::grid_released},
        {"out_of_range", trace_forms::out_of_range},
        {"value", trace_forms::value},
        {"request", trace_forms::request},
        {"request_fails", trace_forms::request_fails},
        {"give_back", trace_forms::give_back},
        {"no_request_failed", trace_forms::no_request_failed},
        {"given_back_before", trace_forms::given_back_before},
        {"not_a_start", trace_forms::not_a_start},
        {"still_held", trace_forms::still_held},
    };
    return forms;
}

// The fixed words of a form, in front of each conversion and after the last,
// some of them empty.
inline std::vector<std::string_view> fixed_words(std::string_view format)
{
    std::vector<std::string_view> words = {trace_forms::fixed(format, 0)};
    for (std::size_t percent = format.find('%'); percent != std::string_view::npos;
         percent = format.find('%', percent + 1)) {
        words.push_back(trace_forms::fixed(format, words.size()));
    }
    return words;
}

#endif
