// SPDX-License-Identifier: MIT
#include "../src/lab/mistake.h"
#include "child_process.h"
#include "expected_lines.h"
#include "form_regex.h"
#include "harness/program_runs.h"
#include "storage_lines.h"
#include "text_file.h"
#include "trace_forms.h"
#include "transcript_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string source_dir()
{
    return std::string(GRID_GOLDEN_DIR) + "/../..";
}

constexpr const char* failure_line = "grid_demo: the grid could not be built: std::bad_alloc";

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the run's words, then the mistakes to add
Lines with_mistakes(Lines arguments, const Lines& mistakes)
{
    for (const std::string& mistake : mistakes) {
        arguments.push_back("--mistake");
        arguments.push_back(mistake);
    }
    return arguments;
}

// The masking names an address only where a blank, a quote or the line's end
// follows it; in "give back ADDRESS: why" a colon does.
std::string masked(std::string text)
{
    const std::vector<std::string> reasons = {std::string(trace_forms::fixed(trace_forms::given_back_before, 1)),
                                              std::string(trace_forms::fixed(trace_forms::not_a_start, 1))};
    for (const std::string& reason : reasons) {
        for (std::size_t at = text.find(reason); at != std::string::npos; at = text.find(reason, at + 2)) {
            text.insert(at, " ");
        }
    }
    text = mask_addresses(text);
    for (const std::string& reason : reasons) {
        for (std::size_t at = text.find(" " + reason); at != std::string::npos; at = text.find(" " + reason, at)) {
            text.erase(at, 1);
        }
    }
    return text;
}

std::string joined(const Lines& words, const char* between)
{
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : between) + word;
    }
    return text;
}

// Each mistake alone, and two pairs of them.
std::vector<Lines> mistake_sets()
{
    return {
        {"shallow-copy"},           {"leak"}, {"keep-old-block"}, {"scalar-delete"}, {"shallow-copy", "scalar-delete"},
        {"leak", "keep-old-block"},
    };
}

TEST(Mistakes, EachMistakeWritesItsGoldenTranscript)
{
    for (const Lines& mistakes : mistake_sets()) {
        for (const std::string size : {"2x2", "4x2"}) {
            for (const bool requests : {false, true}) {
                const std::string name =
                    "mistake_" + joined(mistakes, "+") + "_" + size + (requests ? "_requests" : "") + ".txt";
                SCOPED_TRACE(name);
                Lines arguments = with_mistakes({size.substr(0, 1), size.substr(2)}, mistakes);
                if (requests) {
                    arguments.emplace_back("--requests");
                }
                const ChildResult result = run_lab(arguments, requests ? Stdout::with_stderr : Stdout::pipe);
                EXPECT_EQ(masked(result.out), read_text(std::string(GRID_GOLDEN_DIR) + "/" + name));
                EXPECT_EQ(result.err, "");
                EXPECT_TRUE(result.exited);
                EXPECT_EQ(result.status, 0);
            }
        }
    }
}

// The allocator's account of a run, from its lines: every give-back names a
// block at its start, "given back before" only a block given back already,
// "not the start" the request the address lies in, and the blocks still held
// at the end are exactly those never given back, in request order (none when
// exit ends the run).
class Account {
public:
    // The fault this line shows, or "".
    std::string read(const std::string& line)
    {
        static const std::regex again(form_regex(trace_forms::given_back_before));
        static const std::regex inside(form_regex(trace_forms::not_a_start));
        const StorageLine parsed = storage_line(line);
        std::smatch match;
        if (parsed.kind == StorageLine::Kind::request) {
            in_order_.push_back(parsed);
            return held_.insert(parsed.address).second ? "" : "handed out twice";
        }
        if (parsed.kind == StorageLine::Kind::give_back) {
            const bool held = held_.erase(parsed.address) != 0 && still_held_.empty();
            given_back_.insert(parsed.address);
            return held ? "" : "not a block held";
        }
        if (std::regex_match(line, match, again)) {
            return given_back_.count(match[1]) != 0 && held_.count(match[1]) == 0 ? "" : "not a block given back";
        }
        if (std::regex_match(line, match, inside)) {
            return inside_request(match);
        }
        if (line.rfind(trace_forms::fixed(trace_forms::still_held, 0), 0) == 0) {
            still_held_.push_back(line);
        }
        return "";
    }

    [[nodiscard]] Lines still_held() const
    {
        return still_held_;
    }

    [[nodiscard]] Lines never_given_back() const
    {
        Lines lines;
        for (const StorageLine& request : in_order_) {
            if (held_.count(request.address) != 0) {
                lines.push_back(still_held_line(request.number, request.bytes, request.address));
            }
        }
        return lines;
    }

private:
    // The address, the bytes into the request and the request's number.
    [[nodiscard]] std::string inside_request(const std::smatch& match) const
    {
        const std::uint64_t at = std::stoull(match[1], nullptr, 16);
        const std::uint64_t offset = std::stoull(match[2]);
        const std::uint64_t number = std::stoull(match[3]);
        if (number == 0 || number > in_order_.size()) {
            return "no such request";
        }
        const StorageLine& request = in_order_[number - 1];
        const std::uint64_t start = std::stoull(request.address, nullptr, 16);
        return at == start + offset && offset > 0 && offset < request.bytes ? "" : "not inside that request";
    }

    std::vector<StorageLine> in_order_;
    std::set<std::string> held_;
    std::set<std::string> given_back_;
    Lines still_held_;
};

// The first fault in the account of the run, or "".
std::string account_fault(const Lines& lines, bool returns = true)
{
    Account account;
    for (const std::string& line : lines) {
        std::string fault = account.read(line);
        if (!fault.empty()) {
            return fault.insert(0, line + ": ");
        }
    }
    const Lines expected = returns ? account.never_given_back() : Lines{};
    return account.still_held() == expected ? "" : "still held at the end: " + joined(account.still_held(), "; ");
}

// A lab line of a mistaken run, or the run's own report.
bool lab_line(const std::string& line)
{
    // The words of a request begin a failed one's too, and a give-back's those
    // of the give-backs that say why.
    for (const char* format :
         {trace_forms::request, trace_forms::give_back, trace_forms::still_held, trace_forms::no_request_failed}) {
        if (line.rfind(trace_forms::fixed(format, 0), 0) == 0) {
            return true;
        }
    }
    return line == failure_line;
}

TEST(Mistakes, TheAllocatorsAccountOfEachMistakenRunAddsUp)
{
    for (const Lines& mistakes : mistake_sets()) {
        // A grid of one row, or of rows of no Elements, fails the final read:
        // exit ends the run.
        for (const auto& [size, returns] : {std::pair<Lines, bool>{{"2", "2"}, true},
                                            {{"4", "2"}, true},
                                            {{"3", "3"}, true},
                                            {{"1", "2"}, false},
                                            {{"3", "0"}, false}}) {
            SCOPED_TRACE(joined(mistakes, "+") + " " + joined(size, " x "));
            Lines arguments = with_mistakes(size, mistakes);
            arguments.emplace_back("--requests");
            const ChildResult result = run_lab(arguments, Stdout::pipe);
            EXPECT_EQ(account_fault(result.err_lines(), returns), "");
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.status, returns ? 0 : 1);
        }
    }
}

// Every request of a 2 x 2 grid fails in turn under each mistake; past the
// last one the run is normal. Without --requests standard error holds the
// program's report alone; with them, every line there is the lab's and the
// account adds up.
TEST(Mistakes, EveryFailingRequestOfA2x2GridUnderEachMistakeEndsAsTheProgramSays)
{
    // A shallow copy asks for no copy of its own: 5 requests, not 7.
    const std::map<std::string, std::uint64_t> made = {
        {"shallow-copy", 5},
        {"leak", 7},
        {"keep-old-block", 7},
        {"scalar-delete", 7},
        {"shallow-copy+scalar-delete", 5},
        {"leak+keep-old-block", 7},
    };
    for (const Lines& mistakes : mistake_sets()) {
        const std::uint64_t requests = made.at(joined(mistakes, "+"));
        for (std::uint64_t n = 1; n <= 8; ++n) {
            SCOPED_TRACE(joined(mistakes, "+") + ", request " + std::to_string(n));
            const bool fails = n <= requests;
            const Lines arguments = with_mistakes({"2", "2", "--fail-request", std::to_string(n)}, mistakes);
            const ChildResult quiet = run_lab(arguments, Stdout::pipe);
            EXPECT_EQ(quiet.err, fails ? std::string(failure_line) + "\n" : no_request_failed_line(requests) + "\n");
            EXPECT_TRUE(quiet.exited);
            EXPECT_EQ(quiet.status, fails ? 1 : 0);

            Lines told = arguments;
            told.emplace_back("--requests");
            const ChildResult result = run_lab(told, Stdout::pipe);
            EXPECT_EQ(masked(result.out), masked(quiet.out));
            const Lines err = result.err_lines();
            for (const std::string& line : err) {
                EXPECT_TRUE(lab_line(line)) << line;
            }
            EXPECT_EQ(account_fault(err), "");
            const std::vector<StorageLine> asked = requests_of(err);
            ASSERT_EQ(asked.size(), fails ? n : requests);
            EXPECT_EQ(asked.back().kind == StorageLine::Kind::failed_request, fails);
            EXPECT_EQ(result.status, quiet.status);
        }
    }
}

// With every mistake switched off, a mistaken header is the real one: the
// lines that differ are the mistakes, each marked, and the namespace and the
// switch around them.
std::string switched_off(const std::string& mistaken, std::set<std::string>& marked)
{
    static const std::regex mark(R"( *// Mistake: ([a-z-]+): .*)");
    static const std::regex makes(R"(( *)if \((!?)mistakes\.has\(Mistake::([a-z_]+)\)\) \{)");
    const std::set<std::string> frame = {
        "#include \"../mistake.h\"", "namespace mistaken {",
        "} // namespace mistaken",   "// The mistakes the containers below make; set before the run.",
        "inline Mistakes mistakes;", "// The analyser finds the mistakes below, which are there on purpose."};
    static const std::regex analyser(R"(// NOLINT(BEGIN|END)\(clang-analyzer-[a-zA-Z.,-]+\))");
    std::istringstream lines(mistaken);
    std::string real;
    std::string line;
    bool blank = false;
    const auto keep = [&](const std::string& kept) {
        if (!kept.empty() || !blank) {
            real += kept + "\n";
        }
        blank = kept.empty();
    };
    while (std::getline(lines, line)) {
        std::smatch match;
        if (frame.count(line) != 0 || std::regex_match(line, analyser)) {
            continue;
        }
        if (!std::regex_match(line, match, mark)) {
            keep(std::regex_replace(line, std::regex("GRID_LAB_MISTAKEN_"), "GRID_"));
            continue;
        }
        const std::string name = match[1];
        std::string condition;
        if (!std::getline(lines, condition) || !std::regex_match(condition, match, makes)) {
            return "no switch follows the mistake " + name;
        }
        std::string switch_name = match[3];
        std::replace(switch_name.begin(), switch_name.end(), '_', '-');
        if (switch_name != name) {
            return "another mistake's switch follows the mistake " + name;
        }
        marked.insert(name);
        std::string end = match[1];
        end += "}";
        const bool body_is_real = match[2] == "!";
        while (std::getline(lines, line) && line != end) {
            if (body_is_real) {
                keep(line.substr(4));
            }
        }
    }
    return real;
}

TEST(Mistakes, TheMistakenContainersDifferFromTheRealOnesOnlyInTheirMarkedMistakes)
{
    std::set<std::string> marked;
    for (const std::string header : {"array1d.h", "array2d.h"}) {
        SCOPED_TRACE(header);
        const std::string real = read_text(source_dir() + "/include/grid_demo/" + header);
        const std::string mistaken = read_text(source_dir() + "/src/lab/mistaken/" + header);
        ASSERT_FALSE(real.empty());
        ASSERT_NE(mistaken, real);
        EXPECT_EQ(switched_off(mistaken, marked), real);
    }
    std::set<std::string> every;
    for (const Mistake mistake : all_mistakes) {
        every.insert(std::string(mistake_name(mistake)));
    }
    EXPECT_EQ(marked, every);
}

} // namespace
