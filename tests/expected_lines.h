// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_EXPECTED_LINES_H
#define GRID_TESTS_EXPECTED_LINES_H

#include "trace_forms.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The lines a test expects, the trace's and the lab's, from the addresses (as
// the lines write them) and numbers they should hold, in the words of the
// table of forms.

// A line of the form with its fields, in order, as text.
inline std::string form_line(std::string_view format, std::initializer_list<std::string_view> fields)
{
    return trace_forms::line(format, fields);
}

inline std::string block_of_rows_line(const std::string& block)
{
    return form_line(trace_forms::block_of_rows, {block});
}

inline std::string element_line(const std::string& address, int index, int length)
{
    return form_line(trace_forms::temporary_element, {address, std::to_string(index), std::to_string(length)});
}

inline std::string copy_line(const std::string& address, int index, int length)
{
    return form_line(trace_forms::copy_element, {address, std::to_string(index), std::to_string(length)});
}

inline std::string assignment_line(const std::string& row)
{
    return form_line(trace_forms::assignment, {row});
}

inline std::string new_copy_line(const std::string& block)
{
    return form_line(trace_forms::copy_block, {block});
}

inline std::string row_finished_line(const std::string& row)
{
    return form_line(trace_forms::row_finished, {row});
}

inline std::string request_line(std::uint64_t number, std::uint64_t bytes, const std::string& address)
{
    return form_line(trace_forms::request, {std::to_string(number), std::to_string(bytes), address});
}

inline std::string failed_request_line(std::uint64_t number, std::uint64_t bytes)
{
    return form_line(trace_forms::request_fails, {std::to_string(number), std::to_string(bytes)});
}

inline std::string give_back_line(const std::string& address)
{
    return form_line(trace_forms::give_back, {address});
}

inline std::string no_request_failed_line(std::uint64_t requests)
{
    return form_line(trace_forms::no_request_failed, {std::to_string(requests)});
}

inline std::string still_held_line(std::uint64_t number, std::uint64_t bytes, const std::string& address)
{
    return form_line(trace_forms::still_held, {std::to_string(number), std::to_string(bytes), address});
}

#endif
