// SPDX-License-Identifier: MIT
#include "ownership.h"

#include "number_text.h"

#include <algorithm>
#include <utility>

namespace {

std::string name_of(const BlockName& block)
{
    std::string text;
    append_name(text, block);
    return text;
}

std::string line_label(std::int64_t line)
{
    return "line " + decimal(line);
}

// The kinds of block a row holds, in two bits.
constexpr std::uint64_t low_bits = 2;
constexpr std::uint64_t two_bits = 3;
constexpr std::uint64_t kind_and_how_bits = 2 * low_bits;

std::uint64_t kind_code(char kind)
{
    switch (kind) {
    case 'Z':
        return 0;
    case 'T':
        return 1;
    default:
        return 2;
    }
}

char kind_of_code(std::uint64_t code)
{
    switch (code) {
    case 0:
        return 'Z';
    case 1:
        return 'T';
    default:
        return 'E';
    }
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
Ownership::Holding::Holding(char kind, How how, std::int64_t taken, std::int64_t since_line)
    : taken_kind_how((static_cast<std::uint64_t>(taken) << kind_and_how_bits) |
                     (static_cast<std::uint64_t>(how) << low_bits) | kind_code(kind)),
      since(since_line)
{
}

char Ownership::Holding::kind() const
{
    return kind_of_code(taken_kind_how & two_bits);
}

Ownership::How Ownership::Holding::how() const
{
    return static_cast<How>((taken_kind_how >> low_bits) & two_bits);
}

std::int64_t Ownership::Holding::taken() const
{
    return static_cast<std::int64_t>(taken_kind_how >> kind_and_how_bits);
}

Ownership::Holding& Ownership::row_at(std::int64_t row)
{
    const auto at = static_cast<std::size_t>(row);
    if (at >= rows_.size()) {
        rows_.resize(at + 1);
    }
    return rows_[at];
}

void Ownership::holds(std::int64_t row, const BlockName& block, How how, std::int64_t taken, std::int64_t since)
{
    row_at(row) = Holding(block.kind, how, taken, since);
}

void Ownership::given_back(const BlockName& block, std::int64_t line)
{
    // Only row i can hold a block named for row i.
    if (block.kind == 'G' || block.row < 0 || static_cast<std::size_t>(block.row) >= rows_.size()) {
        return;
    }
    Holding& holding = rows_[static_cast<std::size_t>(block.row)];
    if (holding.kind() == block.kind && holding.gone_on == 0) {
        holding.gone_on = line;
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                             std::int64_t line)
{
    holds(row, temporary, How::kept, taken, assigned);
    Named named;
    named.kind = FaultKind::shallow_copy;
    named.block = temporary;
    named.row = row;
    named.line = line;
    named.taken = taken;
    named.since = assigned;
    name(named);
}

void Ownership::written(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    if (holding.gone_on == 0) {
        return;
    }
    name(Named{FaultKind::use_after_give_back, holding.how(), block_of(row), row, line, holding.taken(), holding.since,
               holding.gone_on, 0});
}

bool Ownership::destroyed(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    if (holding.gone_on == 0) {
        return true;
    }
    name(Named{FaultKind::double_give_back, holding.how(), block_of(row), row, line, holding.taken(), holding.since,
               holding.gone_on, 0});
    return false;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the line
void Ownership::never_destroyed(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    name(Named{FaultKind::never_destroyed, holding.how(), block_of(row), row, line, holding.taken(), holding.since,
               holding.gone_on, 0});
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the distance, then the lines in the order they came
void Ownership::not_the_start(std::uint64_t offset, std::int64_t taken, std::int64_t line)
{
    Named named;
    named.kind = FaultKind::not_the_start;
    named.block = BlockName{'G', 0};
    named.line = line;
    named.taken = taken;
    named.number = offset;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the request, then the lines in the order they came
void Ownership::leak(const BlockName& block, std::int64_t request, std::int64_t taken, std::int64_t line)
{
    Named named;
    named.kind = FaultKind::leak;
    named.block = block;
    named.line = line;
    named.taken = taken;
    named.number = static_cast<std::uint64_t>(request);
    name(named);
}

void Ownership::name(const Named& fault)
{
    named_.push_back(fault);
    fresh_ = true;
}

std::string Ownership::how_held(const Named& fault)
{
    const std::string which = "row " + decimal(fault.row);
    const std::string block = name_of(fault.block);
    const std::string since = " (" + line_label(fault.since) + ")";
    switch (fault.how) {
    case How::kept:
        return which + " kept the temporary's block " + block + since;
    case How::copy:
        return which + " holds its own block " + block + since;
    case How::empty:
        break;
    }
    return which + " holds its empty block " + block + since;
}

std::string Ownership::words(const Named& fault)
{
    switch (fault.kind) {
    case FaultKind::shallow_copy:
        return "a shallow copy: row " + decimal(fault.row) + " now shares the temporary's block " +
               name_of(fault.block) + ": its operator= (" + line_label(fault.since) + ") made no copy";
    case FaultKind::use_after_give_back:
        return "a use after give-back: " + how_held(fault) + "; " + line_label(fault.gone_on) +
               " gave it back; this line writes into it";
    case FaultKind::double_give_back:
        return "a double give-back: " + how_held(fault) + "; " + line_label(fault.gone_on) +
               " gave it back; this line gives it back again";
    case FaultKind::never_destroyed: {
        std::string text = "a row never destroyed: row " + decimal(fault.row) + "'s destructor never runs, ";
        if (fault.gone_on == 0) {
            text += "so its block " + name_of(fault.block) + " is left behind";
        } else {
            text += "and its block " + name_of(fault.block) + " went back on " + line_label(fault.gone_on);
        }
        return text;
    }
    case FaultKind::not_the_start: {
        std::string text = "storage given back from a place that is not its start: the block of rows G goes back "
                           "from row 0 at G0";
        if (fault.number > 0) {
            text += ", " + count_text(fault.number) + " bytes past its start";
        }
        return text + ", as delete gives back what new[] took; the block stays held";
    }
    case FaultKind::leak:
        break;
    }
    return "a leak: " + name_of(fault.block) + ", taken by request " +
           decimal(static_cast<std::int64_t>(fault.number)) + " (" + line_label(fault.taken) +
           "), was never given back";
}

// The line that proves it, then the others in order, each once; a line not
// known (0) is left out.
std::vector<std::int64_t> Ownership::lines_of(const Named& fault)
{
    std::vector<std::int64_t> lines{fault.line, fault.taken};
    switch (fault.kind) {
    case FaultKind::shallow_copy:
        lines.push_back(fault.since);
        break;
    case FaultKind::use_after_give_back:
    case FaultKind::double_give_back:
    case FaultKind::never_destroyed:
        lines.push_back(fault.since);
        lines.push_back(fault.gone_on);
        break;
    case FaultKind::not_the_start:
    case FaultKind::leak:
        break;
    }
    const std::int64_t proof = lines.front();
    std::sort(lines.begin() + 1, lines.end());
    lines.erase(std::unique(lines.begin() + 1, lines.end()), lines.end());
    lines.erase(std::remove_if(lines.begin() + 1, lines.end(),
                               [proof](std::int64_t line) {
                                   return line <= 0 || line == proof;
                               }),
                lines.end());
    return lines;
}

Fault Ownership::fault(std::size_t index) const
{
    const Named& named = named_.at(index);
    return Fault{named.kind, named.block, lines_of(named), words(named)};
}

std::vector<Fault> Ownership::all() const
{
    std::vector<Fault> faults;
    faults.reserve(named_.size());
    for (std::size_t k = 0; k < named_.size(); ++k) {
        faults.push_back(fault(k));
    }
    return faults;
}

void Ownership::take_new(std::vector<Fault>& to)
{
    for (; told_ < named_.size(); ++told_) {
        to.push_back(fault(told_));
    }
    fresh_ = false;
}
