#include "child_process.h"
#include "text_file.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A file that holds a transcript for as long as the test needs it.
class InputFile {
public:
    explicit InputFile(const std::string& text)
    {
        const int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        std::ofstream(path_, std::ios::binary) << text;
        close(fd);
    }
    ~InputFile()
    {
        unlink(path_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&&) = delete;
    InputFile& operator=(InputFile&&) = delete;

    [[nodiscard]] const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_ = "/tmp/grid_explain_input_XXXXXX";
};

ChildResult explain(const std::string& transcript)
{
    const InputFile input(transcript);
    return run_program({GRID_EXPLAIN_PATH, input.path()});
}

std::string demo_transcript()
{
    const ChildResult demo = run_program({GRID_DEMO_PATH});
    EXPECT_EQ(demo.status, 0);
    return demo.out;
}

std::string join(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(Explain, RealTranscriptsOfSeveralGridsMatchTheirGoldenExplanations)
{
    struct Case {
        std::vector<std::string> demo;
        std::string golden;
    };
    const std::vector<Case> cases = {
        {{GRID_DEMO_PATH}, "explain_4x2.txt"},
        {{GRID_DEMO_SIZED_PATH, "1", "2"}, "explain_1x2.txt"},
        {{GRID_DEMO_SIZED_PATH, "4", "0"}, "explain_4x0.txt"},
        {{GRID_DEMO_SIZED_PATH, "3", "3"}, "explain_3x3.txt"},
        {{GRID_DEMO_SIZED_PATH, "3", "-1"}, "explain_3x-1.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const ChildResult result = explain(run_program(c.demo).out);
        EXPECT_EQ(mask_addresses(result.out), read_text(std::string(GRID_GOLDEN_DIR) + "/" + c.golden));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(Explain, DamagedTranscriptsAreRejectedAtTheFirstLineThatCannotBeRight)
{
    const Lines good = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_EQ(good.size(), 47U);
    const auto with = [&good](std::size_t line, const std::string& text) {
        Lines lines = good;
        lines[line - 1] = text;
        return lines;
    };
    const auto without = [&good](std::size_t line) {
        Lines lines = good;
        lines.erase(lines.begin() + static_cast<long>(line - 1));
        return lines;
    };
    const auto swapped = [&good](std::size_t line) {
        Lines lines = good;
        std::swap(lines[line - 1], lines[line]);
        return lines;
    };
    // A line with one of its addresses (counting from 0) moved by some bytes.
    struct Move {
        long bytes = 0;
        int address = 0;
    };
    const auto moved = [&good](std::size_t line, Move move) {
        const std::string& text = good[line - 1];
        std::istringstream words(text);
        std::string word;
        std::size_t from = 0;
        while (words >> word) {
            const std::size_t at = text.find(word, from);
            from = at + word.size();
            if (word.size() >= 6 && word.find_first_not_of("0123456789abcdef") == std::string::npos &&
                move.address-- == 0) {
                const unsigned long long address = std::stoull(word, nullptr, 16);
                std::array<char, 32> hex{};
                std::snprintf(hex.data(), hex.size(), "%llx", address + static_cast<unsigned long long>(move.bytes));
                return text.substr(0, at) + hex.data() + text.substr(from);
            }
        }
        return text;
    };
    Lines stray = good;
    stray.emplace_back("Array1");
    const Lines truncated(good.begin(), good.begin() + 44);

    struct Case {
        const char* damage;
        Lines lines;
        int line;
    };
    const std::vector<Case> cases = {
        {"a row's address changed", with(20, moved(20, {8})), 20},
        {"the grid's closing line with another address", with(17, moved(17, {16})), 17},
        {"a copied Element's address changed", with(7, moved(7, {4})), 7},
        {"a line missing", without(7), 7},
        {"two lines swapped", swapped(34), 34},
        {"a wrong length", with(3, good[2].substr(0, good[2].size() - 1) + "3"), 3},
        {"a wrong index", with(6, good[6 - 1].substr(0, good[5].find("    0 ")) + "    1   len:2"), 6},
        {"an extra blank", with(1, "arr2 new    " + good[0].substr(11)), 1},
        {"a trailing blank", with(43, "Array2 "), 43},
        {"a cell holding 2", with(36, good[35].substr(0, good[35].size() - 1) + "2"), 36},
        {"a cell outside its row's copy", with(37, moved(37, {4, 1})), 37},
        {"a row's copy in another row's block", with(13, moved(13, {-32})), 13},
        {"the value read back changed", with(42, "2"), 42},
        {"a stray line at the end", stray, 48},
        {"cut short", truncated, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        const ChildResult result = explain(join(c.lines));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind("grid_explain: line " + std::to_string(c.line) + ": expected ", 0), 0U)
            << result.err;
        // Nothing past the point it could follow.
        EXPECT_EQ(result.out_lines().size(), static_cast<std::size_t>(c.line - 1));
    }
}

// A storage failure leaves a transcript that ends in the rows' destruction, as
// the failure passes out of the grid.
TEST(Explain, TranscriptsCutShortByAStorageFailureAddUp)
{
    const Lines good = run_program({GRID_DEMO_PATH}).out_lines();
    ASSERT_EQ(good.size(), 47U);
    const auto cut = [&good](std::size_t kept, std::size_t destroyed) {
        Lines lines(good.begin(), good.begin() + static_cast<long>(kept));
        lines.insert(lines.end(), destroyed, "Array1");
        return join(lines);
    };
    struct Case {
        const char* failure;
        std::string transcript;
        std::string ending; // the summary's closing line, or the problem
    };
    const std::vector<Case> cases = {
        {"making row 2 empty", cut(0, 2), "  Ended: cut short by a storage failure, after 2 lines."},
        {"row 2's temporary", cut(17, 4),
         "  Ended: cut short by a storage failure while building row 2; 4 rows destroyed as it passed out."},
        {"row 1's copy", cut(12, 1 + 4),
         "  Ended: cut short by a storage failure while building row 1; 4 rows destroyed as it passed out."},
        {"row 1's copy, too few rows destroyed", cut(12, 1 + 1),
         "grid_explain: line 15: expected \"Array1\" for each of at least 2 rows, found the end of the input"},
        {"a cut in the middle of a row", cut(14, 4), "grid_explain: line 15: expected \"[deep_copy]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const ChildResult result = explain(c.transcript);
        if (c.ending.rfind("grid_explain:", 0) == 0) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err.rfind(c.ending, 0), 0U) << result.err;
        } else {
            EXPECT_EQ(result.status, 0) << result.err;
            ASSERT_FALSE(result.out_lines().empty());
            EXPECT_EQ(result.out_lines().back(), c.ending);
        }
    }
}

TEST(Explain, InputsThatAreNoTranscriptAreAnsweredWithoutACrash)
{
    struct Case {
        const char* input;
        std::string text;
        int status;
        std::string error;
    };
    std::string windows;
    for (const std::string& line : run_program({GRID_DEMO_PATH}).out_lines()) {
        windows += line + "\r\n";
    }
    const std::vector<Case> cases = {
        {"Windows line ends", windows, 0, ""},
        {"no input", "", 1, "grid_explain: line 1: the input is empty; "},
        {"a binary file",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             "\n",
         1, "grid_explain: line 1: expected the grid's block of rows"},
        {"a very long line", std::string(1 << 20, 'a'), 1, "grid_explain: a line longer than 4096 characters"},
        {"another program's output", "hello\n", 1, "grid_explain: line 1: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ChildResult result = explain(c.text);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err.rfind(c.error, 0), 0U) << result.err;
        EXPECT_TRUE(result.exited);
    }
}

TEST(Explain, ReadsStandardInputAsWellAsAFile)
{
    const InputFile input(demo_transcript());
    const ChildResult from_file = run_program({GRID_EXPLAIN_PATH, input.path()});
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{GRID_EXPLAIN_PATH}, std::vector<std::string>{GRID_EXPLAIN_PATH, "-"}}) {
        const ChildResult from_stdin = run_program(argv, Stdout::pipe, input.path());
        EXPECT_EQ(from_stdin.out, from_file.out);
        EXPECT_EQ(from_stdin.status, 0);
    }
}

TEST(Explain, UsageErrorsAndUnreadableFilesEndWithStatusTwo)
{
    const ChildResult help = run_program({GRID_EXPLAIN_PATH, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: grid_explain [FILE | -]\n", 0), 0U);

    struct Case {
        std::vector<std::string> argv;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{GRID_EXPLAIN_PATH, "a", "b"}, "usage: grid_explain"},
        {{GRID_EXPLAIN_PATH, "--verbose"}, "usage: grid_explain"},
        {{GRID_EXPLAIN_PATH, "/nonexistent/transcript"}, "grid_explain: cannot read /nonexistent/transcript: "},
        {{GRID_EXPLAIN_PATH, "/tmp"}, "grid_explain: cannot read /tmp: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const ChildResult result = run_program(c.argv);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(c.error, 0), 0U) << result.err;
    }
}

} // namespace
