// SPDX-License-Identifier: MIT
#include "ownership.h"

#include "number_text.h"

#include <algorithm>
#include <iterator>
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

// Why a give-back that only a destructor's line shows proves nothing: a
// destructor that keeps its block writes the very same line.
constexpr const char* unseen_give_back =
    "a destructor that keeps its block writes the same lines, so only the lab's lines (grid_lab --requests) or the C "
    "library's report can tell";

} // namespace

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
    row_at(row) = Holding{block.kind, how, taken, since, 0};
}

void Ownership::given_back(const BlockName& block, std::int64_t line, bool shown)
{
    // Only row i can hold a block named for row i.
    if (block.kind == 'G' || block.row < 0 || static_cast<std::size_t>(block.row) >= rows_.size()) {
        return;
    }
    Holding& holding = rows_[static_cast<std::size_t>(block.row)];
    if (holding.kind == block.kind && holding.gone_on == 0) {
        holding.gone_on = line;
        holding.gone_shown = shown;
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                             std::int64_t line)
{
    holds(row, temporary, How::kept, taken, assigned);
    name(FaultKind::shallow_copy, temporary, {line, taken, assigned},
         "a shallow copy: row " + decimal(row) + " now shares the temporary's block " + name_of(temporary) +
             ": its operator= (" + line_label(assigned) + ") made no copy");
}

std::string Ownership::how_held(std::int64_t row, const Holding& holding)
{
    const std::string which = "row " + decimal(row);
    const std::string block = name_of(BlockName{holding.kind, row});
    const std::string since = " (" + line_label(holding.since) + ")";
    switch (holding.how) {
    case How::kept:
        return which + " kept the temporary's block " + block + since;
    case How::copy:
        return which + " holds its own block " + block + since;
    case How::empty:
        break;
    }
    return which + " holds its empty block " + block + since;
}

void Ownership::written(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    if (holding.gone_on == 0) {
        return;
    }
    if (!holding.gone_shown) {
        name(FaultKind::use_after_give_back, block_of(row), {line, holding.taken, holding.since, holding.gone_on},
             "a use after give-back, if " + line_label(holding.gone_on) +
                 " gave the block back: " + how_held(row, holding) + "; this line writes into it; " + unseen_give_back,
             true);
        return;
    }
    name(FaultKind::use_after_give_back, block_of(row), {line, holding.taken, holding.since, holding.gone_on},
         "a use after give-back: " + how_held(row, holding) + "; " + line_label(holding.gone_on) +
             " gave it back; this line writes into it");
}

bool Ownership::destroyed(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    if (holding.gone_on == 0) {
        return true;
    }
    if (!holding.gone_shown) {
        name(FaultKind::double_give_back, block_of(row), {line, holding.taken, holding.since, holding.gone_on},
             "a double give-back, if " + line_label(holding.gone_on) +
                 " gave the block back: " + how_held(row, holding) + "; this line gives it back; " + unseen_give_back,
             true);
        return false;
    }
    name(FaultKind::double_give_back, block_of(row), {line, holding.taken, holding.since, holding.gone_on},
         "a double give-back: " + how_held(row, holding) + "; " + line_label(holding.gone_on) +
             " gave it back; this line gives it back again");
    return false;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the line
void Ownership::never_destroyed(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    std::string text = "a row never destroyed: row " + decimal(row) + "'s destructor never runs, ";
    if (holding.gone_on == 0) {
        text += "so its block " + name_of(block_of(row)) + " is left behind";
    } else {
        text += "and its block " + name_of(block_of(row)) + " went back on " + line_label(holding.gone_on);
    }
    name(FaultKind::never_destroyed, block_of(row), {line, holding.taken, holding.since, holding.gone_on},
         std::move(text));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the distance, then the lines in the order they came
void Ownership::not_the_start(std::uint64_t offset, std::int64_t taken, std::int64_t line)
{
    std::string text = "storage given back from a place that is not its start: the block of rows G goes back from "
                       "row 0 at G0";
    if (offset > 0) {
        text += ", " + count_text(offset) + " bytes past its start";
    }
    text += ", as delete gives back what new[] took; the block stays held";
    name(FaultKind::not_the_start, BlockName{'G', 0}, {line, taken}, std::move(text));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::maybe_not_the_start(std::int64_t last_row, std::int64_t taken, std::int64_t line)
{
    name(FaultKind::not_the_start, BlockName{'G', 0}, {line, taken},
         "delete for delete[], if this line destroys row 0, not row " + decimal(last_row) +
             ": a grid given back with delete destroys row 0 alone and gives the block of rows G back from row 0, "
             "not its start, and writes the very lines of one whose run stopped after its last row; only the lab's "
             "lines (grid_lab --requests) or the C library's report can tell",
         true);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the Element, then the length, as the line gives them
void Ownership::past_the_block(const BlockName& block, std::int64_t element, std::int64_t length, std::int64_t taken,
                               std::int64_t line, bool copied)
{
    const std::string where = "Element " + decimal(element) + " of " + name_of(block) + ", a block of " +
                              decimal(length) + (length == 1 ? " Element" : " Elements") + ", lies " +
                              (element == length ? "just past its end" : "past its end");
    if (copied) {
        name(FaultKind::write_past_block, block, {line, taken},
             "a write past the block: " + where +
                 "; the copy's loop runs past the row's length, and this line "
                 "follows the copy of that Element");
        return;
    }
    name(FaultKind::write_past_block, block, {line, taken},
         "a write past the block, if the constructor writes the Elements it names: " + where +
             "; its loop runs past the row's length, but a constructor that only names its Elements writes the "
             "same line",
         true);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
void Ownership::reported_double_free(const BlockName& block, std::int64_t gave_back, std::int64_t line,
                                     std::string_view report)
{
    std::int64_t before = 0;
    if (block.kind != 'G' && block.row >= 0 && static_cast<std::size_t>(block.row) < rows_.size()) {
        const Holding& holding = rows_[static_cast<std::size_t>(block.row)];
        if (holding.kind == block.kind && holding.gone_on > 0 && holding.gone_on != gave_back) {
            before = holding.gone_on;
        }
    }
    name(FaultKind::double_give_back, block, {line, gave_back, before},
         "a double give-back, as the C library reports (\"" + std::string(report) + "\"): " + line_label(gave_back) +
             " gives back " + name_of(block) +
             (before > 0 ? ", which " + line_label(before) + " gave back before"
                         : ", which was given back before where no line shows it"));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
void Ownership::reported_invalid_free(const BlockName& block, std::int64_t gave_back, std::int64_t line,
                                      std::string_view report)
{
    name(FaultKind::not_the_start, block, {line, gave_back},
         "storage given back from a place that is not its start, as the C library reports (\"" +
             std::string(report) + "\"): " + line_label(gave_back) + " gives back " + name_of(block) +
             " from where no block starts");
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the request, then the lines in the order they came
void Ownership::leak(const BlockName& block, std::int64_t request, std::int64_t taken, std::int64_t line)
{
    name(FaultKind::leak, block, {line, taken},
         "a leak: " + name_of(block) + ", taken by request " + decimal(request) + " (" + line_label(taken) +
             "), was never given back");
}

// The lines after the first are in order, each once; a line not known (0) is left out.
void Ownership::name(FaultKind kind, const BlockName& block, std::vector<std::int64_t> lines, std::string text,
                     bool possible)
{
    const std::int64_t proof = lines.front();
    std::sort(lines.begin() + 1, lines.end());
    lines.erase(std::unique(lines.begin() + 1, lines.end()), lines.end());
    lines.erase(std::remove_if(lines.begin() + 1, lines.end(),
                               [proof](std::int64_t line) {
                                   return line <= 0 || line == proof;
                               }),
                lines.end());
    all_.push_back(Fault{kind, block, std::move(lines), std::move(text), possible});
    fresh_ = true;
}

void Ownership::take_new(std::vector<Fault>& to)
{
    to.insert(to.end(), all_.begin() + static_cast<std::ptrdiff_t>(told_), all_.end());
    told_ = all_.size();
    fresh_ = false;
}

std::vector<Fault> Ownership::proven() const
{
    std::vector<Fault> faults;
    std::copy_if(all_.begin(), all_.end(), std::back_inserter(faults), [](const Fault& fault) {
        return !fault.possible;
    });
    return faults;
}

std::vector<Fault> Ownership::possible() const
{
    std::vector<Fault> faults;
    std::copy_if(all_.begin(), all_.end(), std::back_inserter(faults), [](const Fault& fault) {
        return fault.possible;
    });
    return faults;
}
