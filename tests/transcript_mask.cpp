// SPDX-License-Identifier: MIT
#include "transcript_mask.h"

#include "trace_forms.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Rewrites a transcript in one pass from left to right, copying its text and putting a name in
// place of each address. At the start of a line, mask_addresses asks reports_new_block whether the
// line's first address opens a new name. A Namer, one for each call, keeps the addresses named so
// far; names are numbered by first appearance, so the order of the pass decides the result.
constexpr std::size_t min_address_digits = 6;
// Farther than this from every named address, an address gets a name of its own.
constexpr std::uintmax_t max_offset = 4096;

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Also where the transcript line stands inside a longer one, as in an
// explanation of it.
bool reports_new_block(const std::string& line)
{
    for (const char* format : {trace_forms::block_of_rows, trace_forms::copy_block, trace_forms::request}) {
        if (line.find(trace_forms::fixed(format, 0)) != std::string::npos) {
            return true;
        }
    }
    const std::string_view element = trace_forms::fixed(trace_forms::temporary_element, 0);
    const std::size_t at = line.find(element);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t index = line.find_first_not_of("0123456789abcdef", at + element.size());
    // Only Element 0 opens a block, so the text after the address must be the fixed piece, a 0,
    // and the next fixed piece. Element 10 fails at its first digit.
    const std::string element_zero = std::string(trace_forms::fixed(trace_forms::temporary_element, 1)) + "0" +
                                     std::string(trace_forms::fixed(trace_forms::temporary_element, 2));
    return line.compare(index, element_zero.size(), element_zero) == 0;
}

class Namer {
public:
    std::string fresh(std::uintmax_t address)
    {
        names_.push_back(address);
        return "@" + std::to_string(names_.size());
    }

    // With @1 at 0x100000 and @2 at 0x200000, the address 0x200010 becomes "@2+16". An address
    // exactly 4096 bytes past a name still counts as near; one byte more gets a fresh name.
    std::string relative(std::uintmax_t address)
    {
        // 0 means that no name is near enough, which is why a match is stored as k + 1, the number
        // in its name.
        std::size_t best = 0;
        std::uintmax_t best_offset = max_offset;
        for (std::size_t k = 0; k < names_.size(); ++k) {
            // Later names win ties: an address released and taken again is
            // the newer block.
            if (names_[k] <= address && address - names_[k] <= best_offset) {
                best = k + 1;
                best_offset = address - names_[k];
            }
        }
        if (best == 0) {
            return fresh(address);
        }
        const std::string name = "@" + std::to_string(best);
        return best_offset == 0 ? name : name + "+" + std::to_string(best_offset);
    }

private:
    std::vector<std::uintmax_t> names_;
};

} // namespace

std::string mask_addresses(const std::string& transcript)
{
    Namer namer;
    std::string masked;
    std::size_t line_start = 0;
    bool new_block_line = false;
    std::size_t i = 0;
    while (i < transcript.size()) {
        if (i == line_start) {
            const std::size_t line_end = transcript.find('\n', i);
            new_block_line = reports_new_block(transcript.substr(i, line_end - i));
        }
        const bool at_token_start = i == line_start || transcript[i - 1] == ' ' || transcript[i - 1] == '"';
        std::size_t end = i;
        while (end < transcript.size() && is_hex_digit(transcript[end])) {
            ++end;
        }
        // A colon follows the address of the lab's give-backs that say why.
        const bool at_token_end = end == transcript.size() || transcript[end] == ' ' || transcript[end] == '\n' ||
                                  transcript[end] == '"' || transcript[end] == ':';
        // Shorter runs, such as element numbers and sizes, are copied as they are.
        if (at_token_start && at_token_end && end - i >= min_address_digits) {
            const std::uintmax_t address = std::stoull(transcript.substr(i, end - i), nullptr, 16);
            masked += new_block_line ? namer.fresh(address) : namer.relative(address);
            // Only the first address of such a line opens a name; later ones are written relative
            // to it or to an earlier one.
            new_block_line = false;
            i = end;
            continue;
        }
        if (transcript[i] == '\n') {
            line_start = i + 1;
        }
        masked += transcript[i];
        ++i;
    }
    return masked;
}
