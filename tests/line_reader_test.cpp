// SPDX-License-Identifier: MIT
// The line reader, on its own: where lines end, whatever the buffer's edges,
// and which are too long.
#include "harness/reader_harness.h"
#include "line_reader.h"
#include "line_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Feeds made-up texts to LineReader and LineSource through a TextStream and compares what comes
// back with what each input should give. Two tests run tables of cases, some behind a filler that
// puts the telling characters at the buffer's edge: one compares results and text, the other how
// each line ended. The last test walks LineSource through numbered lines, looking ahead by varied
// distances before it checks the current line, so that a look-ahead that disturbed that line would
// show.
struct ReadLine {
    LineReader::Result result;
    std::string text;
};

// Reads until the end, which is not recorded, or until the first result that is not a line, which
// is recorded as the last entry. A too-long line therefore closes the list.
std::vector<ReadLine> read_all(const std::string& input)
{
    const TextStream stream(input);
    LineReader reader(stream.get());
    std::vector<ReadLine> lines;
    for (;;) {
        std::string_view line;
        const LineReader::Result result = reader.next(line);
        if (result == LineReader::Result::end) {
            return lines;
        }
        // The text is copied into a string, so the entry does not depend on what the view points
        // to once next() is called again.
        lines.push_back({result, std::string(line)});
        if (result != LineReader::Result::line) {
            return lines;
        }
    }
}

TEST(LineReader, SplitsLinesWhereverTheyFallInItsBuffer)
{
    using R = LineReader::Result;
    const std::string limit(LineReader::max_line, 'x');
    // The reader's buffer holds 65536 characters: 6553 lines of ten fill it
    // but for six, so that the next line falls across its end, or ends with
    // it.
    std::string filler;
    std::vector<ReadLine> filler_lines;
    for (int k = 0; k < 6553; ++k) {
        filler += "abcdefghi\n";
        filler_lines.push_back({R::line, "abcdefghi"});
    }
    // Works on a copy of the filler's lines, so each case can add its own tail to the same start.
    const auto after_filler = [&filler_lines](std::vector<ReadLine> tail) {
        std::vector<ReadLine> lines = filler_lines;
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    struct Case {
        const char* what;
        std::string input;
        std::vector<ReadLine> lines;
    };
    // The filler takes offsets 0 to 65529. After it, "abcde\r\n" puts the CR at 65535, the
    // buffer's last place, and the LF just beyond; "abcde\n" puts the LF itself at 65535. The
    // cases built on limit show that a line end does not count towards max_line, while one more x
    // does.
    const std::vector<Case> cases = {
        {"plain lines", "one\ntwo\n", {{R::line, "one"}, {R::line, "two"}}},
        {"the last line without a line end", "one\ntwo", {{R::line, "one"}, {R::line, "two"}}},
        {"Windows line ends", "one\r\ntwo\r\n", {{R::line, "one"}, {R::line, "two"}}},
        {"a carriage return inside a line stays", "o\rne\n", {{R::line, "o\rne"}}},
        {"an empty line", "\n\n", {{R::line, ""}, {R::line, ""}}},
        {"NUL bytes are text", std::string("a\0b\n", 4), {{R::line, std::string("a\0b", 3)}}},
        {"a line across the buffer's end", filler + "crossing the end\nz\n",
         after_filler({{R::line, "crossing the end"}, {R::line, "z"}})},
        {"a Windows line end across the buffer's end", filler + "abcde\r\nz\n",
         after_filler({{R::line, "abcde"}, {R::line, "z"}})},
        {"a line end right at the buffer's end", filler + "abcde\nz",
         after_filler({{R::line, "abcde"}, {R::line, "z"}})},
        {"a line of the longest length", limit + "\n", {{R::line, limit}}},
        {"the longest line with a Windows line end", limit + "\r\n", {{R::line, limit}}},
        {"the longest line without a line end", limit, {{R::line, limit}}},
        {"the longest line across the buffer's end", filler + limit + "\n", after_filler({{R::line, limit}})},
        {"one character too long", limit + "x\n", {{R::too_long, ""}}},
        {"too long without a line end", limit + "x", {{R::too_long, ""}}},
        {"too long across the buffer's end", filler + limit + "x\n", after_filler({{R::too_long, ""}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ReadLine> lines = read_all(c.input);
        // The sizes must agree before the loop indexes both lists by k. A mismatch leaves the
        // whole test, so the cases after it do not run.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].result, c.lines[k].result) << "line " << k + 1;
            // Text is compared for whole lines only; the empty string beside too_long in the table
            // is just a filler for the field.
            if (lines[k].result == R::line) {
                EXPECT_EQ(lines[k].text, c.lines[k].text) << "line " << k + 1;
            }
        }
    }
}

TEST(LineReader, TellsHowEachLineEnded)
{
    using E = LineReader::LineEnd;
    const std::string limit(LineReader::max_line, 'x');
    std::string filler; // as above: the next line falls across the buffer's end
    for (int k = 0; k < 6553; ++k) {
        filler += "abcdefghi\n";
    }
    // Here lines and ends run in parallel, one end for each line. In a case with the filler they
    // list only what follows it.
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> lines;
        std::vector<E> ends;
    };
    // With the filler in front, "abcde\r\n" has its CR and LF on either side of the buffer's end,
    // and "abcdef\n" fills the six free places with letters, so that its LF comes first in what is
    // read next.
    const std::vector<Case> cases = {
        {"plain line ends", "one\ntwo\n", {"one", "two"}, {E::lf, E::lf}},
        {"Windows line ends", "one\r\ntwo\r\n", {"one", "two"}, {E::crlf, E::crlf}},
        {"both, each as it is", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}, {E::crlf, E::lf, E::crlf}},
        {"the last line without a line end", "one\ntwo", {"one", "two"}, {E::lf, E::none}},
        {"a CR that ends the input is taken off, as a line end it is not",
         "one\r\ntwo\r",
         {"one", "two"},
         {E::crlf, E::none}},
        {"a CR inside a line is no line end", "o\rne\n", {"o\rne"}, {E::lf}},
        {"a CR before a Windows line end stays", "one\r\r\n", {"one\r"}, {E::crlf}},
        {"empty lines", "\r\n\n", {"", ""}, {E::crlf, E::lf}},
        {"a Windows line end across the buffer's end", filler + "abcde\r\nz\n", {"abcde", "z"}, {E::crlf, E::lf}},
        {"a plain line end across the buffer's end", filler + "abcdef\nz\r\n", {"abcdef", "z"}, {E::lf, E::crlf}},
        {"the longest line with a Windows line end", limit + "\r\n", {limit}, {E::crlf}},
        {"the longest line across the buffer's end, with a Windows line end",
         filler + limit + "\r\n",
         {limit},
         {E::crlf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextStream stream(c.input);
        LineReader reader(stream.get());
        std::vector<std::string> lines;
        std::vector<E> ends;
        std::string_view line;
        while (reader.next(line) == LineReader::Result::line) {
            lines.emplace_back(line);
            // line_end() is asked before the next call to next(), as it tells of the line just
            // read.
            ends.push_back(reader.line_end());
        }
        // The filler's lines, all plain, are not the case's.
        const std::size_t skipped = lines.size() - std::min(lines.size(), c.lines.size());
        // With the filler and two lines of its own a case reads 6555 lines, so 6553 are skipped;
        // without the filler none are. Should fewer lines come back than expected, std::min keeps
        // the unsigned subtraction at 0 instead of wrapping, and the comparison of the lines below
        // fails.
        EXPECT_TRUE(std::all_of(ends.begin(), ends.begin() + static_cast<long>(skipped), [](E end) {
            return end == E::lf;
        }));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(skipped), lines.end()), c.lines);
        EXPECT_EQ(std::vector<E>(ends.begin() + static_cast<long>(skipped), ends.end()), c.ends);
    }
}

} // namespace

namespace {

// Lines read ahead, a few or many: each line's text and fields stay its own
// while the lines after it are read, wherever the reader's buffer moves them.
TEST(LineSource, ReadingLinesAheadKeepsEachLineItsOwn)
{
    // Each line is 28 characters with its line end, so the input is 560000 characters, more than
    // eight times the reader's buffer of 65536, and many lines are read ahead across a refill.
    const int count = 20000;
    std::string input;
    for (int k = 0; k < count; ++k) {
        input += "grid_lab: give back " + std::to_string(1000000 + k) + "\n";
    }
    const TextStream stream(input);
    LineSource lines(stream.get());
    // The line's decimal digits are read again as hexadecimal, as the parsed address is expected
    // to be: k = 10 writes 1000010, which stands for 0x1000010.
    const auto address = [](int k) {
        return static_cast<std::uint64_t>(std::stoull(std::to_string(1000000 + k), nullptr, 16));
    };
    for (int k = 0; k < count; ++k) {
        ASSERT_EQ(lines.state(), LineSource::State::line) << k;
        // Now and then a long way ahead; runs of lines read three or two
        // ahead, one after another, and the others one ahead or none.
        if (k % 97 == 0) {
            // The distance grows by one up to 10, then faster: 12, 14, 16, 18, 20, 23 and so on up
            // to 300. The second condition keeps it inside the input near the end.
            for (int far = 1; far <= 300 && k + far < count; far += 1 + far / 10) {
                ASSERT_EQ(lines.ahead_state(static_cast<std::size_t>(far)), LineSource::State::line);
                EXPECT_EQ(lines.ahead(static_cast<std::size_t>(far)).address, address(k + far)) << k << "+" << far;
            }
        }
        // The furthest looks come first, so the nearer ones below often ask for lines that have
        // already been read. The moduli differ to mix the distances: k = 0 looks far, three and
        // two ahead, while k = 3 looks at none.
        if (k % 5 < 2 && k + 3 < count) {
            ASSERT_EQ(lines.third_state(), LineSource::State::line);
            EXPECT_EQ(lines.third().address, address(k + 3));
        }
        if (k % 4 != 3 && k + 2 < count) {
            ASSERT_EQ(lines.after_next_state(), LineSource::State::line);
            EXPECT_EQ(lines.after_next().address, address(k + 2));
        }
        if (k % 3 != 0 && k + 1 < count) {
            EXPECT_EQ(lines.next().address, address(k + 1));
        }
        // The current line is checked after the looks ahead, not before, since they are what could
        // overwrite its fields or move its text.
        EXPECT_EQ(lines.current().kind, LineKind::give_back) << k;
        EXPECT_EQ(lines.current().address, address(k)) << k;
        EXPECT_EQ(lines.text(), "grid_lab: give back " + std::to_string(1000000 + k)) << k;
        // Line numbers count from 1, while k counts from 0.
        EXPECT_EQ(lines.number(), k + 1);
        lines.advance();
    }
    // Past the last line, looking further ahead must also report the end.
    EXPECT_EQ(lines.state(), LineSource::State::end);
    EXPECT_EQ(lines.after_next_state(), LineSource::State::end);
    EXPECT_EQ(lines.third_state(), LineSource::State::end);
}

} // namespace
