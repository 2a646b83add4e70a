// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_ALL_FORMS_H
#define GRID_TESTS_ALL_FORMS_H

#include "trace_forms.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

// Every form of the table, with its name, the program's first: what a test or
// the fuzz dictionary walks to cover them all.
using Form = trace_forms::Form;

inline const std::array<Form, trace_forms::form_count>& all_forms()
{
    return trace_forms::forms;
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
