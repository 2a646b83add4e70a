// SPDX-License-Identifier: MIT
#include "rejection.h"

#include "form_difference.h"
#include "number_text.h"
#include "trace_forms.h"

namespace {

constexpr std::size_t shown_length = 80;

// A line as a message can show it: printable, and not too long.
std::string shown(std::string_view line)
{
    std::string text = "\"";
    for (const char c : line.substr(0, shown_length)) {
        if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            text += "\\x";
            text += hex_byte(static_cast<unsigned char>(c));
        }
    }
    text += line.size() > shown_length ? "\"..." : "\"";
    return text;
}

} // namespace

std::string row_label(std::int64_t row)
{
    return "row " + decimal(row);
}

std::string quoted(const char* form, std::initializer_list<std::string_view> fields)
{
    return "\"" + trace_forms::line(form, fields) + "\"";
}

std::string Expected::text() const
{
    return before + (row >= 0 ? row_label(row) : std::string()) + after;
}

void Rejection::check_readable()
{
    switch (lines_.state()) {
    case LineSource::State::line:
    case LineSource::State::end:
        return;
    case LineSource::State::too_long:
        fail_with(lines_.number(), "line " + decimal(lines_.number()) + ": a line longer than " +
                                       decimal(static_cast<std::int64_t>(LineReader::max_line)) +
                                       " characters; not a transcript");
    case LineSource::State::read_error:
        throw Unreadable{};
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): what was expected, then why not, as the message reads
void Rejection::fail(const std::string& expected, const std::string& why)
{
    check_readable(); // a line too long or unreadable is the problem itself
    Problem problem;
    problem.line = lines_.number();
    problem.has_text = lines_.state() == LineSource::State::line;
    problem.text = lines_.text();
    // A line of no form may be one written a little off: that is said first.
    const std::string difference =
        problem.has_text && lines_.current().kind == LineKind::unknown ? form_difference(problem.text) : std::string();
    problem.message = "line " + decimal(problem.line) + ": " + (difference.empty() ? "" : difference + "; ") +
                      "expected " + expected + ", found " +
                      (problem.has_text ? shown(problem.text) : std::string("the end of the input"));
    if (!why.empty()) {
        problem.message += " (" + why + ")";
    }
    throw Inconsistent{problem};
}

void Rejection::fail_with(std::int64_t line, std::string message)
{
    Problem problem;
    problem.line = line;
    problem.message = std::move(message);
    throw Inconsistent{problem};
}
