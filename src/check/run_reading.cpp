// SPDX-License-Identifier: MIT
#include "run_reading.h"

#include "json_view.h"
#include "line_source.h"
#include "record.h"
#include "transcript_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

namespace {

// Keeps the faults of the summary; grid_check tells no line.
class FaultsView final : public View {
public:
    // The view fills the caller's RunReading while the reader runs, so that object must outlive
    // the view.
    explicit FaultsView(RunReading& reading) : reading_(reading) {}

    [[nodiscard]] bool wants_lines() const override
    {
        return false;
    }
    void line(const LineRecord& /*record*/) override {}
    void summary(const Summary& summary) override
    {
        summary.faults.each([this](const Fault& fault) {
            reading_.faults.push_back(found(fault));
        });
        summary.possible.each([this](const Fault& fault) {
            reading_.possible.push_back(found(fault));
        });
    }
    // Nothing is kept here, because read_transcript takes the problem from the reader's outcome
    // instead.
    void problem(const Problem& /*problem*/) override {}

private:
    static FoundFault found(const Fault& fault)
    {
        // A fault stands at the first of its lines. One that names no line gets 0, since front()
        // of an empty list is undefined.
        return FoundFault{fault.lines.empty() ? 0 : fault.lines.front(), fault_name(fault.kind), fault.text};
    }
    RunReading& reading_;
};

// unique_ptr calls its deleter only for a pointer that is not null, so a failed fopen never
// reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const
    {
        std::fclose(file);
    }
};

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the text, then its start
bool starts_with(std::string_view text, std::string_view start)
{
    // substr cuts at the text's end, so a text shorter than start compares unequal rather than
    // reading past it.
    return text.substr(0, start.size()) == start;
}

bool is_library_line(std::string_view line)
{
    return starts_with(line, "grid_lab: ") || starts_with(line, "grid_requests: ");
}

bool is_alphanumeric(char c)
{
    // The cast matters where char is signed: a byte above 127 would arrive as a negative value,
    // for which isalnum is undefined.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

constexpr int hexadecimal = 16;
constexpr std::size_t hex_digits = 16; // of a 64-bit address

bool is_hex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The line with each address, a run of at least 6 hexadecimal digits, 0x
// and all, as <address>.
std::string masked(std::string_view line)
{
    // Counted without the 0x, so 0x1f, with two digits, stays as written.
    constexpr std::size_t shortest_address = 6;
    std::string out;
    std::size_t k = 0;
    while (k < line.size()) {
        std::size_t start = k;
        if (line.substr(k, 2) == "0x" || line.substr(k, 2) == "0X") {
            start = k + 2;
        }
        std::size_t end = start;
        while (end < line.size() && is_hex(line[end])) {
            ++end;
        }
        // The run must be a whole word. When it is not, the loop below copies one character and
        // tries again from the next, which then has a letter or digit before it; so the tail of a
        // longer word such as xdeadbeef is not masked either.
        const bool word_start = k == 0 || !is_alphanumeric(line[k - 1]);
        const bool word_end = end == line.size() || !is_alphanumeric(line[end]);
        // With "at 0x55d0c0a1 now", k is 3, start is 5 and end is 13: eight digits between two
        // spaces, so the line becomes "at <address> now". A decimal number of six digits or more
        // matches too.
        if (word_start && word_end && end - start >= shortest_address) {
            out += "<address>";
            k = end;
        } else {
            out += line[k];
            ++k;
        }
    }
    return out;
}

// The text is a view into the run it was cut from, and holds only as long as that run does.
struct NumberedLine {
    std::int64_t number = 0;
    std::string_view text;
};

std::vector<NumberedLine> program_lines(std::string_view run)
{
    std::vector<NumberedLine> lines;
    std::int64_t number = 0;
    std::size_t at = 0;
    while (at < run.size()) {
        std::size_t end = run.find('\n', at);
        if (end == std::string_view::npos) {
            end = run.size();
        }
        ++number;
        const std::string_view line = run.substr(at, end - at);
        if (!is_library_line(line)) {
            lines.push_back(NumberedLine{number, line});
        }
        // A newline at the very end puts at on run.size() and ends the loop, so no empty last line
        // is added; line_count counts the same way.
        at = end + 1;
    }
    return lines;
}

} // namespace

RunReading read_transcript(const std::string& path)
{
    RunReading reading;
    const std::unique_ptr<std::FILE, FileCloser> input(std::fopen(path.c_str(), "rb"));
    if (!input) {
        reading.read = false;
        return reading;
    }
    FaultsView view(reading);
    LineSource lines(input.get());
    TranscriptReader reader(lines, view);
    const TranscriptReader::Outcome outcome = reader.read();
    if (outcome.result == TranscriptReader::Result::read_error) {
        reading.read = false;
    } else if (outcome.result == TranscriptReader::Result::inconsistent) {
        // The faults the view gathered do not stand for a transcript that contradicts itself, so
        // they are dropped and the caller gets the problem alone.
        reading.consistent = false;
        reading.problem = outcome.problem.message;
        reading.faults.clear();
        reading.possible.clear();
    }
    return reading;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the run, then what it is held to
Difference first_difference(std::string_view run, std::string_view reference)
{
    const std::vector<NumberedLine> ran = program_lines(run);
    const std::vector<NumberedLine> expected = program_lines(reference);
    // One past the last expected line that starts as a cell's line does, as an index into the
    // filtered lines and not a line number; 0 when there is none. If the last such line has index
    // 2, cells_end is 3, and a difference at index 3 is after the cells while one at index 2 is
    // not.
    std::size_t cells_end = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        cells_end = starts_with(expected[k].text, "main    ") ? k + 1 : cells_end;
    }
    // Lines are paired by position, up to the end of the longer list, so a line added or left out
    // makes the difference at that place, and a run that stops early differs where the reference
    // goes on.
    for (std::size_t k = 0; k < ran.size() || k < expected.size(); ++k) {
        if (k < ran.size() && k < expected.size() && masked(ran[k].text) == masked(expected[k].text)) {
            continue;
        }
        Difference difference;
        // A run that ended too soon has no line to point at, so the difference is put just after
        // its last line, library lines included.
        difference.line = k < ran.size() ? ran[k].number : line_count(run) + 1;
        difference.expected = k < expected.size() ? masked(expected[k].text) : "the end of the transcript";
        // The learner's line is given as the run wrote it, addresses and all; the expected one is
        // masked above, as its addresses belong to another run.
        difference.found = k < ran.size() ? std::string(ran[k].text) : "the end of the transcript";
        difference.after_the_cells = cells_end > 0 && k >= cells_end;
        return difference;
    }
    // Every pair matched. verdict_of takes a difference whose line is 0 to mean none.
    return Difference{};
}

std::string address_form(std::string_view run)
{
    constexpr std::string_view grid_line = "arr2 new   ";
    constexpr std::string_view cell_line = "main    ";
    std::string_view grid;
    std::string_view row; // the driver's, written in full
    for (const NumberedLine& line : program_lines(run)) {
        if (grid.empty() && line.text.substr(0, grid_line.size()) == grid_line) {
            grid = line.text.substr(grid_line.size());
        } else if (row.empty() && line.text.substr(0, cell_line.size()) == cell_line) {
            row = line.text.substr(cell_line.size());
            // The address ends at the first space. With no space, find gives npos and the whole
            // rest is kept.
            row = row.substr(0, row.find(' '));
        }
    }
    if (grid.substr(0, 2) == "0x") {
        return "p";
    }
    constexpr std::size_t low32_digits = 8;
    // A driver's address of 12 digits beside a grid's of 8 gives "low32". When the driver's own
    // has 8 digits or fewer, nothing shows that the grid's was cut, and the answer is "full", as
    // it is when either line is missing.
    return row.size() > low32_digits && !grid.empty() && grid.size() <= low32_digits ? "low32" : "full";
}

std::string library_lines_in_low32(std::string_view run)
{
    constexpr std::uint64_t low_32_bits = 0xFFFFFFFFU;
    std::string out;
    out.reserve(run.size());
    std::size_t at = 0;
    while (at < run.size()) {
        std::size_t end = run.find('\n', at);
        // The newline stays with its line, so the pieces joined again give the run back unchanged
        // but for the addresses, and a last line without a newline gains none.
        end = end == std::string_view::npos ? run.size() : end + 1;
        std::string line(run.substr(at, end - at));
        at = end;
        if (!is_library_line(line)) {
            out += line;
            continue;
        }
        // The address follows " bytes at " or "give back ", in hexadecimal.
        for (const std::string_view before : {std::string_view(" bytes at "), std::string_view("give back ")}) {
            const std::size_t found = line.find(before);
            if (found == std::string::npos) {
                continue;
            }
            const std::size_t start = found + before.size();
            std::size_t stop = start;
            while (stop < line.size() && is_hex(line[stop])) {
                ++stop;
            }
            // stoull throws when it is given no digits, so a phrase with no hexadecimal digit
            // after it is left alone.
            if (stop > start) {
                const std::uint64_t address = std::stoull(line.substr(start, stop - start), nullptr, hexadecimal);
                std::array<char, hex_digits + 1> low{};
                // No zeros are put in front, as %x puts none: 7f0000000010 becomes 10.
                std::snprintf(low.data(), low.size(), "%llx", static_cast<unsigned long long>(address & low_32_bits));
                line.replace(start, stop - start, low.data());
            }
        }
        out += line;
    }
    return out;
}

std::int64_t line_count(std::string_view run)
{
    const auto count = static_cast<std::int64_t>(std::count(run.begin(), run.end(), '\n'));
    // A last line without its newline still counts: "a\nb" and "a\nb\n" both have 2 lines, and an
    // empty run has 0.
    return count + (!run.empty() && run.back() != '\n' ? 1 : 0);
}

std::int64_t requests_made(std::string_view run)
{
    std::int64_t count = 0;
    for (std::size_t at = run.find("grid_lab: request "); at != std::string_view::npos;
         at = run.find("grid_lab: request ", at + 1)) {
        // Only a match at the start of a line counts, not the same words inside one. Testing for 0
        // first keeps run[at - 1] inside the text.
        count += at == 0 || run[at - 1] == '\n' ? 1 : 0;
    }
    return count;
}
