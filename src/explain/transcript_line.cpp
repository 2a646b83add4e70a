// SPDX-License-Identifier: MIT
#include "transcript_line.h"

#include "trace_forms.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

using trace_forms::fixed;

// The fixed words of each form, in front of its conversion n: form_n.
constexpr std::string_view assignment_0 = fixed(trace_forms::assignment, 0);
constexpr std::string_view block_of_rows_0 = fixed(trace_forms::block_of_rows, 0);
constexpr std::string_view build_failed_0 = fixed(trace_forms::build_failed, 0);
constexpr std::string_view cell_0 = fixed(trace_forms::cell, 0);
constexpr std::string_view cell_1 = fixed(trace_forms::cell, 1);
constexpr std::string_view cell_2 = fixed(trace_forms::cell, 2);
constexpr std::string_view copy_block_0 = fixed(trace_forms::copy_block, 0);
constexpr std::string_view copy_element_0 = fixed(trace_forms::copy_element, 0);
constexpr std::string_view copy_element_1 = fixed(trace_forms::copy_element, 1);
constexpr std::string_view copy_element_2 = fixed(trace_forms::copy_element, 2);
constexpr std::string_view given_back_before_1 = fixed(trace_forms::given_back_before, 1);
constexpr std::string_view no_request_failed_1 = fixed(trace_forms::no_request_failed, 1);
constexpr std::string_view not_a_start_1 = fixed(trace_forms::not_a_start, 1);
constexpr std::string_view not_a_start_2 = fixed(trace_forms::not_a_start, 2);
constexpr std::string_view not_a_start_3 = fixed(trace_forms::not_a_start, 3);
constexpr std::string_view request_0 = fixed(trace_forms::request, 0);
constexpr std::string_view request_1 = fixed(trace_forms::request, 1);
constexpr std::string_view request_2 = fixed(trace_forms::request, 2);
constexpr std::string_view request_fails_0 = fixed(trace_forms::request_fails, 0);
constexpr std::string_view request_fails_1 = fixed(trace_forms::request_fails, 1);
constexpr std::string_view request_fails_2 = fixed(trace_forms::request_fails, 2);
constexpr std::string_view still_held_1 = fixed(trace_forms::still_held, 1);
constexpr std::string_view still_held_2 = fixed(trace_forms::still_held, 2);
constexpr std::string_view row_finished_0 = fixed(trace_forms::row_finished, 0);
constexpr std::string_view temporary_element_0 = fixed(trace_forms::temporary_element, 0);
constexpr std::string_view temporary_element_1 = fixed(trace_forms::temporary_element, 1);
constexpr std::string_view temporary_element_2 = fixed(trace_forms::temporary_element, 2);

constexpr std::uint64_t decimal_base = 10;

// The value of each lowercase hexadecimal digit, and not_hex for any other
// character.
constexpr std::size_t char_values = 256;
constexpr unsigned char not_hex = 16;
using DigitTable = std::array<unsigned char, char_values>;

constexpr DigitTable make_hex_digits()
{
    constexpr std::string_view digits = "0123456789abcdef";
    DigitTable table{};
    for (std::size_t c = 0; c < char_values; ++c) {
        const std::size_t value = digits.find(static_cast<char>(c));
        table.at(c) = value == std::string_view::npos ? not_hex : static_cast<unsigned char>(value);
    }
    return table;
}

constexpr DigitTable hex_digits = make_hex_digits();

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a line from the front, piece by piece, as its form says: each piece
// is false when it does not match, and the line is then no match. Inline,
// and in one pass over the characters: this runs for every line.
class Cursor {
public:
    explicit Cursor(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

    // Inline, so that a literal's length is known where it is compared.
    bool text(std::string_view fixed)
    {
        if (static_cast<std::size_t>(end_ - at_) < fixed.size() || std::memcmp(at_, fixed.data(), fixed.size()) != 0) {
            return false;
        }
        at_ += fixed.size();
        return true;
    }

    // Lowercase hexadecimal without leading zero, of at most 64 bits. The
    // digits are read to the last before they are judged, as are those of a
    // number: a value that wraps around is too long, and fails.
    bool address(std::uint64_t& address)
    {
        constexpr std::ptrdiff_t max_digits = 16;
        const char* const first = at_;
        const char* at = first;
        std::uint64_t value = 0;
        unsigned digit = 0;
        while (at != end_ && (digit = hex_digits.at(static_cast<unsigned char>(*at))) != not_hex) {
            value = (value << 4U) | digit;
            ++at;
        }
        at_ = at;
        address = value;
        const std::ptrdiff_t digits = at - first;
        return digits > 0 && digits <= max_digits && (digits == 1 || *first != '0');
    }

    // A decimal integer of 32 bits, as "%d" writes it.
    bool number(std::int64_t& number)
    {
        constexpr std::ptrdiff_t max_digits = 10;
        constexpr std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
        const bool negative = at_ != end_ && *at_ == '-';
        const char* const first = negative ? at_ + 1 : at_;
        const char* at = first;
        std::uint64_t magnitude = 0;
        while (at != end_ && is_digit(*at)) {
            magnitude = magnitude * decimal_base + static_cast<unsigned char>(*at - '0');
            ++at;
        }
        at_ = at;
        const std::ptrdiff_t digits = at - first;
        if (digits == 0 || digits > max_digits || (digits > 1 && *first == '0') ||
            magnitude > largest + (negative ? 1 : 0) || (negative && magnitude == 0)) {
            return false;
        }
        number = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return true;
    }

    // An unsigned decimal number of at most 64 bits, without leading zero.
    bool count(std::uint64_t& count)
    {
        constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
        const char* const first = at_;
        std::uint64_t value = 0;
        for (; at_ != end_ && is_digit(*at_); ++at_) {
            const auto digit = static_cast<std::uint64_t>(*at_ - '0');
            if (value > largest / decimal_base || (value == largest / decimal_base && digit > largest % decimal_base)) {
                return false;
            }
            value = value * decimal_base + digit;
        }
        count = value;
        return at_ != first && (at_ - first == 1 || *first != '0');
    }

    [[nodiscard]] bool at_end() const
    {
        return at_ == end_;
    }

    // The rest of the line.
    [[nodiscard]] std::string_view rest() const
    {
        return {at_, static_cast<std::size_t>(end_ - at_)};
    }

private:
    const char* at_;
    const char* end_;
};

bool address_end(Cursor& c, TranscriptLine& f)
{
    return c.address(f.address) && c.at_end();
}

// The three forms that begin with '['; the two of an Element end alike.
LineKind parse_bracket(Cursor c, TranscriptLine& f)
{
    LineKind kind = LineKind::unknown;
    if (c.text(temporary_element_0)) {
        kind = LineKind::temporary_element;
    } else if (c.text(copy_element_0)) {
        kind = LineKind::copy_element;
    } else {
        return c.text(copy_block_0) && address_end(c, f) ? LineKind::copy_block : LineKind::unknown;
    }
    static_assert(temporary_element_1 == copy_element_1 && temporary_element_2 == copy_element_2);
    return c.address(f.address) && c.text(temporary_element_1) && c.number(f.number) && c.text(temporary_element_2) &&
                   c.number(f.length) && c.at_end()
               ? kind
               : LineKind::unknown;
}

LineKind parse_cell(Cursor c, TranscriptLine& f)
{
    return c.text(cell_0) && c.address(f.address) && c.text(cell_1) && c.address(f.cell) && c.text(cell_2) &&
                   c.number(f.number) && c.at_end()
               ? LineKind::cell
               : LineKind::unknown;
}

LineKind parse_address_line(Cursor c, TranscriptLine& f, LineKind kind, std::string_view beginning)
{
    return c.text(beginning) && address_end(c, f) ? kind : LineKind::unknown;
}

LineKind parse_build_failed(Cursor c, TranscriptLine& f)
{
    if (!c.text(build_failed_0)) {
        return LineKind::unknown;
    }
    f.failure = c.rest();
    return f.failure == "std::bad_alloc" || f.failure == "std::bad_array_new_length" ? LineKind::build_failed
                                                                                     : LineKind::unknown;
}

// The lab's lines all begin with its name, which the table's forms share.
constexpr std::string_view lab_name = "grid_lab: ";
static_assert(request_0.substr(0, lab_name.size()) == lab_name);

// What follows the lab's name in a form, up to its first conversion.
constexpr std::string_view lab_words(std::string_view format)
{
    return fixed(format, 0).substr(lab_name.size());
}

constexpr std::string_view give_back_after_name = lab_words(trace_forms::give_back);
constexpr std::string_view no_request_failed_after_name = lab_words(trace_forms::no_request_failed);
constexpr std::string_view request_after_name = lab_words(trace_forms::request);
constexpr std::string_view still_held_after_name = lab_words(trace_forms::still_held);
static_assert(lab_words(trace_forms::given_back_before) == give_back_after_name &&
              lab_words(trace_forms::not_a_start) == give_back_after_name);

// The number of a request the lab reports on, as "%" PRIu64 writes it. Read
// as a count, which leaves number(), on the way of every Element's line, to
// be compiled in place there.
bool request_number(Cursor& c, TranscriptLine& f)
{
    std::uint64_t number = 0;
    if (!c.count(number) || number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    f.number = static_cast<std::int64_t>(number);
    return true;
}

// What may follow the address of a give-back: nothing, or why the lab did
// not pass it on.
LineKind parse_give_back_reason(Cursor c, TranscriptLine& f)
{
    if (c.at_end()) {
        return LineKind::give_back;
    }
    if (c.text(given_back_before_1)) {
        return c.at_end() ? LineKind::given_back_before : LineKind::unknown;
    }
    return c.text(not_a_start_1) && c.count(f.bytes) && c.text(not_a_start_2) && request_number(c, f) &&
                   c.text(not_a_start_3) && c.at_end()
               ? LineKind::not_a_start
               : LineKind::unknown;
}

LineKind parse_lab(Cursor c, TranscriptLine& f)
{
    static_assert(request_0 == request_fails_0 && request_1 == request_fails_1);
    if (!c.text(lab_name)) {
        return LineKind::unknown;
    }
    if (c.text(give_back_after_name)) {
        return c.address(f.address) ? parse_give_back_reason(c, f) : LineKind::unknown;
    }
    if (c.text(still_held_after_name)) {
        return request_number(c, f) && c.text(still_held_1) && c.count(f.bytes) && c.text(still_held_2) &&
                       address_end(c, f)
                   ? LineKind::still_held
                   : LineKind::unknown;
    }
    if (c.text(no_request_failed_after_name)) {
        return c.number(f.number) && c.text(no_request_failed_1) && c.at_end() ? LineKind::no_request_failed
                                                                               : LineKind::unknown;
    }
    constexpr std::string_view bytes = " bytes";
    if (!(c.text(request_after_name) && c.number(f.number) && c.text(request_1) && c.count(f.bytes) && c.text(bytes))) {
        return LineKind::unknown;
    }
    if (c.text(request_2.substr(bytes.size()))) {
        return address_end(c, f) ? LineKind::request : LineKind::unknown;
    }
    return c.text(request_fails_2.substr(bytes.size())) && c.at_end() ? LineKind::request_fails : LineKind::unknown;
}

LineKind parse_value(Cursor c, TranscriptLine& f)
{
    return c.number(f.number) && c.at_end() ? LineKind::value : LineKind::unknown;
}

LineKind parse_kind(std::string_view line, TranscriptLine& f)
{
    if (line.empty()) {
        return LineKind::unknown;
    }
    const Cursor c(line);
    // The first character tells the form apart but in a few cases, which
    // the beginning does.
    switch (line[0]) {
    case '[':
        return parse_bracket(c, f);
    case 'm':
        return parse_cell(c, f);
    case 'o':
        return parse_address_line(c, f, LineKind::assignment, assignment_0);
    case '&':
        return parse_address_line(c, f, LineKind::row_finished, row_finished_0);
    case 'a':
        return parse_address_line(c, f, LineKind::block_of_rows, block_of_rows_0);
    case 'A':
        return line == trace_forms::row_released    ? LineKind::row_released
               : line == trace_forms::grid_released ? LineKind::grid_released
                                                    : LineKind::unknown;
    case 'O':
        return line == trace_forms::out_of_range ? LineKind::out_of_range : LineKind::unknown;
    case 'g':
        return line.substr(0, build_failed_0.size()) == build_failed_0 ? parse_build_failed(c, f) : parse_lab(c, f);
    default:
        return parse_value(c, f);
    }
}

} // namespace

void parse_line(std::string_view text, TranscriptLine& line)
{
    line = TranscriptLine{};
    line.kind = parse_kind(text, line);
    if (line.kind == LineKind::unknown) {
        line = TranscriptLine{};
    }
}

TranscriptLine parse_line(std::string_view text)
{
    TranscriptLine line;
    parse_line(text, line);
    return line;
}
