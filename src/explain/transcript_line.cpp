// SPDX-License-Identifier: MIT
#include "transcript_line.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using trace_forms::fixed;
using trace_forms::form_count;
using trace_forms::forms;

// A conversion of a form as the recogniser reads it, by the name the table
// gives its field and the conversion's letter.
enum class Reading : unsigned char {
    address,        // %x, into address
    cell,           // %x, into cell
    number,         // %d, into number
    request_number, // %u, into number: a count of 32 bits
    length,         // %d, into length
    bytes,          // %u, into bytes
    failure,        // %s, into failure: one of the failures a build reports
    text,           // %s, into failure
    none,           // no such field
};

constexpr Reading reading_of(std::string_view field, char conversion)
{
    struct Known {
        std::string_view field;
        char conversion;
        Reading reading;
    };
    constexpr std::array<Known, 8> known = {{
        {"address", 'x', Reading::address},
        {"cell", 'x', Reading::cell},
        {"number", 'd', Reading::number},
        {"number", 'u', Reading::request_number},
        {"length", 'd', Reading::length},
        {"bytes", 'u', Reading::bytes},
        {"failure", 's', Reading::failure},
        {"text", 's', Reading::text},
    }};
    // A loop, not std::find_if, which is constexpr only from C++20.
    for (const Known& k : known) {
        // cppcheck-suppress useStlAlgorithm
        if (k.field == field && k.conversion == conversion) {
            return k.reading;
        }
    }
    return Reading::none;
}

constexpr std::size_t max_fields = 3;

// A form taken apart: the fixed words in front of each conversion and after
// the last, and how each conversion is read.
struct Pattern {
    std::array<std::string_view, max_fields + 1> words{};
    std::array<Reading, max_fields> fields{};
    std::size_t field_count = 0;
    bool valid = true; // each conversion has a field of its kind, and there are no more fields
};

constexpr Pattern make_pattern(std::string_view format, std::string_view field_names)
{
    Pattern p;
    std::size_t name_start = 0;
    for (std::size_t percent = format.find('%'); percent != std::string_view::npos;
         percent = format.find('%', percent + 1)) {
        if (p.field_count == max_fields || name_start >= field_names.size()) {
            p.valid = false;
            return p;
        }
        std::size_t name_end = field_names.find(' ', name_start);
        name_end = name_end == std::string_view::npos ? field_names.size() : name_end;
        const Reading reading = reading_of(field_names.substr(name_start, name_end - name_start),
                                           format[format.find_first_of("dsux", percent + 1)]);
        p.valid = p.valid && reading != Reading::none;
        p.words.at(p.field_count) = fixed(format, p.field_count);
        p.fields.at(p.field_count++) = reading;
        name_start = name_end + 1;
    }
    p.words.at(p.field_count) = fixed(format, p.field_count);
    p.valid = p.valid && name_start >= field_names.size();
    return p;
}

using Patterns = std::array<Pattern, form_count>;

constexpr Patterns make_patterns()
{
    Patterns made{};
    for (std::size_t k = 0; k < form_count; ++k) {
        made.at(k) = make_pattern(forms.at(k).format, forms.at(k).fields);
    }
    return made;
}

constexpr Patterns patterns = make_patterns();

constexpr bool all_valid()
{
    bool valid = true;
    for (const Pattern& p : patterns) {
        valid = valid && p.valid;
    }
    return valid;
}
static_assert(all_valid(), "each conversion of a form needs a field of its kind, and each field a conversion");

// The forms whose lines may begin with a character: by their first fixed
// word, or else by what their first field may begin with.
constexpr std::size_t char_values = 256;

constexpr bool may_begin_with(const Pattern& p, char c)
{
    if (!p.words[0].empty()) {
        return p.words[0][0] == c;
    }
    const bool digit = c >= '0' && c <= '9';
    switch (p.fields[0]) {
    case Reading::address:
    case Reading::cell:
        return digit || (c >= 'a' && c <= 'f');
    case Reading::number:
    case Reading::length:
        return digit || c == '-';
    case Reading::request_number:
    case Reading::bytes:
        return digit;
    default:
        return true;
    }
}

// No form's line is empty, which the dispatch on the first character takes
// for granted.
constexpr bool no_line_empty()
{
    for (const Pattern& p : patterns) {
        bool empty_line = true;
        for (std::size_t n = 0; n <= p.field_count; ++n) {
            empty_line = empty_line && p.words.at(n).empty() && (n == p.field_count || p.fields.at(n) == Reading::text);
        }
        if (empty_line) {
            return false;
        }
    }
    return true;
}
static_assert(no_line_empty());

constexpr std::size_t most_candidates()
{
    std::size_t most = 0;
    for (std::size_t c = 0; c < char_values; ++c) {
        std::size_t count = 0;
        // A loop, not std::count_if, which is constexpr only from C++20.
        for (const Pattern& p : patterns) {
            // cppcheck-suppress useStlAlgorithm
            count += may_begin_with(p, static_cast<char>(c)) ? 1U : 0U;
        }
        most = count > most ? count : most;
    }
    return most;
}

struct Candidates {
    std::array<unsigned char, most_candidates()> kinds{};
    std::size_t count = 0;
};
static_assert(form_count <= std::numeric_limits<unsigned char>::max());

using Dispatch = std::array<Candidates, char_values>;

constexpr Dispatch make_dispatch()
{
    Dispatch dispatch{};
    for (std::size_t c = 0; c < char_values; ++c) {
        Candidates& candidates = dispatch.at(c);
        for (std::size_t k = 0; k < form_count; ++k) {
            if (may_begin_with(patterns.at(k), static_cast<char>(c))) {
                candidates.kinds.at(candidates.count++) = static_cast<unsigned char>(k);
            }
        }
    }
    return dispatch;
}

constexpr Dispatch by_first_char = make_dispatch();

constexpr std::uint64_t decimal_base = 10;

// The value of each lowercase hexadecimal digit, and not_hex for any other
// character.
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

// Reads a line from the front, field by field, as its form says: each read
// is false when it does not match, and the line is then not of the form.
// Inline, and in one pass over the characters: this runs for every line.
class Cursor {
public:
    Cursor(const char* at, const char* end) : at_(at), end_(end) {}

    // Inline, so that the words' length is known where they are compared.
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

    // The number of a request the lab reports on: a count that fits 32 bits.
    bool request_number(std::int64_t& number)
    {
        std::uint64_t value = 0;
        if (!count(value) || value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return false;
        }
        number = static_cast<std::int64_t>(value);
        return true;
    }

    // The text up to the next fixed words, or to the end when there are none.
    bool text_before(std::string_view next, std::string_view& text)
    {
        const std::string_view rest(at_, static_cast<std::size_t>(end_ - at_));
        const std::size_t length = next.empty() ? rest.size() : rest.find(next);
        if (length == std::string_view::npos) {
            return false;
        }
        text = rest.substr(0, length);
        at_ += length;
        return true;
    }

    [[nodiscard]] bool at_end() const
    {
        return at_ == end_;
    }

private:
    const char* at_;
    const char* end_;
};

template <Reading reading> bool read_field(Cursor& c, std::string_view next, TranscriptLine& f)
{
    static_assert(reading != Reading::none);
    if constexpr (reading == Reading::address) {
        return c.address(f.address);
    } else if constexpr (reading == Reading::cell) {
        return c.address(f.cell);
    } else if constexpr (reading == Reading::number) {
        return c.number(f.number);
    } else if constexpr (reading == Reading::request_number) {
        return c.request_number(f.number);
    } else if constexpr (reading == Reading::length) {
        return c.number(f.length);
    } else if constexpr (reading == Reading::bytes) {
        return c.count(f.bytes);
    } else if constexpr (reading == Reading::failure) {
        return c.text_before(next, f.failure) && is_build_failure(f.failure);
    } else {
        return c.text_before(next, f.failure);
    }
}

// How far a line goes along a form: a line that breaks off after the form's
// first words may have left fields behind.
enum class Match { other_start, broke_off, whole };

// The fields of form k from field n on, each with the words that follow it,
// to the end of the line. Made for each form, so that each word's length
// and each field's reading are known where they are used.
template <std::size_t k, std::size_t n> bool fields_match(Cursor& c, TranscriptLine& f)
{
    constexpr const Pattern& p = patterns[k];
    if constexpr (n == p.field_count) {
        return c.at_end();
    } else {
        constexpr std::string_view next = p.words[n + 1];
        return read_field<p.fields[n]>(c, next, f) && c.text(next) && fields_match<k, n + 1>(c, f);
    }
}

template <std::size_t k> Match matches(std::string_view line, TranscriptLine& f)
{
    Cursor c(line.data(), line.data() + line.size());
    if (!c.text(patterns[k].words[0])) {
        return Match::other_start;
    }
    return fields_match<k, 0>(c, f) ? Match::whole : Match::broke_off;
}

using Matcher = Match (*)(std::string_view, TranscriptLine&);

template <std::size_t... k> constexpr std::array<Matcher, form_count> make_matchers(std::index_sequence<k...> /*forms*/)
{
    return {{&matches<k>...}};
}

constexpr std::array<Matcher, form_count> matchers = make_matchers(std::make_index_sequence<form_count>{});

} // namespace

bool is_build_failure(std::string_view failure)
{
    return failure == "std::bad_alloc" || failure == "std::bad_array_new_length";
}

void parse_line(std::string_view text, TranscriptLine& line)
{
    line = TranscriptLine{};
    if (text.empty()) {
        return;
    }
    const Candidates& candidates = by_first_char.at(static_cast<unsigned char>(text[0]));
    for (std::size_t n = 0; n < candidates.count; ++n) {
        const std::size_t k = candidates.kinds.at(n);
        const Match match = matchers.at(k)(text, line);
        if (match == Match::whole) {
            line.kind = static_cast<LineKind>(k);
            return;
        }
        if (match == Match::broke_off) {
            line = TranscriptLine{};
        }
    }
}

TranscriptLine parse_line(std::string_view text)
{
    TranscriptLine line;
    parse_line(text, line);
    return line;
}
