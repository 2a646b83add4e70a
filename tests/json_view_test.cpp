// SPDX-License-Identifier: MIT
// The JSON view's records: what it escapes, and how it keeps its output valid
// UTF-8 whatever bytes a line holds.
#include "harness/reader_harness.h"
#include "json_view.h"
#include "output_buffer.h"
#include "record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// The JSON view's record of a problem.
std::string problem_json(const Problem& problem)
{
    return written_through([&problem](OutputBuffer& out) {
        JsonView json(out);
        json.problem(problem);
    });
}

TEST(JsonView, EscapesWhatCouldEndAScriptAndKeepsTheOutputValidUtf8)
{
    Problem problem;
    problem.line = 3;
    problem.has_text = true;
    problem.text = std::string_view("</script>\"\\\t\xff", 13);
    problem.message = "line 3: & so on";
    EXPECT_EQ(problem_json(problem), "{\"problem\":{\"line\":3,\"text\":\"\\u003c/script\\u003e\\\"\\\\\\u0009"
                                     "\\udcff\",\"message\":\"line 3: \\u0026 so on\"}}\n");
}

// Valid UTF-8 stands as it is; each byte outside it is the lone surrogate
// U+DC00 + byte, and decoding goes on at the next byte.
TEST(JsonView, PassesUtf8ThroughAndNamesEachInvalidByte)
{
    using namespace std::string_view_literals;
    struct Case {
        const char* what;
        std::string_view text;
        std::string_view json;
    };
    const std::array cases = {
        Case{"ASCII", "abc 123 ~", "abc 123 ~"},
        Case{"NUL, tab, DEL", "\0\t\x7f"sv, R"(\u0000\u0009\u007f)"},
        Case{"quote, backslash, <, >, &", R"("\<>&)", R"(\"\\\u003c\u003e\u0026)"},
        Case{"U+00E9 raw", "caf\xc3\xa9", "caf\xc3\xa9"},
        Case{"U+00A0, the first after the C1 controls, raw", "\xc2\xa0", "\xc2\xa0"},
        Case{"U+07FF raw", "\xdf\xbf", "\xdf\xbf"},
        Case{"U+0800 raw", "\xe0\xa0\x80", "\xe0\xa0\x80"},
        Case{"U+20AC raw", "\xe2\x82\xac", "\xe2\x82\xac"},
        Case{"U+D7FF, before the surrogates, raw", "\xed\x9f\xbf", "\xed\x9f\xbf"},
        Case{"U+E000, after the surrogates, raw", "\xee\x80\x80", "\xee\x80\x80"},
        Case{"U+FFFF raw", "\xef\xbf\xbf", "\xef\xbf\xbf"},
        Case{"U+10000 raw", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        Case{"U+1F600 raw", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        Case{"U+10FFFF raw", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        Case{"characters among ASCII, past the four-byte steps",
             "abcd\xc3\xa9"
             "efghij\xe2\x82\xac"
             "klmnop",
             "abcd\xc3\xa9"
             "efghij\xe2\x82\xac"
             "klmnop"},
        Case{"a character, then what a script must not hold", "\xc3\xa9<\xc3\xa9&\"",
             "\xc3\xa9\\u003c\xc3\xa9\\u0026\\\""},
        Case{"C1 controls", "\xc2\x80\xc2\x85\xc2\x9f", R"(\u0080\u0085\u009f)"},
        Case{"a lone continuation byte",
             "a\x80"
             "b",
             R"(a\udc80b)"},
        Case{"continuation bytes, the last", "\xbf\xbf", R"(\udcbf\udcbf)"},
        Case{"a 2-byte sequence cut short at the end", "a\xc3", R"(a\udcc3)"},
        Case{"a 2-byte sequence cut short in the middle",
             "\xc3"
             "a",
             R"(\udcc3a)"},
        Case{"a 3-byte sequence cut short at the end", "a\xe2\x82", R"(a\udce2\udc82)"},
        Case{"a 3-byte sequence cut short in the middle",
             "\xe2\x82"
             "z",
             R"(\udce2\udc82z)"},
        Case{"a 3-byte lead alone in the middle", "\xe2 ", R"(\udce2 )"},
        Case{"a 4-byte sequence cut short at the end", "\xf0\x9f\x98", R"(\udcf0\udc9f\udc98)"},
        Case{"a 4-byte sequence cut short by another lead", "\xf0\x9f\xf0\x9f\x98\x80",
             "\\udcf0\\udc9f\xf0\x9f\x98\x80"},
        Case{"an overlong 2-byte /", "\xc0\xaf", R"(\udcc0\udcaf)"},
        Case{"an overlong 2-byte U+007F", "\xc1\xbf", R"(\udcc1\udcbf)"},
        Case{"an overlong 3-byte /", "\xe0\x80\xaf", R"(\udce0\udc80\udcaf)"},
        Case{"an overlong 3-byte U+07FF", "\xe0\x9f\xbf", R"(\udce0\udc9f\udcbf)"},
        Case{"an overlong 4-byte U+FFFF", "\xf0\x8f\xbf\xbf", R"(\udcf0\udc8f\udcbf\udcbf)"},
        Case{"an encoded surrogate U+D800", "\xed\xa0\x80", R"(\udced\udca0\udc80)"},
        Case{"an encoded surrogate U+DFFF", "\xed\xbf\xbf", R"(\udced\udcbf\udcbf)"},
        Case{"U+110000, above U+10FFFF", "\xf4\x90\x80\x80", R"(\udcf4\udc90\udc80\udc80)"},
        Case{"bytes F5..FF", "\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff",
             R"(\udcf5\udcf6\udcf7\udcf8\udcf9\udcfa\udcfb\udcfc\udcfd\udcfe\udcff)"},
        Case{"F5 with continuation bytes", "\xf5\x80\x80\x80", R"(\udcf5\udc80\udc80\udc80)"},
        Case{"a character right after an invalid byte", "\xff\xc3\xa9", "\\udcff\xc3\xa9"},
        Case{"a character right after a sequence cut short", "\xe2\x82\xc3\xa9", "\\udce2\\udc82\xc3\xa9"},
        Case{"a C1 control right after an invalid byte", "\x80\xc2\x80", R"(\udc80\u0080)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Problem problem;
        problem.line = 3;
        problem.has_text = true;
        problem.text = c.text;
        problem.message = c.text;
        EXPECT_EQ(problem_json(problem), std::string("{\"problem\":{\"line\":3,\"text\":\"") + std::string(c.json) +
                                             "\",\"message\":\"" + std::string(c.json) + "\"}}\n");
    }
}

} // namespace
