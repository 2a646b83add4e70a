// SPDX-License-Identifier: MIT
// The JSON view's records: what it escapes, and how it keeps its output valid
// UTF-8 whatever bytes a line holds.
#include "harness/reader_harness.h"
#include "json_view.h"
#include "output_buffer.h"
#include "page_records.h"
#include "record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// The JSON view's record of a problem.
std::string problem_json(const Problem& problem)
{
    // Each call makes a new view, so the problem is the first record of its output and carries the
    // format, which here comes last. The lambda may capture by reference, as written_through runs
    // it before returning.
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
    // The length is spelled out: 9 characters of the tag, then the quote, the backslash, the tab
    // and the byte ff make 13, without the terminating NUL.
    problem.text = std::string_view("</script>\"\\\t\xff", 13);
    problem.message = "line 3: & so on";
    // The slash stays as it is; escaping < and > is enough to keep a closing tag out of the
    // output. The byte ff is not valid UTF-8 and becomes U+DC00 + 0xff, which is U+DCFF.
    EXPECT_EQ(problem_json(problem), "{\"problem\":{\"line\":3,\"text\":\"\\u003c/script\\u003e\\\"\\\\\\u0009"
                                     "\\udcff\",\"message\":\"line 3: \\u0026 so on\"},\"format\":2}\n");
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
    // Some literals are split because a \x escape takes in every hex digit after it: without the
    // split, the e of efghij would join \xa9. The case with a NUL needs the sv suffix, since a
    // view made from a plain pointer would end at that NUL. Raw literals hold the expected escapes
    // as written; where raw bytes and escapes mix, an ordinary literal doubles the backslash
    // instead.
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
        // The same bytes go in as text and as message, so both fields are held to the same
        // escaping.
        problem.message = c.text;
        EXPECT_EQ(problem_json(problem), std::string("{\"problem\":{\"line\":3,\"text\":\"") + std::string(c.json) +
                                             "\",\"message\":\"" + std::string(c.json) + "\"},\"format\":2}\n");
    }
}

// A row's copy that failed, as the undo's first line tells it: the row holds
// no block, since the failed request's line, and the temporary's length.
LineRecord failed_copy_line()
{
    LineRecord record;
    record.number = 11;
    record.text = "Array1";
    record.explanation = "the temporary released";
    record.facts.kind = Fact::temporary_released;
    record.facts.row = 0;
    record.facts.role = Role::temporary;
    record.facts.undo = Role::temporary;
    // The members are the row, whether it holds a block, the block's name, the length and a line.
    // With false the block is written as null, whatever the name; a line of 0, as in the next
    // hold, leaves the line key out.
    record.holds.push_back(RowHold{0, false, BlockName{}, 2, 10});
    record.holds.push_back(RowHold{1, true, BlockName{'E', 1}, 2, 0});
    return record;
}

// The format is named once, on the output's first record, whatever it is;
// what the rows hold and a failure's name come last, in both forms.
TEST(JsonView, NamesTheFormatOnTheFirstRecordAndWritesTheRowsHoldsLast)
{
    const LineRecord record = failed_copy_line();
    LineRecord error;
    error.number = 12;
    error.text = "grid_demo: the grid could not be built: std::bad_alloc";
    error.explanation = "the program reports the failure";
    error.facts.kind = Fact::program_error;
    // The real name has nothing to escape; the added <&> shows that the failure goes through the
    // same escaping as the text.
    error.facts.failure = "std::bad_alloc<&>";
    // Shared by the JSON and the page records below, so the two forms cannot drift apart in how
    // they write the holds.
    const std::string holds =
        R"("holds":[{"row":0,"block":null,"length":2,"line":10},{"row":1,"block":"E1","length":2}])";
    // One view writes both lines, so only the first may carry the format.
    const std::string json = written_through([&](OutputBuffer& out) {
        JsonView view(out);
        view.line(record);
        view.line(error);
    });
    // The format comes right after the line number here. Empty block lists are still written, as
    // [], and an element that was not set as null.
    const std::string first = R"({"line":11,"format":2,"text":"Array1","explanation":"the temporary released",)"
                              R"("taken":[],"given_back":[],"kind":"temporary_released","row":0,"element":null,)"
                              R"("role":"temporary","undo":"temporary",)" +
                              holds + "}\n";
    // With no role, undo or holds set, those keys are left out altogether, while row and element
    // stay as null. The failure then closes the record.
    const std::string second = R"({"line":12,"text":"grid_demo: the grid could not be built: std::bad_alloc",)"
                               R"("explanation":"the program reports the failure","taken":[],"given_back":[],)"
                               R"("kind":"program_error","row":null,"element":null,)"
                               R"("failure":"std::bad_alloc\u003c\u0026\u003e"})"
                               "\n";
    EXPECT_EQ(json, first + second);
    // Here the caller says by the last argument whether a record names the format. The same record
    // is written both ways, so the two results may differ in that key alone.
    const std::string page = written_through([&](OutputBuffer& out) {
        write_page_record(out, record, true);
        write_page_record(out, record, false);
    });
    // The page form puts the number, text, explanation, kind, row and element at fixed places in
    // an array, then the optional facts in an object. Unlike the JSON form, it leaves out the
    // empty block lists.
    const std::string compact = R"([11,"Array1","the temporary released","temporary_released",0,null,{)";
    EXPECT_EQ(page, compact + R"("format":2,"role":"temporary","undo":"temporary",)" + holds + "}]\n" + compact +
                        R"("role":"temporary","undo":"temporary",)" + holds + "}]\n");
}

// A summary that follows the lines names no format; a storage failure's
// names the failing row and what of it failed.
TEST(JsonView, TheSummaryOfAStorageFailureNamesTheFailingRowAndItsCause)
{
    // The end member holds the summary's last keys with both closing braces. A row of -1 means
    // that no row failed, and failed_row is left out; row 0 is a real row and must be written, so
    // the two may not be confused.
    struct Case {
        EndingDetail detail;
        std::int64_t row;
        const char* end;
    };
    const std::array cases = {
        Case{EndingDetail::nothing_written, -1, R"(,"failure":"nothing_written"}})"},
        Case{EndingDetail::empty_rows, 1, R"(,"failed_row":1,"failure":"empty_row"}})"},
        Case{EndingDetail::temporary_failed, 0, R"(,"failed_row":0,"failure":"temporary"}})"},
        Case{EndingDetail::copy_failed, 3, R"(,"failed_row":3,"failure":"copy"}})"},
    };
    for (const Case& c : cases) {
        Summary summary;
        summary.ending = Ending::storage_failure;
        summary.detail = c.detail;
        summary.failed_row = c.row;
        const std::string json = written_through([&](OutputBuffer& out) {
            JsonView view(out);
            // Comes before the summary, which then stands for one written after lines that have
            // already named the format.
            view.follows_records();
            view.summary(summary);
        });
        const std::string end = std::string(c.end) + "\n";
        // Fatal on failure: with a shorter output the subtraction below would wrap round to a huge
        // position, and substr would throw instead of showing the mismatch.
        ASSERT_GE(json.size(), end.size());
        // Only the tail is compared, so keys written ahead of the failure do not matter here; the
        // whole record is printed if it differs.
        EXPECT_EQ(json.substr(json.size() - end.size()), end) << json;
    }
}

} // namespace
