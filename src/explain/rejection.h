// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_REJECTION_H
#define GRID_EXPLAIN_REJECTION_H

#include "line_source.h"
#include "record.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The first line that cannot be right ends the reading: every stage rejects
// it here, and read() gives the problem back as a value.
struct Inconsistent {
    Problem problem;
};
struct Unreadable {};

// What a line was expected to be, put into words only when it is not:
// before, then "row N" when it names a row, then after.
struct Expected {
    const char* before = "";
    std::int64_t row = -1;
    const char* after = "";
    [[nodiscard]] std::string text() const;
};

// "row N", as the messages name a row.
std::string row_label(std::int64_t row);
// A line of the given form with these fields, quoted, as a message shows it.
std::string quoted(const char* form, std::initializer_list<std::string_view> fields);

class Rejection {
public:
    explicit Rejection(LineSource& lines) : lines_(lines) {}

    // Throws Inconsistent or Unreadable when the current line is too long or
    // cannot be read.
    void check_readable();
    // Rejects the current line: "line N: expected E, found L (why)"; for a
    // line of no form that is one written a little off, "line N: D; expected
    // E, found L (why)", D the first difference.
    [[noreturn]] void fail(const std::string& expected, const std::string& why = std::string());
    // Rejects the input as a whole: the message says all.
    [[noreturn]] static void fail_with(std::int64_t line, std::string message);

private:
    LineSource& lines_;
};

#endif
