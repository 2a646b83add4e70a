#include "transcript_line.h"

#include <array>
#include <cstddef>
#include <limits>

namespace {

constexpr std::uint64_t decimal_base = 10;

// One more than the value of each lowercase hexadecimal digit, 0 for any
// other character.
constexpr std::size_t char_values = 256;
using DigitTable = std::array<unsigned char, char_values>;

constexpr DigitTable make_hex_digits()
{
    constexpr std::string_view digits = "0123456789abcdef";
    DigitTable table{};
    for (std::size_t value = 0; value < digits.size(); ++value) {
        table.at(static_cast<unsigned char>(digits[value])) = static_cast<unsigned char>(value + 1);
    }
    return table;
}

constexpr DigitTable hex_digits = make_hex_digits();

bool take_address(std::string_view& text, std::uint64_t& address)
{
    constexpr std::size_t max_digits = 16;
    std::size_t digits = 0;
    address = 0;
    while (digits < text.size()) {
        const unsigned digit = hex_digits.at(static_cast<unsigned char>(text[digits]));
        if (digit == 0) {
            break;
        }
        if (++digits > max_digits) {
            return false;
        }
        address = (address << 4U) | (digit - 1);
    }
    if (digits == 0 || (digits > 1 && text[0] == '0')) {
        return false;
    }
    text.remove_prefix(digits);
    return true;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// An unsigned decimal number up to limit, without leading zero.
bool take_unsigned(std::string_view& text, std::uint64_t limit, std::uint64_t& number)
{
    std::size_t at = 0;
    number = 0;
    while (at < text.size() && is_digit(text[at])) {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        if (number > (limit - digit) / decimal_base) {
            return false;
        }
        number = number * decimal_base + digit;
        ++at;
    }
    if (at == 0 || (at > 1 && text[0] == '0')) {
        return false;
    }
    text.remove_prefix(at);
    return true;
}

// A decimal integer of 32 bits, as "%d" writes it.
bool take_number(std::string_view& text, std::int64_t& number)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    std::uint64_t magnitude = 0;
    if (!take_unsigned(text, negative ? largest + 1 : largest, magnitude) || (negative && magnitude == 0)) {
        return false;
    }
    number = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool take_text(std::string_view& text, std::string_view fixed)
{
    if (text.substr(0, fixed.size()) != fixed) {
        return false;
    }
    text.remove_prefix(fixed.size());
    return true;
}

// Matches a whole line against a form in which %x stands for an address, %d
// for a 32-bit integer and %u for a 64-bit count; gives the fields in order
// of their kind.
struct Fields {
    std::array<std::uint64_t, 2> addresses{};
    std::array<std::int64_t, 2> numbers{};
    std::uint64_t count = 0;
};

bool match(std::string_view line, std::string_view form, Fields& fields)
{
    std::size_t address_count = 0;
    std::size_t number_count = 0;
    for (;;) {
        const std::size_t field = form.find('%');
        if (!take_text(line, form.substr(0, field))) {
            return false;
        }
        if (field == std::string_view::npos) {
            return line.empty();
        }
        const char conversion = form[field + 1];
        form.remove_prefix(field + 2);
        bool taken = false;
        if (conversion == 'x') {
            taken = take_address(line, fields.addresses.at(address_count++));
        } else if (conversion == 'd') {
            taken = take_number(line, fields.numbers.at(number_count++));
        } else {
            taken = take_unsigned(line, std::numeric_limits<std::uint64_t>::max(), fields.count);
        }
        if (!taken) {
            return false;
        }
    }
}

TranscriptLine with_fields(LineKind kind, const Fields& fields)
{
    TranscriptLine parsed;
    parsed.kind = kind;
    parsed.address = fields.addresses[0];
    parsed.cell = fields.addresses[1];
    parsed.number = fields.numbers[0];
    parsed.length = fields.numbers[1];
    parsed.bytes = fields.count;
    return parsed;
}

// The form that a line beginning this way can be.
TranscriptLine parse_form(std::string_view line, LineKind kind, std::string_view form)
{
    Fields fields;
    return match(line, form, fields) ? with_fields(kind, fields) : TranscriptLine{};
}

TranscriptLine parse_exact(std::string_view line, LineKind kind, std::string_view text)
{
    TranscriptLine parsed;
    if (line == text) {
        parsed.kind = kind;
    }
    return parsed;
}

constexpr std::string_view build_failed_prefix = "grid_demo: the grid could not be built: ";

TranscriptLine parse_build_failed(std::string_view line)
{
    TranscriptLine parsed;
    if (take_text(line, build_failed_prefix) && (line == "std::bad_alloc" || line == "std::bad_array_new_length")) {
        parsed.kind = LineKind::build_failed;
        parsed.failure = line;
    }
    return parsed;
}

TranscriptLine parse_lab(std::string_view line)
{
    Fields fields;
    if (match(line, "grid_lab: request %d: %u bytes at %x", fields)) {
        return with_fields(LineKind::request, fields);
    }
    if (match(line, "grid_lab: request %d: %u bytes: fails", fields)) {
        return with_fields(LineKind::request_fails, fields);
    }
    if (match(line, "grid_lab: give back %x", fields)) {
        return with_fields(LineKind::give_back, fields);
    }
    return parse_form(line, LineKind::no_request_failed, "grid_lab: no request failed: the run made %d requests");
}

} // namespace

TranscriptLine parse_line(std::string_view line)
{
    if (line.empty()) {
        return {};
    }
    // The first character tells the form apart but in three cases, which the
    // second one does.
    switch (line[0]) {
    case '[':
        if (line.size() > 1 && line[1] == '1') {
            return parse_form(line, LineKind::temporary_element, "[1] arr1 new   %x    %d   len:%d");
        }
        if (line.size() > 12 && line[12] == 'a') {
            return parse_form(line, LineKind::copy_block, "[deep_copy] arr1 new    %x");
        }
        return parse_form(line, LineKind::copy_element, "[deep_copy]   %x    %d   len:%d");
    case 'm':
        return parse_form(line, LineKind::cell, "main    %x  %x  %d");
    case 'o':
        return parse_form(line, LineKind::assignment, "operator=   this  :  %x");
    case '&':
        return parse_form(line, LineKind::row_finished, "&arr2[i] Array1D()   %x");
    case 'a':
        return parse_form(line, LineKind::block_of_rows, "arr2 new   %x");
    case 'A':
        return line.size() == 6 && line[5] == '2' ? parse_exact(line, LineKind::grid_released, "Array2")
                                                  : parse_exact(line, LineKind::row_released, "Array1");
    case 'O':
        return parse_exact(line, LineKind::out_of_range, "Out of index range");
    case 'g':
        return line.size() > 5 && line[5] == 'd' ? parse_build_failed(line) : parse_lab(line);
    default:
        return parse_form(line, LineKind::value, "%d");
    }
}
