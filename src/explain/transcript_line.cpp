#include "transcript_line.h"

#include <array>
#include <cstddef>
#include <cstring>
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
    // Nineteen digits cannot overflow; a twentieth is checked on its own.
    constexpr std::size_t safe_digits = 19;
    std::size_t at = 0;
    number = 0;
    while (at < text.size() && at < safe_digits && is_digit(text[at])) {
        number = number * decimal_base + static_cast<std::uint64_t>(text[at] - '0');
        ++at;
    }
    if (at == safe_digits && at < text.size() && is_digit(text[at])) {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / decimal_base) {
            return false;
        }
        number = number * decimal_base + digit;
        ++at;
    }
    if (at == 0 || (at > 1 && text[0] == '0') || number > limit || (at < text.size() && is_digit(text[at]))) {
        return false;
    }
    text.remove_prefix(at);
    return true;
}

// A decimal integer of 32 bits, as "%d" writes it.
bool take_number(std::string_view& text, std::int64_t& number)
{
    constexpr std::size_t max_digits = 10;
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    std::size_t at = first;
    std::int64_t magnitude = 0;
    while (at < text.size() && is_digit(text[at])) {
        if (at - first == max_digits) {
            return false;
        }
        magnitude = magnitude * static_cast<std::int64_t>(decimal_base) + (text[at] - '0');
        ++at;
    }
    const std::size_t digits = at - first;
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    if (digits == 0 || (digits > 1 && text[first] == '0') || magnitude > largest + (negative ? 1 : 0) ||
        (negative && magnitude == 0)) {
        return false;
    }
    number = negative ? -magnitude : magnitude;
    text.remove_prefix(at);
    return true;
}

bool take_text(std::string_view& text, std::string_view fixed)
{
    if (text.size() < fixed.size() || std::memcmp(text.data(), fixed.data(), fixed.size()) != 0) {
        return false;
    }
    text.remove_prefix(fixed.size());
    return true;
}

bool begins(std::string_view line, std::string_view beginning)
{
    return line.substr(0, beginning.size()) == beginning;
}

// Reads a line from the front, piece by piece, as its form says; once a
// piece does not match, the rest is skipped and the line is no match.
class Cursor {
public:
    explicit Cursor(std::string_view line) : rest_(line) {}

    // Inline, so that a literal's length is known where it is compared.
    Cursor& text(std::string_view fixed)
    {
        ok_ = ok_ && rest_.size() >= fixed.size() && std::memcmp(rest_.data(), fixed.data(), fixed.size()) == 0;
        if (ok_) {
            rest_.remove_prefix(fixed.size());
        }
        return *this;
    }
    Cursor& address(std::uint64_t& address)
    {
        ok_ = ok_ && take_address(rest_, address);
        return *this;
    }
    Cursor& number(std::int64_t& number)
    {
        ok_ = ok_ && take_number(rest_, number);
        return *this;
    }
    Cursor& count(std::uint64_t& count)
    {
        ok_ = ok_ && take_unsigned(rest_, std::numeric_limits<std::uint64_t>::max(), count);
        return *this;
    }
    // Whether the whole line matched.
    [[nodiscard]] bool matched() const
    {
        return ok_ && rest_.empty();
    }

private:
    std::string_view rest_;
    bool ok_ = true;
};

TranscriptLine recognised(LineKind kind, bool matched, const TranscriptLine& fields)
{
    if (!matched) {
        return {};
    }
    TranscriptLine line = fields;
    line.kind = kind;
    return line;
}

TranscriptLine parse_element(std::string_view line, LineKind kind, std::string_view beginning)
{
    TranscriptLine f;
    Cursor c(line);
    c.text(beginning).address(f.address).text("    ").number(f.number).text("   len:").number(f.length);
    return recognised(kind, c.matched(), f);
}

TranscriptLine parse_address_line(std::string_view line, LineKind kind, std::string_view beginning)
{
    TranscriptLine f;
    Cursor c(line);
    c.text(beginning).address(f.address);
    return recognised(kind, c.matched(), f);
}

TranscriptLine parse_cell(std::string_view line)
{
    TranscriptLine f;
    Cursor c(line);
    c.text("main    ").address(f.address).text("  ").address(f.cell).text("  ").number(f.number);
    return recognised(LineKind::cell, c.matched(), f);
}

TranscriptLine parse_value(std::string_view line)
{
    TranscriptLine f;
    Cursor c(line);
    c.number(f.number);
    return recognised(LineKind::value, c.matched(), f);
}

TranscriptLine parse_exact(std::string_view line, LineKind kind, std::string_view text)
{
    return recognised(kind, line == text, TranscriptLine{});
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
    TranscriptLine f;
    if (Cursor(line).text("grid_lab: give back ").address(f.address).matched()) {
        return recognised(LineKind::give_back, true, f);
    }
    if (Cursor(line).text("grid_lab: no request failed: the run made ").number(f.number).text(" requests").matched()) {
        return recognised(LineKind::no_request_failed, true, f);
    }
    Cursor request(line);
    request.text("grid_lab: request ").number(f.number).text(": ").count(f.bytes).text(" bytes");
    if (Cursor(request).text(" at ").address(f.address).matched()) {
        return recognised(LineKind::request, true, f);
    }
    return recognised(LineKind::request_fails, Cursor(request).text(": fails").matched(), f);
}

} // namespace

TranscriptLine parse_line(std::string_view line)
{
    if (line.empty()) {
        return {};
    }
    // The first character tells the form apart but in three cases, which the
    // beginning does.
    switch (line[0]) {
    case '[':
        if (begins(line, "[1]")) {
            return parse_element(line, LineKind::temporary_element, "[1] arr1 new   ");
        }
        if (begins(line, "[deep_copy] arr1")) {
            return parse_address_line(line, LineKind::copy_block, "[deep_copy] arr1 new    ");
        }
        return parse_element(line, LineKind::copy_element, "[deep_copy]   ");
    case 'm':
        return parse_cell(line);
    case 'o':
        return parse_address_line(line, LineKind::assignment, "operator=   this  :  ");
    case '&':
        return parse_address_line(line, LineKind::row_finished, "&arr2[i] Array1D()   ");
    case 'a':
        return parse_address_line(line, LineKind::block_of_rows, "arr2 new   ");
    case 'A':
        return line == "Array2" ? parse_exact(line, LineKind::grid_released, "Array2")
                                : parse_exact(line, LineKind::row_released, "Array1");
    case 'O':
        return parse_exact(line, LineKind::out_of_range, "Out of index range");
    case 'g':
        return begins(line, "grid_demo:") ? parse_build_failed(line) : parse_lab(line);
    default:
        return parse_value(line);
    }
}
