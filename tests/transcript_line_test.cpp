// SPDX-License-Identifier: MIT
// The recognition of one line of a transcript: each form the programs write,
// and each of its neighbours that they never write.
#include "transcript_line.h"

#include "trace_forms.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Feeds whole lines to parse_line and compares the kind and fields of the TranscriptLine it
// returns. One test lists literal lines next to near misses, one builds a line from each entry of
// the forms table, one probes the widths of the lab's numbers, and one takes the last words of a
// crashed run. The tests share no state and may run in any order. Where the source of a line
// matters, they also hold the predicates is_program_line, is_allocator_line and is_last_words
// against the kind.
TEST(TranscriptLine, RecognisesEachFormExactlyAndNothingElse)
{
    // The order of the fields matters, since the rows below fill them by position. A row may stop
    // early and the rest stay 0, but a field in the middle has to be written out: the value line
    // "1" gives address 0 first, then number 1. A 0 left by default is still an expectation, so
    // "Array1" must parse with all three numbers 0.
    struct Case {
        std::string line;
        LineKind kind;
        std::uint64_t address = 0;
        std::int64_t number = 0;
        std::int64_t length = 0;
    };
    // Accepted and refused rows stand close to each other on purpose: sixteen f digits are the
    // widest address taken, and a seventeenth digit makes the line unknown. The length 2147483648
    // is 2^31, one more than a signed 32-bit number holds. The row with "Array1\0" passes its
    // length of 7 by hand, because a string made from the bare literal would stop at the zero byte
    // and become the valid line "Array1".
    const std::vector<Case> cases = {
        {"arr2 new   55d0c4a1beb8", LineKind::block_of_rows, 0x55d0c4a1beb8},
        {"[1] arr1 new   55d0c4a1cf94    1   len:2", LineKind::temporary_element, 0x55d0c4a1cf94, 1, 2},
        {"operator=   this  :  55d0c4a1beb8", LineKind::assignment, 0x55d0c4a1beb8},
        {"[deep_copy] arr1 new    55d0c4a1bf00", LineKind::copy_block, 0x55d0c4a1bf00},
        {"[deep_copy]   55d0c4a1bf04    1   len:2", LineKind::copy_element, 0x55d0c4a1bf04, 1, 2},
        {"Array1", LineKind::row_released},
        {"&arr2[i] Array1D()   55d0c4a1beb8", LineKind::row_finished, 0x55d0c4a1beb8},
        {"main    55d0c4a1beb8  55d0c4a1bf00  1", LineKind::cell, 0x55d0c4a1beb8, 1},
        {"1", LineKind::value, 0, 1},
        {"-2147483648", LineKind::value, 0, -2147483648LL},
        {"Array2", LineKind::grid_released},
        {"Out of index range", LineKind::out_of_range},
        {"grid_demo: the grid could not be built: std::bad_alloc", LineKind::build_failed},
        {"grid_demo: the grid could not be built: std::bad_array_new_length", LineKind::build_failed},
        {"arr2 new   0", LineKind::block_of_rows, 0},
        {"arr2 new   ffffffffffffffff", LineKind::block_of_rows, 0xffffffffffffffff},
        // Not the program's: each differs from a form in one way.
        {"arr2 new   055d0c4a1beb8", LineKind::unknown},     // a leading zero
        {"arr2 new   55D0C4A1BEB8", LineKind::unknown},      // upper case
        {"arr2 new   0x55d0c4a1beb8", LineKind::unknown},    // a prefix
        {"arr2 new   1ffffffffffffffff", LineKind::unknown}, // wider than 64 bits
        {"arr2 new    55d0c4a1beb8", LineKind::unknown},     // a blank more
        {"arr2 new  55d0c4a1beb8", LineKind::unknown},       // a blank less
        {"arr2 new   55d0c4a1beb8 ", LineKind::unknown},     // trailing text
        {"arr2 new   ", LineKind::unknown},                  // no address
        {"[1] arr1 new   55d0c4a1cf94    01   len:2", LineKind::unknown},
        {"[1] arr1 new   55d0c4a1cf94    1   len:2147483648", LineKind::unknown}, // past 32 bits
        {"[1] arr1 new   55d0c4a1cf94    -0   len:2", LineKind::unknown},
        {"[deep_copy]   55d0c4a1bf04    1   len:2x", LineKind::unknown},
        {"main    55d0c4a1beb8  55d0c4a1bf00  ", LineKind::unknown},
        {"Array1 ", LineKind::unknown},
        {"Array3", LineKind::unknown},
        {"Out of index  range", LineKind::unknown},
        {"1.0", LineKind::unknown},
        {"+1", LineKind::unknown},
        {"", LineKind::unknown},
        {"grid_demo: the grid could not be built: std::length_error", LineKind::unknown},
        {std::string("Array1\0", 7), LineKind::unknown},
        // The lab's lines, and each with something after it.
        {"grid_lab: request 5: 8 bytes at 55d0c4a1bf00", LineKind::request, 0x55d0c4a1bf00, 5},
        {"grid_lab: request 5: 8 bytes: fails", LineKind::request_fails, 0, 5},
        {"grid_lab: give back 55d0c4a1bf00", LineKind::give_back, 0x55d0c4a1bf00},
        {"grid_lab: no request failed: the run made 13 requests", LineKind::no_request_failed, 0, 13},
        {"grid_lab: request 5: 8 bytes at 55d0c4a1bf00 ", LineKind::unknown},
        {"grid_lab: request 5: 8 bytes: fails ", LineKind::unknown},
        {"grid_lab: request 5: 8 bytes: fails!", LineKind::unknown},
        {"grid_lab: request 5: 8 bytes: failsafe", LineKind::unknown},
        {"grid_lab: give back 55d0c4a1bf00 ", LineKind::unknown},
        {"grid_lab: no request failed: the run made 13 requests.", LineKind::unknown},
    };
    for (const Case& c : cases) {
        // The EXPECT checks do not end the loop, so one run can report several rows; the trace
        // names the line each failure belongs to.
        SCOPED_TRACE(c.line);
        const TranscriptLine parsed = parse_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        // For an unknown line this test checks the kind alone and leaves its fields open. The test
        // of the lab's numbers is the one that also wants zeros there.
        if (c.kind != LineKind::unknown) {
            EXPECT_EQ(parsed.address, c.address);
            EXPECT_EQ(parsed.number, c.number);
            EXPECT_EQ(parsed.length, c.length);
        }
    }
    // Case has no member for the second address of a "main" line, so it is checked here. The two
    // addresses differ by 0x4c, so a parser that stored the first one in cell as well would fail.
    EXPECT_EQ(parse_line("main    55d0c4a1beb8  55d0c4a1bf04  1").cell, 0x55d0c4a1bf04U);
}

// A line written from each form of the table, with a field of its kind for
// each conversion, is of that kind and keeps each field where the table says.
TEST(TranscriptLine, ReadsEachFormOfTheTableIntoItsFields)
{
    // A field of each kind, by its name in the table.
    const std::map<std::string_view, std::string_view> samples = {
        {"address", "55d0c4a1bfa0"},   {"cell", "55d0c4a1bfa4"}, {"number", "7"}, {"length", "3"}, {"bytes", "24"},
        {"failure", "std::bad_alloc"}, {"text", "out"},
    };
    // The loop takes its forms from the table itself, so a form added there is tested without a
    // change here, as long as its field names have samples above.
    for (const trace_forms::Form& form : trace_forms::forms) {
        SCOPED_TRACE(form.name);
        std::vector<std::string_view> names;
        // Splits the field names at single blanks. At the last name find returns npos: substr then
        // takes the whole remainder, and rest must be set to empty by hand, because npos + 1 wraps
        // to 0 and the same name would be read again without end.
        for (std::string_view rest = form.fields; !rest.empty();) {
            const std::size_t blank = rest.find(' ');
            names.push_back(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        // Piece 0 is the fixed text in front of the first conversion, and piece n + 1 is what
        // follows field n, so a form with two fields is put together as piece 0, field, piece 1,
        // field, piece 2. A form without fields is piece 0 alone.
        std::string line(trace_forms::fixed(form.format, 0));
        for (std::size_t n = 0; n < names.size(); ++n) {
            const auto sample = samples.find(names[n]);
            // A name without a sample has to end the test here, because sample would be the end
            // iterator and the next line reads through it.
            ASSERT_NE(sample, samples.end()) << names[n];
            line += sample->second;
            line += trace_forms::fixed(form.format, n + 1);
        }
        const TranscriptLine parsed = parse_line(line);
        EXPECT_EQ(parsed.kind, form.kind) << line;
        // Only the fields that the form names are compared; what the parser leaves in the others
        // is not checked here.
        for (const std::string_view name : names) {
            if (name == "address") {
                // The samples for address and cell end in fa0 and fa4, so two fields stored the
                // wrong way round show up.
                EXPECT_EQ(parsed.address, 0x55d0c4a1bfa0U);
            } else if (name == "cell") {
                EXPECT_EQ(parsed.cell, 0x55d0c4a1bfa4U);
            } else if (name == "number") {
                EXPECT_EQ(parsed.number, 7);
            } else if (name == "length") {
                EXPECT_EQ(parsed.length, 3);
            } else if (name == "bytes") {
                EXPECT_EQ(parsed.bytes, 24U);
            } else {
                // "failure" and "text" are both kept in the failure field, and their samples tell
                // them apart. A new field name needs a branch of its own above, or it ends up here
                // and is compared with "out".
                EXPECT_EQ(parsed.failure, name == "failure" ? "std::bad_alloc" : "out");
            }
        }
        // Each form is of exactly one source.
        EXPECT_EQ(is_program_line(form.kind), form.source == trace_forms::Source::program);
        // With the check before it and the one after it, this pins all three predicates to the
        // form's source: the one that belongs to the source must be true and the other two false.
        EXPECT_EQ(is_allocator_line(form.kind), form.source == trace_forms::Source::lab);
        EXPECT_EQ(is_last_words(form.kind), form.source == trace_forms::Source::last_words);
    }
    // The kind of an unrecognised line belongs to no source, so each predicate must deny it.
    EXPECT_FALSE(is_program_line(LineKind::unknown));
    EXPECT_FALSE(is_allocator_line(LineKind::unknown));
    EXPECT_FALSE(is_last_words(LineKind::unknown));
}

// A request's number, as the lab writes it, is unsigned and fits 32 bits;
// a size in bytes may take all 64.
TEST(TranscriptLine, ReadsTheLabsNumbersToTheirWidths)
{
    // bytes is unsigned because the largest size below, 2^64 - 1, does not fit the signed type
    // that number uses.
    struct Case {
        std::string line;
        LineKind kind;
        std::int64_t number = 0;
        std::uint64_t bytes = 0;
    };
    // Each limit is tried from both sides: request 2147483647 is read and 2147483648 is not, and
    // 18446744073709551615 bytes are read while one more is not. Zero is valid as a request
    // number, a size and an address. In the give-back row, number is 3, the request the address
    // falls into, and bytes is the distance into it; the 10 is the address.
    const std::vector<Case> cases = {
        {"grid_lab: request 2147483647: 8 bytes: fails", LineKind::request_fails, 2147483647, 8},
        {"grid_lab: request 1: 18446744073709551615 bytes: fails", LineKind::request_fails, 1, 18446744073709551615U},
        {"grid_lab: give back 10: not the start of any request (18446744073709551615 bytes into request 3)",
         LineKind::not_a_start, 3, 18446744073709551615U},
        {"grid_lab: still held at the end: request 0, 0 bytes at 0", LineKind::still_held, 0, 0},
        {"grid_lab: no request failed: the run made 0 requests", LineKind::no_request_failed, 0},
        {"grid_lab: request 2147483648: 8 bytes: fails", LineKind::unknown},
        {"grid_lab: request -1: 8 bytes: fails", LineKind::unknown},
        {"grid_lab: request 01: 8 bytes: fails", LineKind::unknown},
        {"grid_lab: request 1: 18446744073709551616 bytes: fails", LineKind::unknown},
        {"grid_lab: request 1: 08 bytes: fails", LineKind::unknown},
        {"grid_lab: still held at the end: request -1, 0 bytes at 0", LineKind::unknown},
        {"grid_lab: give back 10: not the start of any request (8 bytes into request 2147483648)", LineKind::unknown},
        {"grid_lab: no request failed: the run made -1 requests", LineKind::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TranscriptLine parsed = parse_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        // Checked for unknown lines too, where both numbers must be 0. "grid_lab: request 1: 08
        // bytes: fails" goes wrong only at the size, yet the 1 already read must not show in the
        // result.
        EXPECT_EQ(parsed.number, c.number);
        EXPECT_EQ(parsed.bytes, c.bytes);
    }
}

// The last words a crashed run leaves on standard error are kinds of their
// own, neither the program's nor the lab's; only exactly those words.
TEST(TranscriptLine, RecognisesTheLastWordsOfACrashedRun)
{
    // The rows spell out all three fields. failure is a view of a string literal, which lives as
    // long as the program, so copying a Case is harmless to it.
    struct Case {
        std::string line;
        LineKind kind;
        std::string_view failure;
    };
    // Two forms keep a text of varying content. Between the parentheses of "double free or
    // corruption" a closing parenthesis is refused, so "(a)b)" is unknown, whereas the text after
    // "what():" runs to the end of the line and may hold blanks and parentheses, as the
    // range-check message does.
    const std::vector<Case> cases = {
        {"free(): double free detected in tcache 2", LineKind::double_free_tcache, ""},
        {"free(): invalid pointer", LineKind::invalid_free, ""},
        {"munmap_chunk(): invalid pointer", LineKind::invalid_munmap, ""},
        {"double free or corruption (out)", LineKind::double_free_or_corruption, "out"},
        {"double free or corruption (fasttop)", LineKind::double_free_or_corruption, "fasttop"},
        {"double free or corruption (!prev)", LineKind::double_free_or_corruption, "!prev"},
        {"terminate called after throwing an instance of 'std::bad_alloc'", LineKind::terminate, "std::bad_alloc"},
        {"terminate called after throwing an instance of 'std::out_of_range'", LineKind::terminate,
         "std::out_of_range"},
        {"  what():  std::bad_alloc", LineKind::what, "std::bad_alloc"},
        {"  what():  vector::_M_range_check: __n (which is 5) >= this->size() (which is 2)", LineKind::what,
         "vector::_M_range_check: __n (which is 5) >= this->size() (which is 2)"},
        // Near misses: a blank fewer, capitals, a blank more at the end, text after the last words.
        {"free(): double free detected in tcache  2", LineKind::unknown, ""},
        {"free(): double free detected in tcache 2 ", LineKind::unknown, ""},
        {"free(): double free detected in tcache 3", LineKind::unknown, ""},
        {"Free(): invalid pointer", LineKind::unknown, ""},
        {"free(): invalid pointer ", LineKind::unknown, ""},
        {"free():invalid pointer", LineKind::unknown, ""},
        {"munmap_chunk(): Invalid pointer", LineKind::unknown, ""},
        {"munmap_chunk(): invalid pointer ", LineKind::unknown, ""},
        {"double free or corruption (out) ", LineKind::unknown, ""},
        {"double free or corruption (out)x", LineKind::unknown, ""},
        {"double free or corruption (a)b)", LineKind::unknown, ""},
        {"double free or corruption out", LineKind::unknown, ""},
        {"Double free or corruption (out)", LineKind::unknown, ""},
        {"terminate called after throwing an instance of 'std::bad_alloc' ", LineKind::unknown, ""},
        {"terminate called after throwing an instance of std::bad_alloc", LineKind::unknown, ""},
        {"Terminate called after throwing an instance of 'std::bad_alloc'", LineKind::unknown, ""},
        {" what():  std::bad_alloc", LineKind::unknown, ""},
        {"  what(): std::bad_alloc", LineKind::unknown, ""},
        {"  What():  std::bad_alloc", LineKind::unknown, ""},
        {"what():  std::bad_alloc", LineKind::unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TranscriptLine parsed = parse_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.failure, c.failure);
        // A row here is either one of the last words or unknown, so the expected answer can be
        // derived from the kind. A row of some other known kind would break this check.
        EXPECT_EQ(is_last_words(parsed.kind), c.kind != LineKind::unknown);
        EXPECT_FALSE(is_program_line(parsed.kind));
        EXPECT_FALSE(is_allocator_line(parsed.kind));
    }
}

} // namespace
