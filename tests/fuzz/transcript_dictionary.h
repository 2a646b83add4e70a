// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_FUZZ_TRANSCRIPT_DICTIONARY_H
#define GRID_TESTS_FUZZ_TRANSCRIPT_DICTIONARY_H

// By path, as the fuzz target's own includes, for a reader with another
// file's flags.
#include "../all_forms.h"

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// libFuzzer's -dict for the fuzz target: the fixed words of every form of the
// table, from which the fuzzer builds lines of each form, and a few words that
// stand in their fields.

// One line of the dictionary: name="bytes", with a quote and a backslash
// escaped and every byte that is not printable as \xNN, as libFuzzer reads it.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name, then the bytes, as the line has them
inline std::string dictionary_entry(std::string_view name, std::string_view bytes)
{
    std::string entry(name);
    entry += "=\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            entry += '\\';
            entry += c;
        } else if (byte < 0x20 || byte > 0x7e) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02x", static_cast<unsigned>(byte));
            entry += escaped.data();
        } else {
            entry += c;
        }
    }
    return entry + "\"";
}

// Words of the fields the forms leave open.
inline std::vector<std::pair<std::string, std::string>> field_words()
{
    std::array<char, 24> largest_address{};
    std::snprintf(largest_address.data(), largest_address.size(), "%" PRIxPTR,
                  std::numeric_limits<std::uintptr_t>::max());
    return {
        // What the program writes after a failed build is the failure's what(),
        // as this library spells it.
        {"bad_alloc", std::bad_alloc().what()},
        {"bad_array_new_length", std::bad_array_new_length().what()},
        {"line_end", "\n"},
        {"windows_line_end", "\r\n"},
        {"largest_number", std::to_string(std::numeric_limits<int>::max())},
        {"smallest_number", std::to_string(std::numeric_limits<int>::min())},
        {"minus_one", "-1"},
        {"address", "55d0c4a1bfa0"},
        {"largest_address", largest_address.data()},
    };
}

// The dictionary's text. A word that several forms share stands once, by the
// name of the first form it is in.
inline std::string transcript_dictionary()
{
    std::string text = "# The fixed words of every line form a run writes, named form_n for the words\n"
                       "# in front of conversion n (or after the last), and words of their fields.\n";
    std::set<std::string_view> written;
    for (const Form& form : all_forms()) {
        const std::vector<std::string_view> words = fixed_words(form.format);
        for (std::size_t n = 0; n < words.size(); ++n) {
            if (!words[n].empty() && written.insert(words[n]).second) {
                text += dictionary_entry(std::string(form.name) + "_" + std::to_string(n), words[n]) + "\n";
            }
        }
    }
    for (const auto& [name, bytes] : field_words()) {
        text += dictionary_entry(name, bytes) + "\n";
    }
    return text;
}

#endif
