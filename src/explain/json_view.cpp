// SPDX-License-Identifier: MIT
#include "json_view.h"

#include "fact_names.h"
#include "number_text.h"
#include "page_records.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const char* ending_name(Ending ending)
{
    switch (ending) {
    case Ending::normal:
        return "normal";
    case Ending::invalid_index:
        return "invalid_index";
    case Ending::storage_failure:
        return "storage_failure";
    case Ending::stopped:
        break;
    }
    return "stopped";
}

// Each kind's name, and the field it opens, as one piece: all of them made
// once, from the names of the facts, into one text.
constexpr std::string_view kind_opening = R"(,"kind":")";

constexpr std::size_t kind_fields_size()
{
    std::size_t size = 0;
    // A loop, not std::accumulate, which is constexpr only from C++20.
    for (const FactName& fact : fact_names) {
        // cppcheck-suppress useStlAlgorithm
        size += kind_opening.size() + fact.name.size() + 1;
    }
    return size;
}

struct KindFields {
    std::array<char, kind_fields_size()> text{};
    std::array<std::size_t, fact_names.size() + 1> starts{}; // where each fact's field starts, and the end
};

constexpr KindFields make_kind_fields()
{
    KindFields fields;
    std::size_t at = 0;
    for (std::size_t k = 0; k < fact_names.size(); ++k) {
        fields.starts.at(k) = at;
        for (const std::string_view piece : {kind_opening, fact_names.at(k).name, std::string_view("\"")}) {
            for (const char c : piece) {
                fields.text.at(at++) = c;
            }
        }
    }
    fields.starts.at(fact_names.size()) = at;
    return fields;
}

constexpr KindFields kind_fields = make_kind_fields();

std::string_view kind_field(Fact kind)
{
    const auto k = static_cast<std::size_t>(kind);
    const std::size_t start = kind_fields.starts.at(k);
    return {kind_fields.text.data() + start, kind_fields.starts.at(k + 1) - start};
}

} // namespace

const char* fault_name(FaultKind kind)
{
    switch (kind) {
    case FaultKind::shallow_copy:
        return "shallow_copy";
    case FaultKind::use_after_give_back:
        return "use_after_give_back";
    case FaultKind::double_give_back:
        return "double_give_back";
    case FaultKind::leak:
        return "leak";
    case FaultKind::not_the_start:
        return "not_the_start";
    case FaultKind::never_destroyed:
        return "never_destroyed";
    case FaultKind::delete_for_array:
        return "delete_for_array";
    case FaultKind::not_requested:
        return "not_requested";
    case FaultKind::write_past_block:
        break;
    }
    return "write_past_block";
}

namespace {

std::string_view role_name(Role role)
{
    switch (role) {
    case Role::temporary:
        return R"("temporary")";
    case Role::row:
        return R"("row")";
    case Role::parameter:
        return R"("parameter")";
    case Role::returned:
        return R"("returned")";
    case Role::none:
        break;
    }
    return "null";
}

// Writes pieces one after another where the output has made room for them.
class Spot {
public:
    explicit Spot(char* at) : start_(at), at_(at) {}

    void put(std::string_view piece)
    {
        std::memcpy(at_, piece.data(), piece.size());
        at_ += piece.size();
    }
    void number(std::int64_t number)
    {
        at_ = write_decimal(at_, number);
    }
    void number_or_null(std::int64_t number)
    {
        if (number < 0) {
            put("null");
        } else {
            at_ = write_decimal(at_, number);
        }
    }
    void count(std::uint64_t count)
    {
        at_ = write_count(at_, count);
    }
    void address(std::uint64_t address)
    {
        *at_++ = '"';
        at_ = write_hex(at_, address);
        *at_++ = '"';
    }
    void name(const BlockName& name)
    {
        *at_++ = '"';
        *at_++ = name.kind;
        if (name.kind != 'G') {
            at_ = write_decimal(at_, name.row);
        }
        *at_++ = '"';
    }
    [[nodiscard]] std::size_t used() const
    {
        return static_cast<std::size_t>(at_ - start_);
    }

private:
    char* start_;
    char* at_;
};

constexpr std::size_t char_values = 256;
constexpr std::size_t ascii_end = 0x7f; // DEL, and every byte from it on

// 1 for the characters a JSON string cannot hold as they are, those that
// could end a script element, and every byte outside ASCII, which the slow
// path looks at; 0 for the others.
constexpr std::array<unsigned char, char_values> make_escaped()
{
    std::array<unsigned char, char_values> table{};
    for (std::size_t c = 0; c < char_values; ++c) {
        const bool escape = c < ' ' || c >= ascii_end || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&';
        table.at(c) = escape ? 1 : 0;
    }
    return table;
}

constexpr std::array<unsigned char, char_values> escaped = make_escaped();

unsigned escape_mark(char c)
{
    return escaped.at(static_cast<unsigned char>(c));
}

// Where the first character that needs an escape is, or end. Four a step,
// their marks taken together: most strings need no escape at all.
const char* first_escaped(const char* at, const char* end)
{
    constexpr std::ptrdiff_t step = 4;
    while (end - at >= step &&
           (escape_mark(at[0]) | escape_mark(at[1]) | escape_mark(at[2]) | escape_mark(at[3])) == 0) {
        at += step;
    }
    while (at != end && escape_mark(*at) == 0) {
        ++at;
    }
    return at;
}

unsigned byte_at(const char* at)
{
    return static_cast<unsigned char>(*at);
}

// The bytes of UTF-8 (RFC 3629) a sequence's first byte tells.
constexpr unsigned first_non_ascii = 0x80;
constexpr unsigned continuation_last = 0xbf;
constexpr unsigned first_of_two = 0xc2;    // C0 and C1 would only begin overlong forms
constexpr unsigned first_of_three = 0xe0;  // E0 80..9F .. would be overlong
constexpr unsigned surrogates_lead = 0xed; // ED A0..BF .. would be a surrogate
constexpr unsigned first_of_four = 0xf0;   // F0 80..8F .. would be overlong
constexpr unsigned last_plane_lead = 0xf4; // F4 90..BF .. would be above U+10FFFF
constexpr unsigned past_leads = 0xf5;
constexpr unsigned three_second_first = 0xa0;     // after E0
constexpr unsigned surrogates_second_last = 0x9f; // after ED
constexpr unsigned four_second_first = 0x90;      // after F0
constexpr unsigned last_plane_second_last = 0x8f; // after F4
constexpr unsigned c1_last_second = 0x9f;         // C2 80..9F: U+0080..U+009F

// The length of the well-formed UTF-8 sequence that begins at at, on a byte
// of 0x80 or above, before end; 0 if none does: a continuation byte without
// its first, an overlong form, a surrogate, a code point above U+10FFFF, a
// byte F5..FF, or a sequence cut short.
std::size_t sequence_length(const char* at, const char* end)
{
    const unsigned first = byte_at(at);
    std::size_t length = 0;
    unsigned second_first = first_non_ascii;
    unsigned second_last = continuation_last;
    if (first < first_of_two || first >= past_leads) {
        return 0;
    }
    if (first < first_of_three) {
        length = 2;
    } else if (first < first_of_four) {
        length = 3;
        second_first = first == first_of_three ? three_second_first : second_first;
        second_last = first == surrogates_lead ? surrogates_second_last : second_last;
    } else {
        length = 4;
        second_first = first == first_of_four ? four_second_first : second_first;
        second_last = first == last_plane_lead ? last_plane_second_last : second_last;
    }
    if (end - at < static_cast<std::ptrdiff_t>(length)) {
        return 0;
    }
    const unsigned second = byte_at(at + 1);
    if (second < second_first || second > second_last) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        const unsigned next = byte_at(at + k);
        if (next < first_non_ascii || next > continuation_last) {
            return 0;
        }
    }
    return length;
}

// \uXXXX of a UTF-16 code unit, in lowercase hexadecimal.
constexpr std::size_t unicode_escape_size = sizeof "\\u0000" - 1;
std::array<char, unicode_escape_size> unicode_escape(unsigned unit)
{
    constexpr const char* digits = "0123456789abcdef";
    constexpr unsigned nibble = 4;
    constexpr unsigned low = 0xf;
    return {'\\',
            'u',
            digits[(unit >> (3 * nibble)) & low],
            digits[(unit >> (2 * nibble)) & low],
            digits[(unit >> nibble) & low],
            digits[unit & low]};
}

// A byte that is not part of a well-formed sequence is written as the lone
// low surrogate U+DC00 + byte, U+DC80..U+DCFF: it names the byte, and no
// reader can take it for a character.
constexpr unsigned surrogate_escape = 0xdc00;

} // namespace

void write_string(OutputBuffer& out_, std::string_view text)
{
    out_.append("\"");
    const char* const end = text.data() + text.size();
    const char* plain = text.data(); // the first byte not yet written
    const char* at = plain;
    for (;;) {
        at = first_escaped(at, end);
        if (at == end) {
            break;
        }
        const unsigned c = byte_at(at);
        std::size_t length = 1;
        unsigned unit = c;
        if (c >= first_non_ascii) {
            length = sequence_length(at, end);
            if (length == 0) {
                length = 1;
                unit = surrogate_escape + c;
            } else if (c == first_of_two && byte_at(at + 1) <= c1_last_second) {
                unit = byte_at(at + 1); // a C1 control, U+0080..U+009F
            } else {
                // A character: it stands as it is, in the plain run.
                at += length;
                continue;
            }
        }
        out_.append(std::string_view(plain, static_cast<std::size_t>(at - plain)));
        if (c == '"' || c == '\\') {
            const std::array<char, 2> escape = {'\\', static_cast<char>(c)};
            out_.append(std::string_view(escape.data(), escape.size()));
        } else {
            const auto escape = unicode_escape(unit);
            out_.append(std::string_view(escape.data(), escape.size()));
        }
        at += length;
        plain = at;
    }
    out_.append(std::string_view(plain, static_cast<std::size_t>(end - plain)));
    out_.append("\"");
}

void JsonView::string(std::string_view text)
{
    write_string(out_, text);
}

void JsonView::number_or_null(std::int64_t number)
{
    if (number < 0) {
        out_.append("null");
    } else {
        out_.append_number(number);
    }
}

namespace {

void write_blocks(OutputBuffer& out, const std::vector<BlockEvent>& blocks)
{
    if (blocks.empty()) {
        out.append("[]");
        return;
    }
    out.append("[");
    bool first = true;
    for (const BlockEvent& block : blocks) {
        out.append(first ? R"({"block":")" : R"(,{"block":")");
        first = false;
        out.append(block.name.kind);
        if (block.name.kind != 'G') {
            out.append_number(block.name.row);
        }
        out.append(R"(","address":)");
        if (block.address_known) {
            out.append("\"");
            out.append_hex(block.address);
            out.append("\"");
        } else {
            out.append("null");
        }
        out.append(R"(,"bytes":)");
        if (block.bytes_known) {
            out.append_count(block.bytes);
        } else {
            out.append("null");
        }
        if (block.taken_on != 0) {
            out.append(R"(,"line":)");
            out.append_number(block.taken_on);
        }
        if (block.requested) {
            out.append(R"(,"request":)");
            out.append_number(block.request);
            out.append(R"(,"starts":")");
            out.append_hex(block.starts);
            out.append("\"");
            out.append(R"(,"bytes_requested":)");
            out.append_count(block.bytes_requested);
        }
        out.append("}");
    }
    out.append("]");
}

// The facts, the longest: every field with its longest value.
constexpr std::size_t longest_facts = 448;

// The facts beyond the kind, the row and the Element, each after a comma,
// only where they apply: most lines are an Element's, and a page of a big
// grid holds every record.
void put_other_facts(Spot& at, const LineRecord& record)
{
    const LineFacts& facts = record.facts;
    if (facts.role != Role::none) {
        at.put(R"(,"role":)");
        at.put(role_name(facts.role));
    }
    if (facts.undo != Role::none) {
        at.put(R"(,"undo":)");
        at.put(role_name(facts.undo));
    }
    if (facts.row_address_known) {
        at.put(R"(,"row_address":)");
        at.address(facts.row_address);
    }
    if (facts.request >= 0) {
        at.put(R"(,"request":)");
        at.number(facts.request);
    }
    if (facts.bytes_known) {
        at.put(R"(,"bytes":)");
        at.count(facts.bytes);
    }
    if (facts.block_known) {
        at.put(R"(,"block":)");
        at.name(facts.block);
    }
    if (!record.has_rare) {
        return;
    }
    const RareFacts& rare = record.rare;
    if (rare.read_known) {
        at.put(R"(,"read":[)");
        at.number(rare.read_row);
        at.put(",");
        at.number(rare.read_column);
        at.put(",");
        at.number(rare.read_value);
        at.put("]");
    }
    if (rare.index_of == RareFacts::IndexOf::unknown) {
        at.put(R"(,"of":"unknown")");
    } else if (rare.index_of != RareFacts::IndexOf::none) {
        at.put(R"(,"index":)");
        at.number(rare.index);
        at.put(rare.index_of == RareFacts::IndexOf::row ? R"(,"of":"row")" : R"(,"of":"element")");
    }
}

// What each row the line changes holds after it, as [{"row":R,"block":B,"length":N}, ...].
void write_holds(OutputBuffer& out, const std::vector<RowHold>& holds)
{
    out.append("[");
    bool first = true;
    for (const RowHold& hold : holds) {
        out.append(first ? R"({"row":)" : R"(,{"row":)");
        first = false;
        out.append_number(hold.row);
        out.append(R"(,"block":)");
        if (hold.has_block) {
            out.append("\"");
            out.append(hold.block.kind);
            if (hold.block.kind != 'G') {
                out.append_number(hold.block.row);
            }
            out.append("\"");
        } else {
            out.append("null");
        }
        out.append(R"(,"length":)");
        out.append_number(hold.length);
        if (hold.since != 0) {
            out.append(R"(,"line":)");
            out.append_number(hold.since);
        }
        out.append("}");
    }
    out.append("]");
}

void put_facts(Spot& at, const LineRecord& record)
{
    const LineFacts& facts = record.facts;
    at.put(kind_field(facts.kind));
    at.put(R"(,"row":)");
    at.number_or_null(facts.row);
    at.put(R"(,"element":)");
    at.number_or_null(facts.element);
    put_other_facts(at, record);
}

// A cell's line, with the facts every cell's line has and no other: the
// model knows the row's address and the block for each, and a third of a
// big grid's lines are cells'.
void put_cell(Spot& at, const LineRecord& record)
{
    const LineFacts& facts = record.facts;
    at.put(R"(,"cell":[)");
    at.number(record.cell_row);
    at.put(",");
    at.number(record.cell_column);
    at.put(",");
    at.number(record.cell_value);
    at.put(R"(],"kind":"cell_written","row":)");
    at.number(facts.row);
    at.put(R"(,"element":)");
    at.number(facts.element);
    at.put(R"(,"row_address":)");
    at.address(facts.row_address);
    at.put(R"(,"block":)");
    at.name(facts.block);
}

// A record's text is one of the transcript's forms, and its explanation is
// made of the reader's words: neither holds a character a JSON string or a
// script element must escape, but the & a row's finished line begins with.
constexpr std::string_view ampersand = "\\u0026";

void put_line_text(Spot& at, std::string_view text)
{
    if (!text.empty() && text.front() == '&') {
        at.put(ampersand);
        text.remove_prefix(1);
    }
    at.put(text);
}

} // namespace

void JsonView::line(const LineRecord& record)
{
    constexpr std::size_t fixed = sizeof R"({"line":,"text":"","explanation":"","taken":[],"given_back":[])" +
                                  format_field.size() + longest_decimal;
    constexpr std::size_t cell = sizeof R"(,"cell":[,,])" + 3 * longest_decimal;
    constexpr std::size_t after_blocks = cell + longest_facts;
    Spot at(out_.room(fixed + ampersand.size() + record.text.size() + record.explanation.size() + after_blocks));
    at.put(R"({"line":)");
    at.number(record.number);
    if (first_) {
        at.put(format_field);
        first_ = false;
    }
    at.put(R"(,"text":")");
    put_line_text(at, record.text);
    at.put(R"(","explanation":")");
    at.put(record.explanation);
    if (record.taken.empty() && record.given_back.empty()) {
        // Most lines take and give back nothing: no call to write the blocks.
        at.put(R"(","taken":[],"given_back":[])");
    } else {
        at.put(R"(","taken":)");
        out_.commit(at.used());
        blocks(record.taken);
        out_.append(R"(,"given_back":)");
        blocks(record.given_back);
        at = Spot(out_.room(after_blocks));
    }
    if (record.has_cell) {
        put_cell(at, record);
    } else {
        put_facts(at, record);
    }
    if (record.faults.empty() && record.holds.empty() && record.facts.failure.empty()) {
        at.put("}\n");
        out_.commit(at.used());
        return;
    }
    out_.commit(at.used());
    const auto open = std::count_if(record.faults.begin(), record.faults.end(), [](const Fault& fault) {
        return fault.possible;
    });
    if (static_cast<std::size_t>(open) < record.faults.size()) {
        out_.append(R"(,"faults":)");
        faults(record.faults, false, false);
    }
    if (open > 0) {
        out_.append(R"(,"possible_faults":)");
        faults(record.faults, false, true);
    }
    if (!record.facts.failure.empty()) {
        out_.append(R"(,"failure":)");
        string(record.facts.failure);
    }
    if (!record.holds.empty()) {
        out_.append(R"(,"holds":)");
        write_holds(out_, record.holds);
    }
    out_.append("}\n");
}

// Each {"kind": K, "block": B, "lines": [...]}, with the line that proves it
// in the summary.
namespace {

// What the fault is about: its block (or either of two), or, for storage no
// request took, the address.
void append_subject(std::string& text, const Fault& fault)
{
    if (fault.kind == FaultKind::not_requested) {
        text += R"(,"address":")" + hex(fault.address) + "\"";
        return;
    }
    text += R"(,"block":")";
    append_name(text, fault.block);
    if (fault.either) {
        text += R"(","or_block":")";
        append_name(text, fault.other);
    }
    text += "\"";
}

void append_fault(std::string& text, const Fault& fault, bool with_line)
{
    text += R"({"kind":")";
    text += fault_name(fault.kind);
    text += "\"";
    append_subject(text, fault);
    text += R"(,"lines":[)";
    for (std::size_t k = 0; k < fault.lines.size(); ++k) {
        text += (k == 0 ? "" : ",") + decimal(fault.lines[k]);
    }
    text += "]";
    if (with_line) {
        text += R"(,"line":)" + decimal(fault.lines.front());
    }
    text += "}";
}

// possible: those the lines leave open, else those proven.
void write_faults(OutputBuffer& out, const std::vector<Fault>& faults, bool with_line, bool possible)
{
    std::string text = "[";
    for (const Fault& fault : faults) {
        if (fault.possible == possible) {
            text += text.size() == 1 ? "" : ",";
            append_fault(text, fault, with_line);
        }
    }
    out.append(text + "]");
}

// Each written as it is put in words: a run's list can be long.
void write_faults(OutputBuffer& out, const FaultList& faults)
{
    out.append("[");
    std::string text;
    faults.each([&](const Fault& fault) {
        append_fault(text, fault, true);
        out.append(text);
        text = ",";
    });
    out.append("]");
}

// The kind's name alone, as its JSON string: the kind's field past its name.
std::string_view kind_value(Fact kind)
{
    constexpr std::string_view field = R"(,"kind":)";
    return kind_field(kind).substr(field.size());
}

} // namespace

void JsonView::blocks(const std::vector<BlockEvent>& blocks)
{
    write_blocks(out_, blocks);
}

void JsonView::faults(const std::vector<Fault>& faults, bool with_line, bool possible)
{
    write_faults(out_, faults, with_line, possible);
}

// The page's own form of a line's record (page_records.h), and what it
// writes in it of the faults.
namespace {

// How many bytes at the end of the record's explanation are its faults'
// words, each after "; fault: " or "; possible fault: ", in their order;
// npos when it has no faults, or does not end with their words.
std::size_t told_size(const LineRecord& record)
{
    if (record.faults.empty()) {
        return std::string_view::npos;
    }
    std::string told;
    for (const Fault& fault : record.faults) {
        told += fault.possible ? "; possible fault: " : "; fault: ";
        told += fault.text;
    }
    const std::string_view explanation = record.explanation;
    const bool ends_so =
        explanation.size() >= told.size() && explanation.substr(explanation.size() - told.size()) == told;
    return ends_so ? told.size() : std::string_view::npos;
}

// Every fault in the explanation's order, each with its words, and
// "possible" where the lines leave it open.
void write_told(OutputBuffer& out, const std::vector<Fault>& faults)
{
    const char* comma = "";
    out.append("[");
    for (const Fault& fault : faults) {
        std::string opening = comma;
        comma = ",";
        opening += R"({"kind":")";
        opening += fault_name(fault.kind);
        opening += "\"";
        append_subject(opening, fault);
        opening += R"(,"lines":[)";
        for (std::size_t k = 0; k < fault.lines.size(); ++k) {
            opening += (k == 0 ? "" : ",") + decimal(fault.lines[k]);
        }
        opening += R"(],"text":)";
        out.append(opening);
        write_string(out, fault.text);
        out.append(fault.possible ? R"(,"possible":true})" : "}");
    }
    out.append("]");
}

// The faults as --json writes them, those proven and those left open, each
// under its field.
template <typename Field>
void write_fault_fields(OutputBuffer& out, const std::vector<Fault>& faults, const Field& field)
{
    const auto open = std::count_if(faults.begin(), faults.end(), [](const Fault& fault) {
        return fault.possible;
    });
    if (static_cast<std::size_t>(open) < faults.size()) {
        field("faults");
        write_faults(out, faults, false, false);
    }
    if (open > 0) {
        field("possible_faults");
        write_faults(out, faults, false, true);
    }
}

} // namespace

void write_page_record(OutputBuffer& out, const LineRecord& record, bool first)
{
    const LineFacts& facts = record.facts;
    // The explanation ends with each fault's words; the page keeps them in
    // the faults' own objects instead, so that it tells each one apart, and
    // the explanation without them.
    const std::size_t told = told_size(record);
    std::string_view explanation = record.explanation;
    explanation.remove_suffix(told == std::string_view::npos ? 0 : told);
    constexpr std::size_t fixed = sizeof R"([,"","","",,)" + 3 * longest_decimal;
    {
        Spot at(out.room(fixed + ampersand.size() + record.text.size() + explanation.size() +
                         kind_value(facts.kind).size()));
        at.put("[");
        at.number(record.number);
        at.put(R"(,")");
        put_line_text(at, record.text);
        at.put(R"(",")");
        at.put(explanation);
        at.put(R"(",)");
        at.put(kind_value(facts.kind));
        at.put(",");
        at.number_or_null(facts.row);
        at.put(",");
        at.number_or_null(facts.element);
        out.commit(at.used());
    }
    // The rest in an object of the records' own fields, only those that apply.
    const char* before = ",{";
    const auto field = [&out, &before](std::string_view name) {
        out.append(before);
        before = ",";
        out.append("\"");
        out.append(name);
        out.append("\":");
    };
    if (first) {
        field("format");
        out.append(record_format);
    }
    if (!record.taken.empty()) {
        field("taken");
        write_blocks(out, record.taken);
    }
    if (!record.given_back.empty()) {
        field("given_back");
        write_blocks(out, record.given_back);
    }
    if (record.has_cell) {
        field("cell");
        out.append("[");
        out.append_number(record.cell_row);
        out.append(",");
        out.append_number(record.cell_column);
        out.append(",");
        out.append_number(record.cell_value);
        out.append("]");
    }
    std::array<char, longest_facts> other{};
    Spot at(other.data());
    put_other_facts(at, record);
    if (at.used() > 0) {
        // Each fact comes after a comma: the first's opens the object, if no field did.
        out.append(before);
        out.append(std::string_view(other.data() + 1, at.used() - 1));
        before = ",";
    }
    if (told != std::string_view::npos) {
        field("told");
        write_told(out, record.faults);
    } else {
        write_fault_fields(out, record.faults, field);
    }
    if (!record.facts.failure.empty()) {
        field("failure");
        write_string(out, record.facts.failure);
    }
    if (!record.holds.empty()) {
        field("holds");
        write_holds(out, record.holds);
    }
    out.append(before[1] == '{' ? "]\n" : "}]\n");
}

void JsonView::summary(const Summary& summary)
{
    out_.append(R"({"summary":{"lines":)");
    out_.append_number(summary.lines);
    out_.append(R"(,"rows":)");
    number_or_null(summary.rows);
    out_.append(R"(,"length":)");
    number_or_null(summary.length);
    out_.append(R"(,"row_size":)");
    number_or_null(summary.row_size);
    out_.append(R"(,"element_size":)");
    number_or_null(summary.element_size);
    out_.append(R"(,"blocks_taken":)");
    out_.append_number(summary.blocks_taken);
    out_.append(R"(,"blocks_given_back":)");
    out_.append_number(summary.blocks_given_back);
    out_.append(R"(,"held_at_end":[)");
    bool first = true;
    for (const BlockName& name : summary.held_at_end) {
        std::string text = first ? "\"" : R"(,")";
        first = false;
        append_name(text, name);
        text += "\"";
        out_.append(text);
    }
    out_.append(R"(],"ending":")");
    out_.append(ending_name(summary.ending));
    out_.append(R"(","count":)");
    count(summary.count);
    if (!summary.faults.empty()) {
        out_.append(R"(,"faults":)");
        write_faults(out_, summary.faults);
        out_.append(summary.leaks_shown ? R"(,"leaks_shown":true)" : R"(,"leaks_shown":false)");
    }
    if (!summary.possible.empty()) {
        out_.append(R"(,"possible_faults":)");
        write_faults(out_, summary.possible);
    }
    if (summary.ending == Ending::stopped) {
        out_.append(summary.stopped_by == StoppedBy::end_of_input ? R"(,"stopped_by":"end_of_input")"
                    : summary.stopped_by == StoppedBy::c_library  ? R"(,"stopped_by":"c_library")"
                                                                  : R"(,"stopped_by":"uncaught_exception")");
        if (summary.stopped_by != StoppedBy::end_of_input) {
            out_.append(R"(,"last_words":)");
            string(summary.last_words);
        }
        if (summary.requests_unshown > 0) {
            out_.append(R"(,"requests_unshown":)");
            out_.append_number(summary.requests_unshown);
        }
    }
    if (summary.departure.line > 0) {
        out_.append(R"(,"departs":{"line":)");
        out_.append_number(summary.departure.line);
        out_.append(R"(,"expected":)");
        string(summary.departure.expected);
        out_.append("}");
    }
    if (summary.ending == Ending::storage_failure) {
        storage_failure(summary);
    }
    out_.append("}");
    closing();
}

// The row being built when storage failed, and what of it could not be made;
// the first request failing leaves no row.
void JsonView::storage_failure(const Summary& summary)
{
    if (summary.detail != EndingDetail::nothing_written && summary.failed_row >= 0) {
        out_.append(R"(,"failed_row":)");
        out_.append_number(summary.failed_row);
    }
    out_.append(summary.detail == EndingDetail::nothing_written    ? R"(,"failure":"nothing_written")"
                : summary.detail == EndingDetail::empty_rows       ? R"(,"failure":"empty_row")"
                : summary.detail == EndingDetail::temporary_failed ? R"(,"failure":"temporary")"
                                                                   : R"(,"failure":"copy")");
}

// The end of the summary's or the problem's record, the output's format
// after it when it is the first.
void JsonView::closing()
{
    if (first_) {
        out_.append(format_field);
        first_ = false;
    }
    out_.append("}\n");
}

void JsonView::count(const CountFact& count)
{
    switch (count.by) {
    case CountFact::By::nothing:
        out_.append("null");
        return;
    case CountFact::By::request:
        out_.append(R"({"bytes":)");
        out_.append_count(count.bytes);
        out_.append(R"(,"by":"request"})");
        return;
    case CountFact::By::abi:
        break;
    }
    if (count.bytes_known) {
        out_.append(R"({"bytes":)");
        out_.append_count(count.bytes);
        out_.append(R"(,"by":"abi"})");
    } else {
        out_.append(R"({"bytes":null,"by":"abi","choices":[4,8]})");
    }
}

void JsonView::problem(const Problem& problem)
{
    out_.append(R"({"problem":{"line":)");
    out_.append_number(problem.line);
    out_.append(R"(,"text":)");
    if (problem.has_text) {
        string(problem.text);
    } else {
        out_.append("null");
    }
    out_.append(R"(,"message":)");
    string(problem.message);
    out_.append("}");
    closing();
}
