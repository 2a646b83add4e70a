// SPDX-License-Identifier: MIT
// What a line written a little off a form differs in: the first difference,
// in the words a rejection shows, and nothing for a line no such difference
// explains.
#include "form_difference.h"

#include "trace_forms.h"
#include "transcript_line.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(FormDifference, NamesTheFirstDifferenceOfALineWrittenOffItsForm)
{
    struct Case {
        std::string line;
        std::string difference;
    };
    const std::string prefix = "the address has a 0x prefix; the form writes it as %x does, without one";
    const std::string capitals = "the address has capital letters; the form writes it in lowercase, as %x does";
    const std::string zeros = "the address has leading zeros; the form writes none";
    const std::string number_zeros = "the number has leading zeros; the form writes none";
    const std::vector<Case> cases = {
        // An address as %p, %X or %016lx writes it.
        {"arr2 new   0x55d0c1a2beb8", prefix},
        {"arr2 new   0X55d0c1a2beb8", prefix},
        {"main    55d0c1a2beb8  0x55d0c1a2bf00  1", prefix},
        {"grid_lab: give back 0x55d0c1a2bf00", prefix},
        {"arr2 new   55D0C1A2BEB8", capitals},
        {"operator=   this  :  55d0c1a2bEb8", capitals},
        {"arr2 new   000055d0c1a2beb8", zeros},
        {"[deep_copy] arr1 new    00", zeros},
        // A number as %02d writes it.
        {"[1] arr1 new   55d0c1a2cf94    01   len:2", number_zeros},
        {"[deep_copy]   55d0c1a2bf04    1   len:02", number_zeros},
        {"007", number_zeros},
        {"grid_lab: request 01: 40 bytes at 55d0c1a2beb0", number_zeros},
        // Other blanks between the fixed words and the fields.
        {"arr2 new 55d0c1a2beb8", "1 blank after \"new\" where the form has 3"},
        {"arr2 new    55d0c1a2beb8", "4 blanks after \"new\" where the form has 3"},
        {"arr2  new   55d0c1a2beb8", "2 blanks after \"arr2\" where the form has 1"},
        {"arr2new   55d0c1a2beb8", "no blank after \"arr2\" where the form has 1"},
        {"main    55d0c1a2beb8 55d0c1a2bf00  1", "1 blank after \"55d0c1a2beb8\" where the form has 2"},
        {"[1] arr1 new   55d0c1a2cf94    1   len: 2", "1 blank after \"len:\" where the form has none"},
        {" Array1", "1 blank at the start of the line where the form has none"},
        {"   what():  std::bad_alloc", "3 blanks at the start of the line where the form has 2"},
        // Tabs for blanks.
        {"arr2 new\t55d0c1a2beb8", "a tab after \"new\" where the form has 3 blanks"},
        {"arr2\tnew   55d0c1a2beb8", "a tab after \"arr2\" where the form has 1 blank"},
        {"main\t\t55d0c1a2beb8  55d0c1a2bf00  1", "2 tabs after \"main\" where the form has 4 blanks"},
        {"arr2 new \t55d0c1a2beb8", "a tab and 1 blank after \"new\" where the form has 3 blanks"},
        // Blanks at the end of the line.
        {"Array1 ", "a blank at the end of the line, after \"Array1\"; the form ends there"},
        {"[1] arr1 new   55d0c1a2cf94    0   len:2 ",
         "a blank at the end of the line, after \"len:2\"; the form ends there"},
        {"Array2  ", "2 blanks at the end of the line, after \"Array2\"; the form ends there"},
        {"Array2\t", "a tab at the end of the line, after \"Array2\"; the form ends there"},
        {"grid_demo: the grid could not be built: std::bad_alloc ",
         "a blank at the end of the line, after \"std::bad_alloc\"; the form ends there"},
        // The word in front, as a message shows it: short, and printable.
        {"terminate called after throwing an instance of '" + std::string(50, 'x') + "' ",
         "a blank at the end of the line, after \"..." + std::string(39, 'x') + "'\"; the form ends there"},
        {"double free or corruption (a\x01"
         "b) ",
         "a blank at the end of the line, after \"(a\\x01b)\"; the form ends there"},
        // Capitals in the fixed words, or their lack.
        {"ARR2 new   55d0c1a2beb8", R"("ARR2" where the form writes "arr2")"},
        {"[DEEP_COPY] arr1 new    55d0c1a2bf00", R"("[DEEP_COPY]" where the form writes "[deep_copy]")"},
        {"[1] arr1 new   55d0c1a2cf94    0   LEN:2", R"("LEN:" where the form writes "len:")"},
        {"array1", R"("array1" where the form writes "Array1")"},
        {"Out of Index range", R"("Index" where the form writes "index")"},
        // Several differences: the first in the line.
        {"ARR2 new   0x55d0c1a2beb8 ", R"("ARR2" where the form writes "arr2")"},
        {"arr2 new  0X55D0C1A2BEB8", "2 blanks after \"new\" where the form has 3"},
        {"arr2 new   0x55D0C1A2BEB8 ", prefix},
        {"arr2 new   00055D0C1A2BEB8", zeros},
        {"main    55D0c1a2beb8  0x55d0c1a2bf00  1", capitals},
        {"[1] arr1 new   55d0c1a2cf94    00   len:2 ", number_zeros},
        // None of these differences explains the line.
        {"arr2 neu   55d0c1a2beb8", ""},
        {"arr2 new   0x", ""},
        {"arr2 new   55d0c1a2beb8 and more", ""},
        {"arr2 new   0x11112222333344445", ""}, // wider than 64 bits
        {"arr2 new   -55d0c1a2beb8", ""},
        {"grid_lab: request 1: -40 bytes at 55d0c1a2beb0", ""},
        {"grid_demo: the grid could not be built: std::length_error ", ""},
        {"hello", ""},
        {"", ""},
        // Of its form exactly: there is nothing to tell.
        {"arr2 new   55d0c1a2beb8", ""},
        {"arr2 new   0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(form_difference(c.line), c.difference);
    }
}

// A line of each form, with one difference, is explained by that form and no
// other; the line itself by none. So a reader's expected form is the only
// one a line can be written off from.
TEST(FormDifference, ALineWrittenOffIsOfItsOwnFormAlone)
{
    const std::map<std::string_view, std::string_view> samples = {
        {"address", "55d0c1a2bfa0"},   {"cell", "55d0c1a2bfa4"}, {"number", "7"}, {"length", "3"}, {"bytes", "24"},
        {"failure", "std::bad_alloc"}, {"text", "out"},
    };
    for (const trace_forms::Form& form : trace_forms::forms) {
        SCOPED_TRACE(form.name);
        std::string line(trace_forms::fixed(form.format, 0));
        std::size_t n = 0;
        for (std::string_view rest = form.fields; !rest.empty(); ++n) {
            const std::size_t blank = rest.find(' ');
            line += samples.at(rest.substr(0, blank));
            line += trace_forms::fixed(form.format, n + 1);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        ASSERT_EQ(parse_line(line).kind, form.kind) << line;
        EXPECT_EQ(form_difference(line), "") << line;

        // The first letter of its fixed words in the other case, else a
        // blank at the end.
        std::string off = line + " ";
        const std::size_t letter = line.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        if (letter != std::string::npos && letter < trace_forms::fixed(form.format, 0).size()) {
            off = line;
            const char c = off[letter];
            off[letter] = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c - 'A' + 'a');
        }
        ASSERT_EQ(parse_line(off).kind, LineKind::unknown) << off;
        EXPECT_NE(difference_from(off, form), "") << off;
        for (const trace_forms::Form& other : trace_forms::forms) {
            if (other.kind != form.kind) {
                EXPECT_EQ(difference_from(off, other), "") << off << " as " << other.name;
            }
        }
    }
}

} // namespace
