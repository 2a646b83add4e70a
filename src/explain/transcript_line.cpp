#include "transcript_line.h"

#include <array>
#include <cstddef>

namespace {

// Reads the hexadecimal address at the front of text: lowercase digits, no
// prefix, no leading zero.
bool take_address(std::string_view& text, std::uint64_t& address)
{
    constexpr std::size_t max_digits = 16;
    std::size_t digits = 0;
    address = 0;
    while (digits < text.size() && digits <= max_digits) {
        const char c = text[digits];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        address = (address << 4U) | static_cast<std::uint64_t>(digit);
        ++digits;
    }
    if (digits == 0 || digits > max_digits || (digits > 1 && text[0] == '0')) {
        return false;
    }
    text.remove_prefix(digits);
    return true;
}

// Reads the decimal integer at the front of text: an optional minus sign, no
// leading zero.
bool take_number(std::string_view& text, std::int64_t& number)
{
    constexpr std::size_t max_digits = 18;
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t at = negative ? 1 : 0;
    const std::size_t first = at;
    number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < max_digits) {
        number = number * 10 + (text[at] - '0');
        ++at;
    }
    const std::size_t digits = at - first;
    if (digits == 0 || (digits > 1 && text[first] == '0') || (at < text.size() && text[at] >= '0' && text[at] <= '9')) {
        return false;
    }
    number = negative ? -number : number;
    text.remove_prefix(at);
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

// Matches a whole line against a form in which %x stands for an address and
// %d for a decimal integer; gives the fields in order.
bool match(std::string_view line, std::string_view form, std::array<std::uint64_t, 2>& addresses,
           std::array<std::int64_t, 2>& numbers)
{
    std::size_t address_count = 0;
    std::size_t number_count = 0;
    while (!form.empty()) {
        const std::size_t field = form.find('%');
        if (!take_text(line, form.substr(0, field))) {
            return false;
        }
        if (field == std::string_view::npos) {
            break;
        }
        const char conversion = form[field + 1];
        form.remove_prefix(field + 2);
        const bool taken = conversion == 'x' ? take_address(line, addresses.at(address_count++))
                                             : take_number(line, numbers.at(number_count++));
        if (!taken) {
            return false;
        }
    }
    return line.empty();
}

struct Form {
    LineKind kind;
    std::string_view text;
};

constexpr std::array<Form, 11> forms = {{
    {LineKind::temporary_element, "[1] arr1 new   %x    %d   len:%d"},
    {LineKind::copy_element, "[deep_copy]   %x    %d   len:%d"},
    {LineKind::cell, "main    %x  %x  %d"},
    {LineKind::assignment, "operator=   this  :  %x"},
    {LineKind::copy_block, "[deep_copy] arr1 new    %x"},
    {LineKind::row_finished, "&arr2[i] Array1D()   %x"},
    {LineKind::block_of_rows, "arr2 new   %x"},
    {LineKind::row_released, "Array1"},
    {LineKind::grid_released, "Array2"},
    {LineKind::out_of_range, "Out of index range"},
    {LineKind::value, "%d"},
}};

} // namespace

TranscriptLine parse_line(std::string_view line)
{
    for (const Form& form : forms) {
        std::array<std::uint64_t, 2> addresses{};
        std::array<std::int64_t, 2> numbers{};
        if (match(line, form.text, addresses, numbers)) {
            TranscriptLine parsed;
            parsed.kind = form.kind;
            parsed.address = addresses[0];
            parsed.cell = addresses[1];
            parsed.number = numbers[0];
            parsed.length = numbers[1];
            return parsed;
        }
    }
    return {};
}
