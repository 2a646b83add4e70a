// SPDX-License-Identifier: MIT
// The parts of grid_explain, driven in-process: the line reader, the
// recognition of lines, the model of the heap, and the reader of the
// transcript's grammar with the views.
#include "heap_model.h"
#include "json_view.h"
#include "line_reader.h"
#include "line_source.h"
#include "number_text.h"
#include "output_buffer.h"
#include "text_view.h"
#include "transcript_line.h"
#include "transcript_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A stream that reads the given text.
class TextStream {
public:
    // fmemopen cannot open an empty buffer for reading everywhere.
    explicit TextStream(std::string text)
        : text_(std::move(text)),
          stream_(text_.empty() ? std::fopen("/dev/null", "rb") : fmemopen(text_.data(), text_.size(), "rb"))
    {
    }
    // The stream made by fmemopen reads text_'s own buffer. The body of a destructor runs before
    // the members are destroyed, so the stream is closed while that buffer still exists.
    ~TextStream()
    {
        std::fclose(stream_);
    }
    // A copy would hold the same stream and close it a second time. A move could also leave the
    // stream reading the old place, since a short std::string keeps its characters inside the
    // object itself. So the object stays where it was made.
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    TextStream(TextStream&&) = delete;
    TextStream& operator=(TextStream&&) = delete;

    // The stream still belongs to this object: callers read from it but must not close it, and
    // must be done with it before the object goes.
    [[nodiscard]] std::FILE* get() const
    {
        return stream_;
    }

private:
    // Declared before stream_ on purpose. Members are initialised in the order of their
    // declaration, and the initialiser of stream_ uses text_.data(), so swapping the two would
    // open a stream on a string not yet constructed.
    std::string text_;
    std::FILE* stream_;
};

// One answer of the reader. The text counts where the result is Result::line; for a line that is
// too long the tests compare the result and leave the text alone.
struct ReadLine {
    LineReader::Result result;
    std::string text;
};

// Calls next() until the input ends or a result other than a line comes. The end itself is not
// recorded, so "one\ntwo" gives two entries, while a line that is too long becomes the last entry.
std::vector<ReadLine> read_all(const std::string& input)
{
    const TextStream stream(input);
    LineReader reader(stream.get());
    std::vector<ReadLine> lines;
    for (;;) {
        // The reader hands out a view, not a string of its own, so the text is copied into the
        // entry before the next call of next().
        std::string_view line;
        const LineReader::Result result = reader.next(line);
        if (result == LineReader::Result::end) {
            return lines;
        }
        lines.push_back({result, std::string(line)});
        // Nothing is asked of the reader after a line it refused. That is why the cases with a
        // line too long expect it as the last entry, even where a line end follows it.
        if (result != LineReader::Result::line) {
            return lines;
        }
    }
}

// Runs each input through read_all and compares the whole list of results. The cases put line
// ends, and lines of the greatest length, in the middle of the reader's buffer and across its end,
// where a line has to be put together from two fillings.
TEST(LineReader, SplitsLinesWhereverTheyFallInItsBuffer)
{
    using R = LineReader::Result;
    // A line of exactly this length must be accepted, with LF, CRLF or no line end after it. One
    // more 'x' makes it too long. The CR of a line end therefore does not count towards the limit.
    const std::string limit(LineReader::max_line, 'x');
    // The reader's buffer holds 65536 characters: 6553 lines of ten fill it
    // but for six, so that the next line falls across its end, or ends with
    // it.
    std::string filler;
    std::vector<ReadLine> filler_lines;
    // 6553 lines of 10 characters are 65530. With "abcde\r\n" after them, the letters take places
    // 65531 to 65535, the CR is the 65536th, and the LF is the first character of the next
    // filling. With "abcde\n" the LF is the 65536th.
    for (int k = 0; k < 6553; ++k) {
        filler += "abcdefghi\n";
        filler_lines.push_back({R::line, "abcdefghi"});
    }
    // The expected lines of a case that starts with the filler: all 6553 filler lines, then the
    // case's own. It copies filler_lines at each call, so one case's tail does not end up in
    // another's.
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
    // The case with a NUL passes its length to std::string, 4 for the input and 3 for the line.
    // Built from a plain character pointer, the string would stop at the NUL and the case would
    // test "a" alone.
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
        // Stops the test when the counts differ, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].result, c.lines[k].result) << "line " << k + 1;
            // After Result::too_long there is no line to compare, so the empty text in those cases
            // is a placeholder and is not checked.
            if (lines[k].result == R::line) {
                EXPECT_EQ(lines[k].text, c.lines[k].text) << "line " << k + 1;
            }
        }
    }
}

// Asks line_end() after each line and checks the answers beside the texts. The line ends are told
// separately because next() takes them off the text: "one\r\n" and "one\n" both give "one".
TEST(LineReader, TellsHowEachLineEnded)
{
    using E = LineReader::LineEnd;
    const std::string limit(LineReader::max_line, 'x');
    std::string filler; // as above: the next line falls across the buffer's end
    for (int k = 0; k < 6553; ++k) {
        filler += "abcdefghi\n";
    }
    // The lines and their ends are parallel lists, one end for each line. They hold the case's own
    // lines and not the filler's, which the loop below leaves out by counting.
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> lines;
        std::vector<E> ends;
    };
    // One CR at most is taken off a line: "one\r\r\n" gives "one\r" with E::crlf. A CR that is the
    // input's last character is also taken off, but since no LF follows, the line's end is
    // reported as E::none.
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
        // The loop ends at the first result that is not a line. line_end() speaks of the line just
        // read, so it has to be called before next() is called again.
        while (reader.next(line) == LineReader::Result::line) {
            lines.emplace_back(line);
            ends.push_back(reader.line_end());
        }
        // The filler's lines, all plain, are not the case's.
        const std::size_t skipped = lines.size() - std::min(lines.size(), c.lines.size());
        // Only the last c.lines.size() lines are the case's. With the filler and two lines, 6555
        // are read and 6553 skipped; without the filler nothing is skipped. The std::min above
        // keeps the subtraction from wrapping when fewer lines come than expected, and the
        // comparison below then reports the difference.
        EXPECT_TRUE(std::all_of(ends.begin(), ends.begin() + static_cast<long>(skipped), [](E end) {
            return end == E::lf;
        }));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(skipped), lines.end()), c.lines);
        EXPECT_EQ(std::vector<E>(ends.begin() + static_cast<long>(skipped), ends.end()), c.ends);
    }
}

// Parses each line alone, with no transcript around it, so what is tested is the form and not
// whether the line fits its place. An address of 0 or of sixteen f's is a valid form here.
TEST(TranscriptLine, RecognisesEachFormExactlyAndNothingElse)
{
    // The zeros are expectations too: for a recognised line, a field its form does not have must
    // come back as 0. "Array1", for instance, must give address 0, number 0 and length 0.
    struct Case {
        std::string line;
        LineKind kind;
        std::uint64_t address = 0;
        // What the number is depends on the form: an Element's index, the value of a cell or of a
        // value line, the number of a request, or how many requests the run made.
        std::int64_t number = 0;
        std::int64_t length = 0;
    };
    // The rejected lines are near misses: each is an accepted form with one change, such as a
    // blank more or less, a sign, a leading zero or one character after the end. A parser that
    // skips blanks or stops early would accept some of them.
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
        SCOPED_TRACE(c.line);
        const TranscriptLine parsed = parse_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        // For an unknown line the kind is the whole answer. The other fields may hold whatever the
        // parser had read when it gave up, so they are not compared.
        if (c.kind != LineKind::unknown) {
            EXPECT_EQ(parsed.address, c.address);
            EXPECT_EQ(parsed.number, c.number);
            EXPECT_EQ(parsed.length, c.length);
        }
    }
    // A cell line holds two addresses, the row's and the Element's. The table compares the row's
    // as the address; the Element's is in a field of its own, which this checks.
    EXPECT_EQ(parse_line("main    55d0c4a1beb8  55d0c4a1bf04  1").cell, 0x55d0c4a1bf04U);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a block reads as its name, place and size
BlockEvent block(char kind, std::int64_t row, std::uint64_t address, std::uint64_t bytes)
{
    // Makes a block whose place and size are both known. A size of 0 is a known size as well, and
    // differs from the block that unplaced() makes, about which neither is known.
    BlockEvent b;
    b.name = BlockName{kind, row};
    b.address_known = true;
    b.address = address;
    b.bytes_known = true;
    b.bytes = bytes;
    return b;
}

// Sets the name alone. With no address and no size the model has nothing to compare, so such a
// block can be taken beside any other; it is told apart by its name when it goes back.
BlockEvent unplaced(char kind, std::int64_t row)
{
    BlockEvent b;
    b.name = BlockName{kind, row};
    return b;
}

// Each case takes E0 and then one more block in a model of its own. A block covers its address up
// to, but not including, its address plus its size, so blocks that touch are allowed and blocks
// that share a byte are not.
TEST(HeapModel, BlocksHeldTogetherNeverOverlapNorShareAnAddress)
{
    struct Case {
        const char* what;
        BlockEvent second;
        // Serves as two expectations: empty means that take() must succeed and leave conflict()
        // empty; otherwise take() must fail and conflict() must say exactly this.
        std::string conflict; // empty: it may be taken
    };
    // E0 holds 0x1000 up to 0x1008 from line 5.
    const std::vector<Case> cases = {
        {"right after it", block('E', 1, 0x1008, 8), ""},
        {"right before it", block('E', 1, 0xff8, 8), ""},
        {"at its address", block('E', 1, 0x1000, 8), "it shares its address with E0, held since line 5"},
        {"inside it", block('T', 1, 0x1004, 8), "it overlaps E0, held since line 5"},
        {"reaching into it", block('T', 1, 0xffc, 8), "it overlaps E0, held since line 5"},
        {"around it", block('T', 1, 0xff0, 64), "it overlaps E0, held since line 5"},
        {"of no bytes, at its address", block('E', 1, 0x1000, 0), "it shares its address with E0, held since line 5"},
        {"of no bytes, inside it", block('E', 1, 0x1004, 0), "it overlaps E0, held since line 5"},
        {"of no bytes, right after it", block('E', 1, 0x1008, 0), ""},
        {"past the end of memory", block('E', 1, 0xfffffffffffffffc, 8), "it runs past the end of memory"},
        {"where nobody knows", unplaced('Z', 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case, since a block that one case took would stand in the way of
        // the next.
        HeapModel heap;
        ASSERT_TRUE(heap.take(block('E', 0, 0x1000, 8), 5));
        EXPECT_EQ(heap.take(c.second, 9), c.conflict.empty());
        EXPECT_EQ(heap.conflict(), c.conflict);
        // A block that was refused is not counted: taken() stays at 1, for E0.
        EXPECT_EQ(heap.taken(), c.conflict.empty() ? 2 : 1);
    }
}

// A block of no bytes covers nothing, yet the model must still give it a place of its own.
// Comparing ranges alone would let a second empty block share 0x2000, because two empty ranges
// have no byte in common.
TEST(HeapModel, ABlockOfNoBytesKeepsItsAddressToItself)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('E', 0, 0x2000, 0), 3));
    EXPECT_FALSE(heap.take(block('E', 1, 0x2000, 0), 7));
    EXPECT_EQ(heap.conflict(), "it shares its address with E0, held since line 3");
    // This block runs from 0x1ff8 to 0x2008, with the empty block's address inside it. The refusal
    // just before left the model as it was, so E0 is still what it meets.
    EXPECT_FALSE(heap.take(block('T', 1, 0x1ff8, 16), 7));
    EXPECT_EQ(heap.conflict(), "it overlaps E0, held since line 3");
}

// Follows T0 and Z0 through being taken and given back, then puts T1 where T0 lay. Giving a block
// back goes by its name as well as its place, which the steps at the end show.
TEST(HeapModel, ABlockGoesBackOnceAndItsAddressIsFreeAgain)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('T', 0, 0x1000, 8), 2));
    ASSERT_TRUE(heap.take(unplaced('Z', 0), 2));
    EXPECT_TRUE(heap.give_back(block('T', 0, 0x1000, 8)));
    EXPECT_FALSE(heap.give_back(block('T', 0, 0x1000, 8)));
    EXPECT_EQ(heap.conflict(), "T0 is not held: it was given back already, or never taken");
    // Z0 has no known address, so the model can find it by its name alone. The second attempt
    // fails in the same way as for a block with an address.
    EXPECT_TRUE(heap.give_back(unplaced('Z', 0)));
    EXPECT_FALSE(heap.give_back(unplaced('Z', 0)));
    EXPECT_EQ(heap.conflict(), "Z0 is not held: it was given back already, or never taken");
    // Another block at the address, as a temporary often reuses its
    // predecessor's; but not given back under the other's name.
    EXPECT_TRUE(heap.take(block('T', 1, 0x1000, 8), 10));
    // T1 is held at 0x1000 now, but T0 is not. Matching by address alone would give back T1 here,
    // and held() at the end of the test would be empty.
    EXPECT_FALSE(heap.give_back(block('T', 0, 0x1000, 8)));
    // The counts cover the whole run, not what is held now: T0, Z0 and T1 were taken, T0 and Z0
    // went back. The refused attempts count for nothing, and taken_of('T') includes T0 although it
    // is gone.
    EXPECT_EQ(heap.taken(), 3);
    EXPECT_EQ(heap.given_back(), 2);
    EXPECT_EQ(heap.taken_of('T'), 2);
    ASSERT_EQ(heap.held().size(), 1U);
    EXPECT_EQ(heap.held()[0], (BlockName{'T', 1}));
}

// The size of the block of rows is not known when it is taken, so it starts with one byte and
// extend() moves its end as more rows are seen. A block that was clear of it earlier can so come
// into conflict later.
TEST(HeapModel, TheBlockOfRowsGrowsAsItsRowsShowThemselves)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('G', 0, 0x1000, 1), 1));
    // A copy just past row 0 is fine until row 1 turns out to lie there.
    ASSERT_TRUE(heap.take(block('E', 0, 0x1010, 8), 5));
    // The second argument is the new end, not a size. An end of 0x1010 just touches E0, which
    // starts there; the end of 0x1020 in the next call would take in E0's 8 bytes and is refused.
    EXPECT_TRUE(heap.extend(0x1000, 0x1010));
    EXPECT_FALSE(heap.extend(0x1000, 0x1020));
    EXPECT_EQ(heap.conflict(), "it overlaps E0, held since line 5");
    // 0x1008 was clear of G's first single byte but lies below its new end of 0x1010. The refusal
    // shows that the first extend() took effect.
    EXPECT_FALSE(heap.take(block('E', 1, 0x1008, 8), 9));
    EXPECT_EQ(heap.conflict(), "it overlaps G, held since line 1");
}

// held() sorts by row and puts G in front. The blocks are taken here in another order, and E1 lies
// at a lower address than E0, so neither the order of taking nor that of the addresses would give
// the expected list.
TEST(HeapModel, TellsTheBlocksStillHeldTheBlockOfRowsFirstThenByRow)
{
    HeapModel heap;
    ASSERT_TRUE(heap.take(block('E', 1, 0x3000, 8), 13));
    ASSERT_TRUE(heap.take(block('G', 0, 0x1000, 1), 1));
    ASSERT_TRUE(heap.take(unplaced('Z', 2), 1));
    ASSERT_TRUE(heap.take(block('E', 0, 0x5000, 8), 5));
    const std::vector<BlockName> held = heap.held();
    const std::vector<BlockName> expected = {{'G', 0}, {'E', 0}, {'E', 1}, {'Z', 2}};
    EXPECT_EQ(held, expected);
}

// What the reader told a view.
struct Told {
    // Each field is closed by a '|', so a line ends in one as well: "8|Array1|temporary released,
    // T0 given back||T0 |" took nothing and gave back T0.
    std::vector<std::string> lines; // "N|text|explanation|taken|given back"
    std::string summary;
    std::string problem;
    TranscriptReader::Result result = TranscriptReader::Result::consistent;
};

// Turns what the reader tells a view into plain strings that a test can compare. It writes into a
// Told of the caller's, which has to outlive the view.
class RecordingView : public View {
public:
    explicit RecordingView(Told& told) : told_(told) {}
    // Builds one string for the whole line, copying the views in the record, so nothing in Told
    // depends on the reader once it has moved on.
    void line(const LineRecord& record) override
    {
        std::string text = std::to_string(record.number) + "|" + std::string(record.text) + "|" +
                           std::string(record.explanation) + "|";
        // Goes over the blocks taken and then the blocks given back, and closes each list with '|'
        // even when it is empty, so that the fields keep their places.
        for (const auto* blocks : {&record.taken, &record.given_back}) {
            for (const BlockEvent& b : *blocks) {
                append_name(text, b.name);
                text += b.taken_on != 0 ? "@" + std::to_string(b.taken_on) + " " : " ";
            }
            text += "|";
        }
        told_.lines.push_back(text);
    }
    void summary(const Summary& summary) override
    {
        told_.summary = summary_text(summary);
    }
    void problem(const Problem& problem) override
    {
        told_.problem = problem.message;
    }

private:
    Told& told_;
};

// Runs a transcript through the same chain as json_of, with a recording view at its end: stream,
// line source, reader, view. The objects are declared in the order in which they refer to one
// another, so each is destroyed before what it uses.
Told read_transcript(const std::string& transcript)
{
    Told told;
    RecordingView view(told);
    const TextStream stream(transcript);
    LineSource lines(stream.get());
    TranscriptReader reader(lines, view);
    const TranscriptReader::Outcome outcome = reader.read();
    told.result = outcome.result;
    // The reader returns a problem in its outcome, and the caller passes it on to the view.
    // Without this step told.problem would stay empty for a transcript that was rejected.
    if (outcome.result == TranscriptReader::Result::inconsistent) {
        view.problem(outcome.problem);
    }
    return told;
}

// A transcript of a grid of rows x length with these addresses: the block
// of rows at 0x1000 with rows of row_size bytes, each temporary at 0x8000, row i's
// copy at 0x4000 + 0x100 i.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the grid's size, then its rows', as the lab takes them
std::string transcript(int rows, int length, unsigned long row_size = 16)
{
    // A 2 x 2 grid gives 25 lines: this one, eight for each row, four cells, the value, "Array2"
    // and one "Array1" for each row. The line numbers that the tests expect rest on that count.
    std::string text = "arr2 new   1000\n";
    // Lower case without a prefix, as the transcript writes addresses. The 24 characters hold the
    // 16 digits of a 64-bit value and the terminator.
    const auto hex = [](unsigned long value) {
        std::array<char, 24> digits{};
        std::snprintf(digits.data(), digits.size(), "%lx", value);
        return std::string(digits.data());
    };
    for (int i = 0; i < rows; ++i) {
        const unsigned long row = 0x1000UL + row_size * static_cast<unsigned long>(i);
        const unsigned long copy = 0x4000UL + 0x100UL * static_cast<unsigned long>(i);
        for (int k = 0; k < length; ++k) {
            // Every row's temporary has the same address. That is consistent because the "Array1"
            // of one row gives the storage back before the next row takes it.
            text += "[1] arr1 new   " + hex(0x8000UL + 4UL * static_cast<unsigned long>(k)) + "    " +
                    std::to_string(k) + "   len:" + std::to_string(length) + "\n";
        }
        text += "operator=   this  :  " + hex(row) + "\n";
        text += "[deep_copy] arr1 new    " + hex(copy) + "\n";
        for (int k = 0; k < length; ++k) {
            text += "[deep_copy]   " + hex(copy + 4UL * static_cast<unsigned long>(k)) + "    " + std::to_string(k) +
                    "   len:" + std::to_string(length) + "\n";
        }
        text += "Array1\n&arr2[i] Array1D()   " + hex(row) + "\n";
    }
    // The cells come after all rows are built, so a wrong row size shows first at row 1's
    // assignment and not here.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < length; ++j) {
            text += "main    " + hex(0x1000UL + row_size * static_cast<unsigned long>(i)) + "  " +
                    hex(0x4000UL + 0x100UL * static_cast<unsigned long>(i) + 4UL * static_cast<unsigned long>(j)) +
                    "  1\n";
        }
    }
    // The program reads the cell in row 1, column 1. A grid too small for it ends with this line,
    // and with no release of the rows or of the grid, so its blocks stay held.
    if (rows < 2 || length < 2) {
        return text + "Out of index range\n";
    }
    text += "1\nArray2\n";
    for (int i = 0; i < rows; ++i) {
        text += "Array1\n";
    }
    return text;
}

// Checks the reader's words and the blocks of each line for the first row, then two lines where
// more is said: the one that shows the row size, and the last.
TEST(TranscriptReader, NamesEveryBlockOnTheLineThatTakesOrGivesItBack)
{
    const Told told = read_transcript(transcript(2, 2));
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    const std::string first =
        "1|arr2 new   1000|block of rows G taken: its rows from G0 on, past the row count new[] keeps in front of "
        "them: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' rules; every row starts "
        "with an "
        "empty block|G ||";
    const std::vector<std::string> expected = {
        first,
        "2|[1] arr1 new   8000    0   len:2|row 0: temporary of 2 Elements taken, T0; Element 0 at T0|T0 ||",
        "3|[1] arr1 new   8004    1   len:2|Element 1 at T0+4|||",
        std::string("4|operator=   this  :  1000|row 0 at G0 assigned from a temporary of 2 Elements; its empty ") +
            "block Z0 given back|Z0@1 |Z0 |",
        "5|[deep_copy] arr1 new    4000|row 0: its own block taken, E0|E0 ||",
        "6|[deep_copy]   4000    0   len:2|Element 0 copied to E0|||",
        "7|[deep_copy]   4004    1   len:2|Element 1 copied to E0+4|||",
        "8|Array1|temporary released, T0 given back||T0 |",
        "9|&arr2[i] Array1D()   1000|row 0 finished at G0|||",
    };
    ASSERT_GE(told.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(told.lines.begin(), told.lines.begin() + 9), expected);
    EXPECT_EQ(told.lines[11], "12|operator=   this  :  1010|row 1 at G1 = G0 + 16 assigned from a temporary of 2 "
                              "Elements; its empty block Z1 given back; so a 64-bit run: the row count in front of "
                              "row 0 takes 8 bytes on x86-64 and AArch64 Linux, by their C++ ABIs' rule|Z1@1 |Z1 |");
    // Rows are destroyed from the last to the first, so the final "Array1" is row 0's. The block
    // of rows has no line of its own and is told as given back on this one.
    EXPECT_EQ(told.lines.back(), "25|Array1|row 0 released, E0 given back; then the block of rows G||E0 G |");
}

// 31 blocks are 1 block of rows and 3 for each of the 10 rows. The memory map shows the first four
// rows and the last four, which leaves "2 rows more", and the first eight cells of a row.
TEST(TranscriptReader, SummarisesFromTheModelAndElidesABigGrid)
{
    const Told told = read_transcript(transcript(10, 10));
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    EXPECT_EQ(told.summary, "Summary\n"
                            "  Grid: 10 rows of 10 Elements\n"
                            "  Row size: 16 bytes (G1 - G0); Element size: 4 bytes\n"
                            "  Storage blocks: 31 taken (the block of rows, 10 empty row blocks, 10 temporaries, 10 "
                            "row copies), 31 given back, 0 still held at the end\n"
                            "  Memory map:\n"
                            "    G0 1000  block E0 4000  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G1 1010  block E1 4100  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G2 1020  block E2 4200  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G3 1030  block E3 4300  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    ... (2 rows more)\n"
                            "    G6 1060  block E6 4600  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G7 1070  block E7 4700  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G8 1080  block E8 4800  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "    G9 1090  block E9 4900  1 1 1 1 1 1 1 1 ... (10 cells, all 1)\n"
                            "  Leaks: cannot be seen without the lab's lines (grid_lab --requests), which tell each "
                            "block still held at the end\n"
                            "  Ended: normally: the grid and every block were given back, as far as the transcript "
                            "shows.\n");
}

// The grid has one row, so the transcript ends in "Out of index range". The empty block and the
// temporary went back while the row was built; the block of rows and E0 are the 2 still held.
TEST(TranscriptReader, AnInvalidIndexLeavesTheGridHeld)
{
    const Told told = read_transcript(transcript(1, 2));
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    EXPECT_NE(told.summary.find("4 taken (the block of rows, 1 empty row block, 1 temporary, 1 row copy), 2 given "
                                "back, 2 still held at the end\n"),
              std::string::npos)
        << told.summary;
    EXPECT_NE(told.summary.find("  Ended: an invalid index: row 1 is outside a grid of 1 row; nothing was "
                                "destroyed, the process gives the rest back.\n"),
              std::string::npos);
}

// Rows of a failed grid are destroyed the last first; only the number of
// lines tells how many there were, and so which row each line is.
TEST(TranscriptReader, NamesTheRowsAStorageFailureDestroysTheLastFirst)
{
    struct Case {
        const char* failure;
        std::string transcript;
        std::vector<std::string> tail; // the explanations of the last lines
    };
    const std::string full = transcript(3, 2);
    // Cuts the complete run after the given number of lines. 9 lines are the block of rows and all
    // of row 0; 12 add row 1's temporary and its assignment, which is the point where its copy
    // would be taken.
    const auto first_lines = [&full](int count) {
        std::size_t at = 0;
        for (int k = 0; k < count; ++k) {
            at = full.find('\n', at) + 1;
        }
        return full.substr(0, at);
    };
    const std::string failed = "grid_demo: the grid could not be built: std::bad_alloc\n";
    // In the first case two releases mean two finished rows, so the third failed. After 9 lines,
    // three releases are the three rows. After 12 lines there are four, because row 1's temporary
    // goes first. The last two cases stop before the program's report and are still consistent.
    const std::vector<Case> cases = {
        {"row 2's empty block",
         "Array1\nArray1\n" + failed,
         {"1|Array1|a storage failure: row 2's empty block could not be made; row 1 destroyed, Z1 given back|G Z0 Z1 "
          "|Z1 |",
          "2|Array1|row 0 destroyed, Z0 given back; then the block of rows G||Z0 G |",
          "3|" + failed.substr(0, failed.size() - 1) + "|the program reports the failure: std::bad_alloc|||"}},
        {"row 1's temporary",
         first_lines(9) + "Array1\nArray1\nArray1\n",
         {"10|Array1|a storage failure: row 1's temporary could not be made; row 2 destroyed, Z2 given back|Z2@1 "
          "|Z2 |",
          "11|Array1|row 1 destroyed, Z1 given back|Z1@1 |Z1 |",
          "12|Array1|row 0 destroyed, E0 given back; then the block of rows G||E0 G |"}},
        {"row 1's copy",
         first_lines(12) + "Array1\nArray1\nArray1\nArray1\n",
         {"13|Array1|a storage failure: row 1's copy could not be made; the temporary released as the failure "
          "passes out, T1 given back||T1 |",
          "14|Array1|row 2 destroyed, Z2 given back|Z2@1 |Z2 |",
          "15|Array1|row 1 destroyed; it holds no block, its empty one went back before the copy|||",
          "16|Array1|row 0 destroyed, E0 given back; then the block of rows G||E0 G |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const Told told = read_transcript(c.transcript);
        ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
        ASSERT_GE(told.lines.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(told.lines.end() - static_cast<long>(c.tail.size()), told.lines.end()),
                  c.tail);
        // Whatever request failed, undoing it gives back every block, so each of these runs must
        // end with nothing held.
        EXPECT_NE(told.summary.find(" 0 still held at the end\n"), std::string::npos) << told.summary;
    }
}

// Each case changes a good transcript in one way and expects the exact message. The reader stops
// at the first line that cannot be right, so no later effect of the change may be reported
// instead.
TEST(TranscriptReader, TheFirstLineThatCannotBeRightIsTheProblem)
{
    struct Case {
        const char* what;
        std::string transcript;
        std::string problem;
        std::size_t lines_told;
    };
    const std::string good = transcript(2, 2);
    // Every occurrence, so that the lines after still agree with the change.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        // The search goes on after the text just put in, so that a replacement which contains the
        // search text is not replaced again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    // The lines in front of line n ending in before, the others in after.
    const auto ends_changed = [&good](std::size_t n, const char* before, const char* after) {
        std::string text;
        std::size_t line = 1;
        for (const char c : good) {
            text += c == '\n' ? (line++ < n ? before : after) : std::string(1, c);
        }
        return text;
    };
    const std::vector<Case> cases = {
        {"empty", "", "line 1: the input is empty; expected the grid's block of rows (\"arr2 new   <address>\")", 0},
        {"a temporary on the block of rows", replaced("8000    0", "1000    0"),
         "line 2: expected row 0's temporary in a block of its own, found \"[1] arr1 new   1000    0   len:2\" (it "
         "overlaps G, held since line 1)",
         1},
        {"row 1's copy not begun", replaced("arr1 new    4100", "arr1 new    x"),
         R"(line 13: expected row 1's new block ("[deep_copy] arr1 new    ..."), found "[deep_copy] arr1 new    x")",
         12},
        {"a copy on the temporary", replaced("arr1 new    4000", "arr1 new    8004"),
         "line 5: expected a block of row 0's own, found \"[deep_copy] arr1 new    8004\" (it overlaps T0, held "
         "since line 2)",
         4},
        {"a copy where row 1 turns out to lie", replaced("400", "101"),
         "line 12: expected row 1 at G1 clear of every other block still held, found \"operator=   this  :  1010\" "
         "(it overlaps E0, held since line 5)",
         11},
        {"the program's report where no storage failed",
         good + "grid_demo: the grid could not be built: "
                "std::bad_alloc\n",
         "line 26: expected the end of the transcript, found \"grid_demo: the grid could not be built: "
         "std::bad_alloc\"",
         25},
        {"rows too close to hold a row", replaced("this  :  1010", "this  :  1003"),
         "line 12: expected row 1's assignment at a row's size past row 0, found \"operator=   this  :  1003\" (rows 3 "
         "bytes apart cannot each hold a pointer and a length)",
         11},
        {"rows past the end of memory",
         "arr2 new   ffffffffffffffe0\noperator=   this  :  ffffffffffffffe0\n[deep_copy] arr1 new    1000\nArray1\n"
         "&arr2[i] Array1D()   ffffffffffffffe0\noperator=   this  :  fffffffffffffff0\n",
         "line 6: expected row 1 inside memory, found \"operator=   this  :  fffffffffffffff0\" (it runs past the end "
         "of memory)",
         5},
        {"a line too long", "arr2 new   1000\n" + std::string(5000, 'x') + "\n",
         "line 2: a line longer than 4096 characters; not a transcript", 1},
        {"Windows line ends, then a plain one", ends_changed(4, "\r\n", "\n"),
         "line 4: ends in LF where the lines before it end in CRLF; not a transcript", 3},
        {"plain line ends, then a Windows one", ends_changed(2, "\n", "\r\n"),
         "line 2: ends in CRLF where the line before it ends in LF; not a transcript", 1},
        {"a negative length's failure for an empty row block",
         "Array1\ngrid_demo: the grid could not be built: std::bad_array_new_length\n",
         "line 2: expected \"grid_demo: the grid could not be built: std::bad_alloc\", found \"grid_demo: the grid "
         "could not be built: std::bad_array_new_length\"",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Told told = read_transcript(c.transcript);
        EXPECT_EQ(told.result, TranscriptReader::Result::inconsistent);
        EXPECT_EQ(told.problem, c.problem);
        EXPECT_EQ(told.lines.size(), c.lines_told);
        // A rejected transcript gets no summary, so the string is as empty as it was at the start.
        EXPECT_EQ(told.summary, "");
    }
}

// 18446744073709551615 is the largest number that 64 bits hold. It must be read and told without
// wrapping, and a request that fails takes no block, so both block lists are empty.
TEST(TranscriptReader, TellsARequestOfAnImpossibleSizeAsItIs)
{
    const Told told = read_transcript("grid_lab: request 1: 18446744073709551615 bytes: fails\n"
                                      "grid_demo: the grid could not be built: std::bad_alloc\n");
    ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
    ASSERT_FALSE(told.lines.empty());
    EXPECT_EQ(told.lines[0], "1|grid_lab: request 1: 18446744073709551615 bytes: fails|storage request 1: "
                             "18446744073709551615 bytes: it fails with std::bad_alloc|||");
}

// The JSON Lines of a transcript, as the reader and the JSON view tell it.
std::vector<std::string> json_of(const std::string& transcript)
{
    // The view writes to a file through an OutputBuffer, so the output goes to a temporary file
    // and is read back. The file disappears when it is closed.
    std::FILE* const memory = std::tmpfile();
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function has one to return. The test for null below therefore ends the function itself.
    EXPECT_NE(memory, nullptr);
    if (memory == nullptr) {
        return {};
    }
    {
        // The buffer, the view and the reader live in a block of their own, so they are gone
        // before the file is read back and closed.
        OutputBuffer out(memory);
        JsonView json(out);
        const TextStream stream(transcript);
        LineSource lines(stream.get());
        TranscriptReader reader(lines, json);
        const TranscriptReader::Outcome outcome = reader.read();
        if (outcome.result == TranscriptReader::Result::inconsistent) {
            json.problem(outcome.problem);
        }
        // What is still in the buffer must reach the file before the rewind, or the last records
        // would be missing from what is read.
        out.flush();
    }
    // Goes back to the start. C also asks for a repositioning like this between writing to a
    // stream and reading from it.
    std::rewind(memory);
    std::vector<std::string> records;
    std::string record;
    // The character is kept in an int so that EOF differs from every byte, 0xff included. A record
    // is stored at its '\n', so text after the last line end would not show up as a record.
    for (int c = std::fgetc(memory); c != EOF; c = std::fgetc(memory)) {
        if (c == '\n') {
            records.push_back(record);
            record.clear();
        } else {
            record += static_cast<char>(c);
        }
    }
    std::fclose(memory);
    return records;
}

// A record's facts: the fields from "kind" on, without the closing brace.
std::string facts_of(const std::string& record)
{
    const std::size_t at = record.find(R"("kind":)");
    // The length is one less than the rest of the record, which drops its closing brace. A record
    // without "kind" comes back whole, so that a failed comparison shows what was there instead.
    return at == std::string::npos ? record : record.substr(at, record.size() - at - 1);
}

// A fact a record holds only where it applies: nothing where the value is
// "null".
std::string optional_fact(const char* name, const char* value)
{
    // The comma is part of the result, so a fact that does not apply leaves no trace and the
    // others can simply be joined. The value goes in as it is, which is why strings are passed
    // with their JSON quotes.
    return std::string(value) == "null" ? std::string() : std::string(",\"") + name + "\":" + value;
}

// Checks the machine-readable half of each record, where the tests above check the words. The row
// and the element stand in each record, as null where they do not apply; the role and the row's
// address stand only where they do.
TEST(TranscriptReader, EveryRecordCarriesTheFactsOfItsLine)
{
    const std::vector<std::string> records = json_of(transcript(2, 2));
    // 25 records for the lines and one for the summary, which comes last and is not compared here.
    ASSERT_EQ(records.size(), 26U);
    const auto facts = [](const char* kind, const char* row, const char* element, const char* role,
                          const char* row_address) {
        return std::string(R"("kind":")") + kind + R"(","row":)" + row + R"(,"element":)" + element +
               optional_fact("role", role) + optional_fact("row_address", row_address);
    };
    // The same "Array1" text has two meanings here: in the building of a row it releases the
    // temporary, and after "Array2" it releases a row, row 1 before row 0. The role tells them
    // apart.
    const std::vector<std::string> expected = {
        facts("rows_block", "null", "null", "null", "null"),
        facts("temporary_element", "0", "0", "null", "null"),
        facts("temporary_element", "0", "1", "null", "null"),
        facts("assignment", "0", "null", "null", R"("1000")"),
        facts("copy_block", "0", "null", "null", "null"),
        facts("copied_element", "0", "0", "null", "null"),
        facts("copied_element", "0", "1", "null", "null"),
        facts("temporary_released", "0", "null", R"("temporary")", "null"),
        facts("row_finished", "0", "null", "null", R"("1000")"),
        facts("temporary_element", "1", "0", "null", "null"),
        facts("temporary_element", "1", "1", "null", "null"),
        facts("assignment", "1", "null", "null", R"("1010")"),
        facts("copy_block", "1", "null", "null", "null"),
        facts("copied_element", "1", "0", "null", "null"),
        facts("copied_element", "1", "1", "null", "null"),
        facts("temporary_released", "1", "null", R"("temporary")", "null"),
        facts("row_finished", "1", "null", "null", R"("1010")"),
        facts("cell_written", "0", "0", "null", R"("1000")"),
        facts("cell_written", "0", "1", "null", R"("1000")"),
        facts("cell_written", "1", "0", "null", R"("1010")"),
        facts("cell_written", "1", "1", "null", R"("1010")"),
        facts("value_read", "null", "null", "null", "null"),
        facts("grid_released", "null", "null", "null", "null"),
        facts("row_released", "1", "null", R"("row")", "null"),
        facts("row_released", "0", "null", R"("row")", "null"),
    };
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(facts_of(records[n]), expected[n]) << "line " << n + 1;
    }
}

// The lines that undo a storage failure say which step they are, and the
// lab's lines which request and block they concern.
TEST(TranscriptReader, TheUndoingOfAFailureAndTheLabsLinesCarryTheirFacts)
{
    struct Case {
        const char* what;
        std::string transcript;
        std::vector<std::string> facts; // of each line, from the first
    };
    const std::string fails = "grid_demo: the grid could not be built: std::bad_alloc\n";
    // A program's line with no address, request or block; a lab's line.
    const auto plain = [](const char* kind, const char* row, const char* element, const char* role, const char* undo) {
        return std::string(R"("kind":")") + kind + R"(","row":)" + row + R"(,"element":)" + element +
               optional_fact("role", role) + optional_fact("undo", undo);
    };
    // For the lab's own lines. Row and element are null there, and the request, its bytes and its
    // block say what the line is about. A failed request has bytes but no block.
    const auto lab_line = [](const char* kind, const char* request, const char* bytes, const char* block) {
        return std::string(R"("kind":")") + kind + R"(","row":null,"element":null)" +
               optional_fact("request", request) + optional_fact("bytes", bytes) + optional_fact("block", block);
    };
    const std::string error = plain("program_error", "null", "null", "null", "null");
    // In the first case three releases follow row 0's assignment: the temporary's, row 1's and row
    // 0's, so the grid had two rows. In the second, request 2 took Z0 and request 3 failed, so row
    // 0 is the one row to undo, and the give-backs name the requests 2 and 1.
    const std::vector<Case> cases = {
        {"a copy that fails, without the lab's lines",
         "arr2 new   1000\n[1] arr1 new   8000    0   len:2\n[1] arr1 new   8004    1   len:2\n"
         "operator=   this  :  1000\nArray1\nArray1\nArray1\n" +
             fails,
         {plain("rows_block", "null", "null", "null", "null"), plain("temporary_element", "0", "0", "null", "null"),
          plain("temporary_element", "0", "1", "null", "null"),
          R"("kind":"assignment","row":0,"element":null,"row_address":"1000")",
          plain("temporary_released", "0", "null", R"("temporary")", R"("temporary")"),
          plain("row_released", "1", "null", R"("row")", R"("row")"),
          plain("row_released", "0", "null", R"("row")", R"("row")"), error}},
        {"an empty row that fails, with the lab's lines",
         "grid_lab: request 1: 40 bytes at 1000\ngrid_lab: request 2: 0 bytes at 2000\n"
         "grid_lab: request 3: 0 bytes: fails\nArray1\ngrid_lab: give back 2000\ngrid_lab: give back 1000\n" +
             fails,
         {lab_line("request", "1", "40", R"("G")"), lab_line("request", "2", "0", R"("Z0")"),
          lab_line("failed_request", "3", "0", "null"), plain("row_released", "0", "null", R"("row")", R"("row")"),
          lab_line("give_back", "2", "null", R"("Z0")"), lab_line("give_back", "1", "null", R"("G")"), error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> records = json_of(c.transcript);
        // One record for each line and the summary. The check comes first because the loop below
        // indexes the records by the expected facts.
        ASSERT_EQ(records.size(), c.facts.size() + 1);
        for (std::size_t n = 0; n < c.facts.size(); ++n) {
            EXPECT_EQ(facts_of(records[n]), c.facts[n]) << "line " << n + 1;
        }
        EXPECT_NE(records.back().find(R"("ending":"storage_failure")"), std::string::npos) << records.back();
    }
}

// What the summary says of the count in front of row 0 follows from what the
// transcript shows: measured by the lab's lines, else the ABIs' rule for the
// width the rows and addresses show.
TEST(TranscriptReader, TheSummaryTellsWhatIsKnownOfTheCount)
{
    struct Case {
        const char* what;
        std::string transcript;
        const char* count;
    };
    // Request 1 starts at 0x1000 and row 0 lies at 0x1004, so the count takes 4 bytes, measured
    // and not taken from a rule. The other 8 of the 12 bytes are the single row.
    const std::string lab_grid = "grid_lab: request 1: 12 bytes at 1000\ngrid_lab: request 2: 0 bytes at 2000\n"
                                 "arr2 new   1004\ngrid_lab: request 3: 0 bytes at 3000\noperator=   this  :  1004\n"
                                 "grid_lab: give back 2000\ngrid_lab: request 4: 0 bytes at 2000\n"
                                 "[deep_copy] arr1 new    2000\nArray1\ngrid_lab: give back 3000\n"
                                 "&arr2[i] Array1D()   1004\nOut of index range\n";
    // With two rows the distance between them shows the width: 16 bytes means 8 for the count, 8
    // bytes leaves 4 or 8. With one row only its address can help: 0x100000008 needs more than 32
    // bits, so the run was a 64-bit one, while 0x1000 settles nothing.
    const std::vector<Case> cases = {
        {"rows 16 bytes apart", transcript(2, 2), R"({"bytes":8,"by":"abi"})"},
        {"rows 8 bytes apart", transcript(2, 2, 8), R"({"bytes":null,"by":"abi","choices":[4,8]})"},
        {"one row, at a 32-bit address", transcript(1, 2), R"({"bytes":null,"by":"abi","choices":[4,8]})"},
        {"one row, at a wider address",
         "arr2 new   100000008\n[1] arr1 new   8000    0   len:1\noperator=   this  :  100000008\n"
         "[deep_copy] arr1 new    4000\n[deep_copy]   4000    0   len:1\nArray1\n"
         "&arr2[i] Array1D()   100000008\nmain    100000008  4000  1\nOut of index range\n",
         R"({"bytes":8,"by":"abi"})"},
        {"the lab's lines", lab_grid, R"({"bytes":4,"by":"request"})"},
        {"no block of rows", "grid_demo: the grid could not be built: std::bad_alloc\n", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> records = json_of(c.transcript);
        ASSERT_FALSE(records.empty());
        // The text compared is 11 characters long, the number that substr takes.
        EXPECT_EQ(records.back().substr(0, 11), R"({"summary":)");
        const std::string end = std::string(R"("count":)") + c.count + "}}";
        // The count is the last fact of the summary, so it is compared together with the two
        // braces that close the record. The std::min keeps the start from wrapping below zero when
        // a record is shorter than the expected end.
        EXPECT_EQ(records.back().substr(records.back().size() - std::min(records.back().size(), end.size())), end)
            << records.back();
    }
}

// The JSON view's record of a problem.
std::string problem_json(const Problem& problem)
{
    // Works as json_of does, but with no reader: the problem goes straight to the view. The output
    // is returned whole, with its line end, so the tests also see how the record is closed.
    std::FILE* const memory = std::tmpfile();
    EXPECT_NE(memory, nullptr);
    if (memory == nullptr) {
        return {};
    }
    {
        OutputBuffer out(memory);
        JsonView json(out);
        json.problem(problem);
        out.flush();
    }
    std::rewind(memory);
    std::string json;
    for (int c = std::fgetc(memory); c != EOF; c = std::fgetc(memory)) {
        json += static_cast<char>(c);
    }
    std::fclose(memory);
    return json;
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
    // Literals are split where a letter follows a hexadecimal escape: "\x80" and "b" in one
    // literal would be read as the single escape \x80b. The case with a NUL needs the sv suffix,
    // since a view made from a character pointer would end at the NUL.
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
    // The cases come in pairs round each limit. U+D7FF stands as it is, while an encoded U+D800 is
    // taken apart byte by byte; U+10FFFF stands, U+110000 does not. In "\xe2\x82z" the z cannot
    // continue the sequence, so both bytes before it are named and the z is kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Problem problem;
        problem.line = 3;
        problem.has_text = true;
        // The same bytes go into the text and the message, so both strings of the record must be
        // escaped by the same rules.
        problem.text = c.text;
        problem.message = c.text;
        EXPECT_EQ(problem_json(problem), std::string("{\"problem\":{\"line\":3,\"text\":\"") + std::string(c.json) +
                                             "\",\"message\":\"" + std::string(c.json) + "\"}}\n");
    }
}

} // namespace

namespace {

// Writes an address as the transcript does, in lower case and without a prefix. It serves the
// 32-bit run below.
std::string hex_of(unsigned long value)
{
    std::array<char, 24> digits{};
    std::snprintf(digits.data(), digits.size(), "%lx", value);
    return {digits.data()};
}

// The lab's transcript, with its lines, of a grid of rows x 2 on a 32-bit
// platform: rows 8 bytes apart, count bytes of row count in front of row 0
// (4 on x86, 8 on ARM). Request 1 takes the count and the rows at 0x1000,
// row i's empty block is at 0x2000 + 0x10 i and its copy takes its place,
// every temporary is at 0x3000.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the grid's rows, then the count's bytes in front of them
std::string lab_run_32(int rows, unsigned long count)
{
    constexpr unsigned long row_size = 8;
    const auto rows_count = static_cast<unsigned long>(rows);
    // Row 0 lies just past the count, so with a count of 4 the rows are at 0x1004, 0x100c and so
    // on, and with 8 at 0x1008, 0x1010. The distance of 8 is the same for both, which is why the
    // rows alone cannot tell one platform from the other.
    const auto row = [count](unsigned long i) {
        return hex_of(0x1000UL + count + row_size * i);
    };
    const auto block = [](unsigned long i) {
        return 0x2000UL + 0x10UL * i;
    };
    int request = 1;
    // Numbers the requests as it is called, so the calls must be made in the order in which the
    // lines appear. Moving one of them would change the numbers of all that follow.
    const auto requested = [&request](unsigned long bytes, unsigned long at) {
        return "grid_lab: request " + std::to_string(request++) + ": " + std::to_string(bytes) + " bytes at " +
               hex_of(at) + "\n";
    };
    // For four rows this asks for 4 + 4 * 8 = 36 bytes, or 8 + 32 = 40. The test below expects
    // these sizes in the explanation.
    std::string text = requested(count + row_size * rows_count, 0x1000UL);
    for (unsigned long i = 0; i < rows_count; ++i) {
        text += requested(0, block(i));
    }
    text += "arr2 new   " + row(0) + "\n";
    for (unsigned long i = 0; i < rows_count; ++i) {
        text += requested(8, 0x3000UL);
        text += "[1] arr1 new   3000    0   len:2\n[1] arr1 new   3004    1   len:2\n";
        // The assignment gives back the row's empty block before it asks for the copy's, so the
        // copy can lie at the same address. In the opposite order the two blocks would be held
        // together at one place.
        text += "operator=   this  :  " + row(i) + "\ngrid_lab: give back " + hex_of(block(i)) + "\n";
        text += requested(8, block(i));
        text += "[deep_copy] arr1 new    " + hex_of(block(i)) + "\n[deep_copy]   " + hex_of(block(i)) +
                "    0   len:2\n[deep_copy]   " + hex_of(block(i) + 4) + "    1   len:2\n";
        text += "Array1\ngrid_lab: give back 3000\n&arr2[i] Array1D()   " + row(i) + "\n";
    }
    for (unsigned long i = 0; i < rows_count; ++i) {
        text += "main    " + row(i) + "  " + hex_of(block(i)) + "  1\n";
        text += "main    " + row(i) + "  " + hex_of(block(i) + 4) + "  1\n";
    }
    text += "1\nArray2\n";
    // Goes from the last row down to row 0. The comparison sees i before it is lowered, so the
    // body runs for 3, 2, 1, 0 with four rows; a condition of i >= 0 would hold for any unsigned
    // value.
    for (unsigned long i = rows_count; i-- > 0;) {
        text += "Array1\ngrid_lab: give back " + hex_of(block(i)) + "\n";
    }
    // What goes back is the start of request 1, 0x1000, and not row 0's address, because the count
    // lies in front of the rows in the same block.
    return text + "grid_lab: give back 1000\n";
}

// The transcript alone, as grid_demo writes it, without the lab's lines.
std::string without_lab_lines(const std::string& transcript)
{
    std::string text;
    std::size_t at = 0;
    while (at < transcript.size()) {
        // The end is one past the line's '\n', so a kept line brings its line end along. The loop
        // relies on each line having one, as all lines of lab_run_32 do.
        const std::size_t end = transcript.find('\n', at) + 1;
        const std::string line = transcript.substr(at, end - at);
        if (line.rfind("grid_lab: ", 0) != 0) {
            text += line;
        }
        at = end;
    }
    return text;
}

std::string explanation_of(const std::string& told_line)
{
    // Finds the second '|', which closes the line's text, and returns what stands before the
    // third. From "9|&arr2[i] Array1D()   1000|row 0 finished at G0|||" that is "row 0 finished at
    // G0". The text itself must hold no '|'.
    const std::size_t text_end = told_line.find('|', told_line.find('|') + 1);
    return told_line.substr(text_end + 1, told_line.find('|', text_end + 1) - text_end - 1);
}

// 32-bit runs: x86 keeps 4 bytes of count in front of row 0, 32-bit ARM 8
// (a row's size and the count). The lab's lines measure it; without them
// line 1 cannot tell the run's width, row 1 tells it, and the model counts
// only the 4 bytes that every 32-bit ABI keeps.
TEST(TranscriptReader, ThirtyTwoBitRunsAreToldAndCountedByWhatTheyShow)
{
    const std::string ambiguous =
        "block of rows G taken: its rows from G0 on, past the row count new[] keeps in front "
        "of them: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' rules; "
        "every row starts with an empty block";
    const std::string thirty_two = "row 1 at G1 = G0 + 8 assigned from a temporary of 2 Elements; its empty block Z1 "
                                   "given back; rows 8 bytes apart: a 32-bit run, where the row count in front of row "
                                   "0 takes 4 bytes on x86 and 8 on ARM (a row's size and the count), by the C++ "
                                   "ABIs' rules";
    struct Case {
        const char* what;
        std::string transcript;
        std::size_t rows_line;  // from 1
        std::string rows_told;  // what that line says
        // A 0 here means that row 1's line is not checked, either because the lab's lines have
        // already settled the count or because the grid has one row.
        std::size_t row_1_line; // the assignment of row 1, from 1
        std::string row_1_told; // or empty: not checked
        const char* count;      // the JSON summary's
        const char* text_count; // the text summary's line of the count, or nothing
    };
    const std::vector<Case> cases = {
        {"i686, with the lab's lines", lab_run_32(4, 4), 6,
         "block of rows G taken: its rows from G0 on, 4 bytes into request 1's 36 bytes, where new[] keeps the row "
         "count; then 4 empty row blocks",
         0, "", R"({"bytes":4,"by":"request"})", nullptr},
        {"armhf, with the lab's lines", lab_run_32(4, 8), 6,
         "block of rows G taken: its rows from G0 on, 8 bytes into request 1's 40 bytes, where new[] keeps the row "
         "count; then 4 empty row blocks",
         0, "", R"({"bytes":8,"by":"request"})", nullptr},
        {"i686", without_lab_lines(lab_run_32(4, 4)), 1, ambiguous, 12, thirty_two,
         R"({"bytes":null,"by":"abi","choices":[4,8]})",
         "  Row count in front of row 0: 4 bytes on x86, 8 on ARM (a row's size and the count), by the C++ ABIs' "
         "rules for a 32-bit run\n"},
        {"armhf", without_lab_lines(lab_run_32(4, 8)), 1, ambiguous, 12, thirty_two,
         R"({"bytes":null,"by":"abi","choices":[4,8]})", "  Row count in front of row 0: 4 bytes on x86"},
        {"one row: the width stays open", transcript(1, 2), 1, ambiguous, 0, "",
         R"({"bytes":null,"by":"abi","choices":[4,8]})",
         "  Row count in front of row 0: 8 bytes on x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' "
         "rules\n"},
        {"a 64-bit run at a 32-bit address", transcript(2, 2), 1, ambiguous, 12,
         "row 1 at G1 = G0 + 16 assigned from a temporary of 2 Elements; its empty block Z1 given back; so a 64-bit "
         "run: the row count in front of row 0 takes 8 bytes on x86-64 and AArch64 Linux, by their C++ ABIs' rule",
         R"({"bytes":8,"by":"abi"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Told told = read_transcript(c.transcript);
        ASSERT_EQ(told.result, TranscriptReader::Result::consistent) << told.problem;
        // The larger of the two line numbers covers both lookups below. Line numbers start at 1
        // and the list at 0, hence the - 1 there.
        ASSERT_GE(told.lines.size(), std::max(c.rows_line, c.row_1_line));
        EXPECT_EQ(explanation_of(told.lines[c.rows_line - 1]), c.rows_told);
        if (c.row_1_line > 0) {
            EXPECT_EQ(explanation_of(told.lines[c.row_1_line - 1]), c.row_1_told);
        }
        // A null pointer expects the absence of the line: where the count is measured, or the run
        // is known to be a 64-bit one, the text summary does not mention it.
        if (c.text_count != nullptr) {
            EXPECT_NE(told.summary.find(c.text_count), std::string::npos) << told.summary;
        } else {
            EXPECT_EQ(told.summary.find("Row count"), std::string::npos) << told.summary;
        }
        // Reads the transcript a second time, through the JSON view, so that both summaries are
        // held to the same knowledge of the count.
        const std::vector<std::string> records = json_of(c.transcript);
        ASSERT_FALSE(records.empty());
        EXPECT_NE(records.back().find(std::string(R"("count":)") + c.count + "}}"), std::string::npos)
            << records.back();
    }
}

// The model counts in front of row 0 what every ABI of the run's width
// keeps: a temporary in the 4 bytes before the count's 4 is right on a
// 32-bit run, and overlaps the count once rows 16 bytes apart show a 64-bit
// one.
TEST(TranscriptReader, TheCountTakesTheBytesItsRunsWidthGuarantees)
{
    // Moves every temporary to another address. The 11 skipped characters are "arr1 new   ", and
    // the 4 replaced are "8000". The copies' lines have one blank more after "new" and do not
    // match.
    const auto with_temporaries_at = [](std::string text, const std::string& address) {
        for (std::size_t at = text.find("arr1 new   8000"); at != std::string::npos;
             at = text.find("arr1 new   8000", at)) {
            text.replace(at + 11, 4, address);
        }
        return text;
    };
    // One Element of 4 bytes at 0xff8 ends at 0xffc. With rows 8 bytes apart the model counts 4
    // bytes in front of row 0, from 0xffc to 0x1000, so the two just touch.
    const Told narrow = read_transcript(with_temporaries_at(transcript(2, 1, 8), "ff8"));
    EXPECT_EQ(narrow.result, TranscriptReader::Result::consistent) << narrow.problem;
    const Told wide = read_transcript(with_temporaries_at(transcript(2, 1), "ff8"));
    EXPECT_EQ(wide.problem, "line 9: expected row 1's assignment clear of the row count in front of row 0, found "
                            "\"operator=   this  :  1010\" (it overlaps T1, held since line 8)");
    // T0 at the count's first 4 bytes is given back before row 1 shows the
    // width: the past block is found all the same.
    std::string past = with_temporaries_at(transcript(2, 1), "ff8");
    // Puts the last temporary, row 1's, back at 0x8000 and leaves row 0's at 0xff8. The 14
    // characters are "arr1 new   " and "ff8". T1 is now out of the way, so only T0, no longer
    // held, can cause the conflict.
    past.replace(past.rfind("arr1 new   ff8"), 14, "arr1 new   8000");
    const Told gone = read_transcript(past);
    EXPECT_EQ(gone.problem, "line 9: expected row 1's assignment clear of the row count in front of row 0, found "
                            "\"operator=   this  :  1010\" (the count overlaps T0, taken at line 2)");
}

} // namespace

namespace {

// An address as the transcript writes it, in as many as 16 digits.
TEST(Hex, WritesEveryWidthOfAddressInFull)
{
    struct Case {
        std::uint64_t address;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {0xa, "a"},
        {0x55d0c4a1beb8, "55d0c4a1beb8"},
        {0x123456789abcdef, "123456789abcdef"},
        {0x123456789abcdef0, "123456789abcdef0"},
        {0xffffffffffffffff, "ffffffffffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hex(c.address), c.text);
        // One character longer than the longest address and filled with a mark, so that a write
        // past the last digit would show. The longest cases fill all places but that one.
        std::array<char, longest_hex + 1> buffer{};
        buffer.fill('#');
        // The function returns the place after the last digit. The text is built from that length,
        // so no terminator is expected in the buffer.
        char* const end = write_hex(buffer.data(), c.address);
        EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data())), c.text);
        EXPECT_EQ(buffer.back(), '#'); // nothing past the longest
    }
}

} // namespace
