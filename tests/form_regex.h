// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_FORM_REGEX_H
#define GRID_TESTS_FORM_REGEX_H

#include "trace_forms.h"

#include <string>
#include <string_view>

// Regular expressions (ECMAScript) over the lines a run writes, from the
// table's fixed words.

// The words as a pattern that matches them as they stand.
inline std::string regex_words(std::string_view words)
{
    constexpr std::string_view special = R"(\^$.|?*+()[]{})";
    std::string pattern;
    for (const char c : words) {
        if (special.find(c) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// A pattern that matches exactly the lines of a form, without the newline:
// each conversion a group of what it writes (decimal digits, lowercase
// hexadecimal ones for %x, for %s any text up to the next fixed words), in
// order.
inline std::string form_regex(std::string_view format)
{
    std::string pattern;
    std::size_t n = 0;
    for (std::size_t percent = format.find('%'); percent != std::string_view::npos;
         percent = format.find('%', percent + 1)) {
        pattern += regex_words(trace_forms::fixed(format, n++));
        switch (format[format.find_first_of("dsux", percent + 1)]) {
        case 'd':
            pattern += "(-?[0-9]+)";
            break;
        case 'x':
            pattern += "([0-9a-f]+)";
            break;
        case 's':
            if (const std::string_view next = trace_forms::fixed(format, n); next.empty()) {
                pattern += "(.*)";
            } else {
                pattern += "((?:(?!" + regex_words(next) + ").)*)";
            }
            break;
        default:
            pattern += "([0-9]+)";
        }
    }
    return pattern + regex_words(trace_forms::fixed(format, n));
}

#endif
