// SPDX-License-Identifier: MIT
// The table of line forms against what writes and reads the lines: the
// containers' and the driver's literal formats, the lines the programs write,
// the recogniser and the fuzz dictionary.
#include "all_forms.h"
#include "child_process.h"
#include "form_regex.h"
#include "fuzz/transcript_dictionary.h"
#include "trace_forms.h"
#include "transcript_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string file_text(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A format as a source file spells it: the conversions of <cinttypes> by
// their macros, the newline escaped.
std::string source_spelling(std::string_view format)
{
    const std::vector<std::pair<std::string, std::string>> macros = {
        {std::string("%") + PRIxPTR, "%\" PRIxPTR \""},
        {std::string("%") + PRIu64, "%\" PRIu64 \""},
        {"\n", "\\n"},
    };
    std::string spelled = "\"";
    for (std::size_t at = 0; at < format.size();) {
        bool replaced = false;
        for (const auto& [expanded, macro] : macros) {
            if (format.substr(at, expanded.size()) == expanded) {
                spelled += macro;
                at += expanded.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            spelled += format[at++];
        }
    }
    spelled += "\"";
    // A format that ends in a macro ends in an empty literal.
    const std::string empty_end = " \"\"";
    if (spelled.size() > empty_end.size() && spelled.substr(spelled.size() - empty_end.size()) == empty_end) {
        spelled.resize(spelled.size() - empty_end.size());
    }
    return spelled;
}

// Where the text of a %s that starts at at ends: at the next fixed words, or
// at the end of the line when none follow.
std::size_t text_end(std::string_view line, std::size_t at, std::string_view next)
{
    return next.empty() ? line.size() : std::min(line.find(next, at), line.size());
}

// Whether line is an instance of format: its fixed words in place, a
// number (hexadecimal for %x) for each conversion, some text for a %s, up to
// the form's next fixed words.
bool matches(std::string_view line, std::string_view format)
{
    if (!format.empty() && format.back() == '\n') {
        format.remove_suffix(1);
    }
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size();) {
        if (format[f] != '%') {
            if (at == line.size() || line[at] != format[f]) {
                return false;
            }
            ++at;
            ++f;
            continue;
        }
        f = format.find_first_of("dsux", f + 1);
        const char conversion = format[f++];
        const std::size_t start = at;
        if (conversion == 's') {
            at = text_end(line, at, format.substr(f, format.find('%', f) - f));
        } else {
            if (conversion == 'd' && at < line.size() && line[at] == '-') {
                ++at;
            }
            const std::string_view digits = conversion == 'x' ? "0123456789abcdef" : "0123456789";
            at = std::min(line.find_first_not_of(digits, at), line.size());
        }
        if (at == start || (conversion == 'd' && line[at - 1] == '-')) {
            return false;
        }
    }
    return at == line.size();
}

std::vector<std::string> matching_forms(const std::string& line)
{
    std::vector<std::string> names;
    for (const Form& form : all_forms()) {
        if (matches(line, form.format)) {
            names.emplace_back(form.name);
        }
    }
    return names;
}

// The same by the forms' regular expressions, which the tests read lines with.
std::vector<std::string> regex_matching_forms(const std::string& line)
{
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> compiled;
        std::transform(all_forms().begin(), all_forms().end(), std::back_inserter(compiled), [](const Form& form) {
            return std::regex(form_regex(form.format));
        });
        return compiled;
    }();
    std::vector<std::string> names;
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        if (std::regex_match(line, patterns[k])) {
            names.emplace_back(all_forms().at(k).name);
        }
    }
    return names;
}

// libFuzzer drops every word of a dictionary longer than this, and says nothing.
constexpr std::size_t longest_dictionary_word = 64;

// The bytes of a line of a dictionary as libFuzzer reads it: those between
// the first and the last quote, at least one, with \\, \" and \xNN read as one
// byte each; none for a line it refuses, which makes it refuse the whole
// dictionary. Stricter in two ways: no blanks around the line, and no byte
// unescaped that is not printable.
std::optional<std::string> dictionary_bytes(std::string_view line)
{
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos || line.size() < open + 3 || line.back() != '"') {
        return std::nullopt;
    }
    const std::string_view quoted = line.substr(open + 1, line.size() - open - 2);
    std::string bytes;
    for (std::size_t at = 0; at < quoted.size(); ++at) {
        const char c = quoted[at];
        if (std::isprint(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        if (c != '\\') {
            bytes += c;
        } else if (at + 1 < quoted.size() && (quoted[at + 1] == '\\' || quoted[at + 1] == '"')) {
            bytes += quoted[++at];
        } else if (at + 3 < quoted.size() && quoted[at + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(quoted[at + 2])) != 0 &&
                   std::isxdigit(static_cast<unsigned char>(quoted[at + 3])) != 0) {
            bytes += static_cast<char>(std::stoi(std::string(quoted.substr(at + 2, 2)), nullptr, 16));
            at += 3;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace

TEST(TraceForms, TheFixedWordsStandBetweenTheConversions)
{
    EXPECT_EQ(trace_forms::fixed(trace_forms::temporary_element, 0), "[1] arr1 new   ");
    EXPECT_EQ(trace_forms::fixed(trace_forms::temporary_element, 1), "    ");
    EXPECT_EQ(trace_forms::fixed(trace_forms::temporary_element, 2), "   len:");
    EXPECT_EQ(trace_forms::fixed(trace_forms::temporary_element, 3), "");
    EXPECT_EQ(trace_forms::fixed(trace_forms::request, 1), ": ");
    EXPECT_EQ(trace_forms::fixed(trace_forms::request, 2), " bytes at ");
    EXPECT_EQ(trace_forms::fixed(trace_forms::not_a_start, 3), ")");
    EXPECT_EQ(trace_forms::fixed(trace_forms::row_released, 0), "Array1");
    EXPECT_EQ(trace_forms::fixed(trace_forms::row_released, 1), "");
}

// The containers (the lab's mistaken ones too) and the driver keep their
// formats literal, for a learner reading them; each must be the table's,
// word for word.
TEST(TraceForms, TheContainersAndTheDriverWriteTheTablesFormsLiterally)
{
    const std::string dir = GRID_SOURCE_DIR;
    const std::string containers =
        file_text(dir + "/include/grid_demo/array1d.h") + file_text(dir + "/include/grid_demo/array2d.h");
    const std::string mistaken =
        file_text(dir + "/src/lab/mistaken/array1d.h") + file_text(dir + "/src/lab/mistaken/array2d.h");
    const std::string driver = file_text(dir + "/src/demo.h") + file_text(dir + "/src/demo.cpp");
    ASSERT_FALSE(containers.empty());
    ASSERT_FALSE(driver.empty());
    for (const std::string_view format :
         {trace_forms::block_of_rows, trace_forms::temporary_element, trace_forms::assignment, trace_forms::copy_block,
          trace_forms::copy_element, trace_forms::row_finished, trace_forms::row_released, trace_forms::grid_released,
          trace_forms::out_of_range}) {
        EXPECT_NE(containers.find(source_spelling(format)), std::string::npos) << source_spelling(format);
        EXPECT_NE(mistaken.find(source_spelling(format)), std::string::npos) << source_spelling(format);
    }
    for (const std::string_view format : {trace_forms::cell, trace_forms::build_failed}) {
        EXPECT_NE(driver.find(source_spelling(format)), std::string::npos) << source_spelling(format);
    }
    EXPECT_NE(file_text(dir + "/src/lab/main.cpp").find(source_spelling(trace_forms::no_request_failed)),
              std::string::npos);
}

// Every line the programs write, the mistaken runs' included, is of exactly
// one form of the table.
TEST(TraceForms, EveryLineTheProgramsWriteIsOfExactlyOneForm)
{
    const std::vector<std::vector<std::string>> runs = {
        {GRID_DEMO_PATH},
        {GRID_LAB_PATH, "--requests", "3", "2"},
        {GRID_LAB_PATH, "--requests", "1", "1"},
        {GRID_LAB_PATH, "--requests", "--fail-request", "6", "2", "2"},
        {GRID_LAB_PATH, "3", "-1"},
        {GRID_LAB_PATH, "--requests", "--mistake", "shallow-copy", "2", "2"},
        {GRID_LAB_PATH, "--requests", "--mistake", "scalar-delete", "2", "2"},
        {GRID_LAB_PATH, "--requests", "--mistake", "leak", "--mistake", "keep-old-block", "2", "2"},
    };
    for (const auto& argv : runs) {
        const ChildResult run = run_program(argv, Stdout::with_stderr);
        ASSERT_FALSE(run.out.empty()) << argv.back();
        for (const std::string& line : run.out_lines()) {
            EXPECT_EQ(matching_forms(line).size(), 1U) << line;
            EXPECT_EQ(regex_matching_forms(line), matching_forms(line)) << line;
        }
    }
    // The forms of the mistaken runs' give-backs come up in them.
    const ChildResult shallow =
        run_program({GRID_LAB_PATH, "--requests", "--mistake", "shallow-copy", "2", "2"}, Stdout::with_stderr);
    const ChildResult scalar =
        run_program({GRID_LAB_PATH, "--requests", "--mistake", "scalar-delete", "2", "2"}, Stdout::with_stderr);
    const ChildResult leak =
        run_program({GRID_LAB_PATH, "--requests", "--mistake", "leak", "2", "2"}, Stdout::with_stderr);
    const auto has_form = [](const ChildResult& run, const char* name) {
        const std::vector<std::string> lines = run.out_lines();
        return std::any_of(lines.begin(), lines.end(), [name](const std::string& line) {
            return matching_forms(line) == std::vector<std::string>{name};
        });
    };
    EXPECT_TRUE(has_form(shallow, "given_back_before"));
    EXPECT_TRUE(has_form(scalar, "not_a_start"));
    EXPECT_TRUE(has_form(leak, "still_held"));
}

// A line written from each of the program's forms and the lab's first four is
// recognised as its kind, with its fields.
TEST(TraceForms, TheRecogniserReadsEveryLineWrittenFromTheTable)
{
    constexpr std::uintptr_t address = 0x55d0c4a1bfa0;
    constexpr std::uint64_t number = 7;
    constexpr std::size_t bytes = 24;
    std::array<char, 256> text{};
    const auto written = [&text](int length) {
        std::string_view line(text.data(), static_cast<std::size_t>(length));
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
        }
        return parse_line(line);
    };
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::block_of_rows, address)).kind,
              LineKind::block_of_rows);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::assignment, address)).address, address);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::copy_block, address)).kind,
              LineKind::copy_block);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::row_finished, address)).kind,
              LineKind::row_finished);
    const TranscriptLine element =
        written(std::snprintf(text.data(), text.size(), trace_forms::temporary_element, address, 2, 3));
    EXPECT_EQ(element.kind, LineKind::temporary_element);
    EXPECT_EQ(element.number, 2);
    EXPECT_EQ(element.length, 3);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::copy_element, address, 0, 1)).kind,
              LineKind::copy_element);
    const TranscriptLine cell =
        written(std::snprintf(text.data(), text.size(), trace_forms::cell, address, address + 4, 1));
    EXPECT_EQ(cell.kind, LineKind::cell);
    EXPECT_EQ(cell.cell, address + 4);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::build_failed, "std::bad_alloc")).kind,
              LineKind::build_failed);
    EXPECT_EQ(parse_line(trace_forms::row_released).kind, LineKind::row_released);
    EXPECT_EQ(parse_line(trace_forms::grid_released).kind, LineKind::grid_released);
    EXPECT_EQ(parse_line(trace_forms::out_of_range).kind, LineKind::out_of_range);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::value, 1)).kind, LineKind::value);
    const TranscriptLine request =
        written(std::snprintf(text.data(), text.size(), trace_forms::request, number, bytes, address));
    EXPECT_EQ(request.kind, LineKind::request);
    EXPECT_EQ(request.number, 7);
    EXPECT_EQ(request.bytes, bytes);
    EXPECT_EQ(request.address, address);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::request_fails, number, bytes)).kind,
              LineKind::request_fails);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::give_back, address)).kind,
              LineKind::give_back);
    EXPECT_EQ(written(std::snprintf(text.data(), text.size(), trace_forms::no_request_failed, number)).number, 7);
    const TranscriptLine before =
        written(std::snprintf(text.data(), text.size(), trace_forms::given_back_before, address));
    EXPECT_EQ(before.kind, LineKind::given_back_before);
    EXPECT_EQ(before.address, address);
    const TranscriptLine not_a_start =
        written(std::snprintf(text.data(), text.size(), trace_forms::not_a_start, address, std::uintptr_t{8}, number));
    EXPECT_EQ(not_a_start.kind, LineKind::not_a_start);
    EXPECT_EQ(not_a_start.address, address);
    EXPECT_EQ(not_a_start.bytes, 8U);
    EXPECT_EQ(not_a_start.number, 7);
    const TranscriptLine held =
        written(std::snprintf(text.data(), text.size(), trace_forms::still_held, number, bytes, address));
    EXPECT_EQ(held.kind, LineKind::still_held);
    EXPECT_EQ(held.number, 7);
    EXPECT_EQ(held.bytes, bytes);
    EXPECT_EQ(held.address, address);
    // Nothing else may follow a give-back's address.
    EXPECT_EQ(parse_line("grid_lab: give back 55d0c4a1bfa0: given back").kind, LineKind::unknown);
    EXPECT_EQ(parse_line("grid_lab: give back 55d0c4a1bfa0 ").kind, LineKind::unknown);
}

// The last words of a crashed run are each of exactly one form, to the table's
// readers here and to the recogniser alike; a %s ends at the next fixed words.
TEST(TraceForms, EachLineOfLastWordsIsOfOneFormToEveryReader)
{
    for (const char* const text :
         {"free(): double free detected in tcache 2", "free(): invalid pointer", "munmap_chunk(): invalid pointer",
          "double free or corruption (!prev)", "terminate called after throwing an instance of 'std::bad_alloc'",
          "  what():  std::bad_alloc"}) {
        const std::string line = text;
        const std::vector<std::string> names = matching_forms(line);
        ASSERT_EQ(names.size(), 1U) << line;
        EXPECT_EQ(regex_matching_forms(line), names) << line;
        const trace_forms::Form* form = trace_forms::form_of(parse_line(line).kind);
        ASSERT_NE(form, nullptr) << line;
        EXPECT_EQ(form->name, names[0]);
    }
    for (const char* const text :
         {"double free or corruption (a)b)", "terminate called after throwing an instance of 'a'b'"}) {
        const std::string line = text;
        EXPECT_TRUE(matching_forms(line).empty()) << line;
        EXPECT_TRUE(regex_matching_forms(line).empty()) << line;
        EXPECT_EQ(parse_line(line).kind, LineKind::unknown) << line;
    }
}

// The dictionary holds the fixed words of every form, so that the fuzzer can
// build each line from them, and the names of the failures a build reports.
TEST(TraceForms, TheFuzzDictionaryHoldsEveryFormsFixedWords)
{
    std::vector<std::string> entries;
    std::istringstream dictionary(transcript_dictionary());
    for (std::string line; std::getline(dictionary, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::optional<std::string> bytes = dictionary_bytes(line);
        ASSERT_TRUE(bytes.has_value()) << line;
        EXPECT_LE(bytes->size(), longest_dictionary_word) << line;
        entries.push_back(*bytes);
    }
    const auto held = [&entries](std::string_view words) {
        return std::find(entries.begin(), entries.end(), words) != entries.end();
    };
    for (const Form& form : all_forms()) {
        for (const std::string_view words : fixed_words(form.format)) {
            EXPECT_TRUE(words.empty() || held(words)) << form.name << ": \"" << words << "\"";
        }
    }
    EXPECT_TRUE(held("std::bad_alloc"));
    EXPECT_TRUE(held("std::bad_array_new_length"));
    EXPECT_TRUE(held("\n"));
}

TEST(TraceForms, TheFuzzDictionaryEscapesWhatLibFuzzerWouldMisread)
{
    struct Case {
        std::string_view bytes;
        std::string_view entry;
    };
    for (const Case& c : {
             Case{"arr2 new   ", R"(w="arr2 new   ")"},
             Case{"a \"word\"", R"(w="a \"word\"")"},
             Case{"back\\slash", R"(w="back\\slash")"},
             Case{"\r\n", R"(w="\x0d\x0a")"},
             Case{std::string_view("\0\t\x7f\xff", 4), R"(w="\x00\x09\x7f\xff")"},
         }) {
        EXPECT_EQ(dictionary_entry("w", c.bytes), c.entry);
    }
    // Every byte reads back as itself.
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte) {
        every_byte += static_cast<char>(byte);
    }
    EXPECT_EQ(dictionary_bytes(dictionary_entry("all", every_byte)), every_byte);
}
