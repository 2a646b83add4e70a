#include "transcript_line.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::int64_t decimal_base = 10;

// One more than the value of each lowercase hexadecimal digit, 0 for any
// other character: a table, as every address of a long transcript passes
// through here.
constexpr std::size_t char_values = 256;
using DigitTable = std::array<int, char_values>;

constexpr DigitTable make_hex_digits()
{
    constexpr std::string_view digits = "0123456789abcdef";
    DigitTable table{};
    for (std::size_t value = 0; value < digits.size(); ++value) {
        table.at(static_cast<unsigned char>(digits[value])) = static_cast<int>(value) + 1;
    }
    return table;
}

constexpr DigitTable hex_digits = make_hex_digits();

int hex_digit(char c)
{
    return hex_digits.at(static_cast<unsigned char>(c)) - 1;
}

// Reads the hexadecimal address at the front of text: lowercase digits, no
// prefix, no leading zero.
bool take_address(std::string_view& text, std::uint64_t& address)
{
    constexpr std::size_t max_digits = 16;
    std::size_t digits = 0;
    address = 0;
    while (digits < text.size() && digits <= max_digits) {
        const int digit = hex_digit(text[digits]);
        if (digit < 0) {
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
        number = number * decimal_base + (text[at] - '0');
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

// Only the forms that begin as the line does need a try.
bool may_match(std::string_view line, std::string_view form)
{
    if (form[0] == '%') {
        return !line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9'));
    }
    return line.size() >= 2 && line[0] == form[0] && line[1] == form[1];
}

} // namespace

TranscriptLine parse_line(std::string_view line)
{
    for (const Form& form : forms) {
        std::array<std::uint64_t, 2> addresses{};
        std::array<std::int64_t, 2> numbers{};
        if (may_match(line, form.text) && match(line, form.text, addresses, numbers)) {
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
