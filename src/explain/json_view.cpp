#include "json_view.h"

#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

const char* ending_name(Ending ending)
{
    switch (ending) {
    case Ending::normal:
        return "normal";
    case Ending::invalid_index:
        return "invalid_index";
    case Ending::storage_failure:
        break;
    }
    return "storage_failure";
}

constexpr std::size_t char_values = 256;

constexpr std::array<bool, char_values> make_escaped()
{
    std::array<bool, char_values> escaped{};
    for (std::size_t c = 0; c < char_values; ++c) {
        escaped.at(c) = c < ' ' || c >= 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&';
    }
    return escaped;
}

// The characters a JSON string cannot hold as they are, and those that could
// end a script element.
constexpr std::array<bool, char_values> escaped = make_escaped();

bool needs_escape(unsigned char c)
{
    return escaped.at(c);
}

} // namespace

void JsonView::string(std::string_view text)
{
    out_.append("\"");
    std::size_t plain = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!needs_escape(c)) {
            continue;
        }
        out_.append(text.substr(plain, at - plain));
        plain = at + 1;
        if (c == '"' || c == '\\') {
            const std::array<char, 2> escape = {'\\', static_cast<char>(c)};
            out_.append(std::string_view(escape.data(), escape.size()));
        } else {
            // A byte outside ASCII stands for itself as a code point, which
            // keeps the output valid UTF-8 whatever the input held.
            std::array<char, sizeof "\\u00ff"> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
            out_.append(std::string_view(escape.data(), escape.size() - 1));
        }
    }
    out_.append(text.substr(plain));
    out_.append("\"");
}

void JsonView::number_or_null(std::int64_t number)
{
    if (number < 0) {
        out_.append("null");
    } else {
        out_.append_number(number);
    }
}

void JsonView::blocks(const std::vector<BlockEvent>& blocks)
{
    out_.append("[");
    bool first = true;
    for (const BlockEvent& block : blocks) {
        out_.append(first ? "{\"block\":\"" : ",{\"block\":\"");
        first = false;
        std::array<char, 24> name{};
        const int length = block.name.kind == 'G'
                               ? std::snprintf(name.data(), name.size(), "G")
                               : std::snprintf(name.data(), name.size(), "%c%" PRId64, block.name.kind, block.name.row);
        out_.append(std::string_view(name.data(), static_cast<std::size_t>(length)));
        out_.append("\",\"address\":");
        if (block.address_known) {
            std::array<char, 2 * sizeof block.address + 3> address{};
            const int digits = std::snprintf(address.data(), address.size(), "\"%" PRIx64 "\"", block.address);
            out_.append(std::string_view(address.data(), static_cast<std::size_t>(digits)));
        } else {
            out_.append("null");
        }
        out_.append(",\"bytes\":");
        if (block.bytes_known) {
            out_.append_number(static_cast<std::int64_t>(block.bytes));
        } else {
            out_.append("null");
        }
        if (block.taken_on != 0) {
            out_.append(",\"line\":");
            out_.append_number(block.taken_on);
        }
        if (block.requested) {
            out_.append(",\"request\":");
            out_.append_number(block.request);
            std::array<char, 2 * sizeof block.starts + 16> starts{};
            const int written = std::snprintf(starts.data(), starts.size(), ",\"starts\":\"%" PRIx64 "\"", block.starts);
            out_.append(std::string_view(starts.data(), static_cast<std::size_t>(written)));
            out_.append(",\"bytes_requested\":");
            out_.append_number(static_cast<std::int64_t>(block.bytes_requested));
        }
        out_.append("}");
    }
    out_.append("]");
}

void JsonView::line(const LineRecord& record)
{
    out_.append("{\"line\":");
    out_.append_number(record.number);
    out_.append(",\"text\":");
    string(record.text);
    out_.append(",\"explanation\":");
    string(record.explanation);
    out_.append(",\"taken\":");
    blocks(record.taken);
    out_.append(",\"given_back\":");
    blocks(record.given_back);
    if (record.has_cell) {
        out_.append(",\"cell\":[");
        out_.append_number(record.cell_row);
        out_.append(",");
        out_.append_number(record.cell_column);
        out_.append(",");
        out_.append_number(record.cell_value);
        out_.append("]");
    }
    out_.append("}\n");
}

void JsonView::summary(const Summary& summary)
{
    out_.append("{\"summary\":{\"lines\":");
    out_.append_number(summary.lines);
    out_.append(",\"rows\":");
    number_or_null(summary.rows);
    out_.append(",\"length\":");
    number_or_null(summary.length);
    out_.append(",\"row_size\":");
    number_or_null(summary.row_size);
    out_.append(",\"element_size\":");
    number_or_null(summary.element_size);
    out_.append(",\"blocks_taken\":");
    out_.append_number(summary.blocks_taken);
    out_.append(",\"blocks_given_back\":");
    out_.append_number(summary.blocks_given_back);
    out_.append(",\"held_at_end\":[");
    bool first = true;
    for (const BlockName& name : summary.held_at_end) {
        std::string text = first ? "\"" : ",\"";
        first = false;
        append_name(text, name);
        text += "\"";
        out_.append(text);
    }
    out_.append("],\"ending\":\"");
    out_.append(ending_name(summary.ending));
    out_.append("\"}}\n");
}

void JsonView::problem(const Problem& problem)
{
    out_.append("{\"problem\":{\"line\":");
    out_.append_number(problem.line);
    out_.append(",\"text\":");
    if (problem.has_text) {
        string(problem.text);
    } else {
        out_.append("null");
    }
    out_.append(",\"message\":");
    string(problem.message);
    out_.append("}}\n");
}
