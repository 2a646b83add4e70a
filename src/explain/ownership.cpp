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

// The kinds of block a row holds, in two bits; how it holds it, in two; and
// whether the allocator showed it go, in one.
constexpr std::uint64_t low_bits = 2;
// Masks one two-bit field. In taken_kind_how the kind sits in bits 0 and 1, the How in bits 2 and
// 3, the shown bit in bit 4, and the line the block was taken on from bit 5 up. The constructor
// ors the How in unmasked, so a How given to a Holding must have a value below 4, or it would
// spill into the shown bit and the line.
constexpr std::uint64_t two_bits = 3;
constexpr std::uint64_t shown_bit = std::uint64_t{1} << (2 * low_bits);
constexpr std::uint64_t kind_and_how_bits = 2 * low_bits + 1;

// Why a give-back that only a destructor's line shows proves nothing: a
// destructor that keeps its block writes the very same line.
constexpr const char* own_copy_constructor =
    "a copy constructor of the row's own that copies deeply and writes no line writes the same lines, so only the "
    "C library's report can tell";

// Closes the words of a possible fault that rests on a copy returned by value, where two different
// designs of operator= leave the same transcript.
constexpr const char* returned_or =
    "a by-value parameter writes the same lines, and only the allocator's lines (grid_lab --requests) tell them apart";

constexpr const char* unseen_give_back =
    "a destructor that keeps its block writes the same lines, so only the lab's lines (grid_lab --requests) or the C "
    "library's report can tell";

// Must stay the inverse of kind_of_code, since a Holding keeps just the code. Any kind other than
// Z and T shares code 2 and reads back as E, so a G stored here would be lost; holder_of turns G
// away before it compares kinds.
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

// The shift is on an unsigned value, so zeros come in from the top and the line comes back as it
// went in, provided it is not negative and fits in the 59 bits left to it.
std::int64_t Ownership::Holding::taken() const
{
    return static_cast<std::int64_t>(taken_kind_how >> kind_and_how_bits);
}

bool Ownership::Holding::gone_shown() const
{
    return (taken_kind_how & shown_bit) != 0;
}

// Sets the bit alone. The line of the give-back is in gone_on, which the caller sets as well; the
// bit tells whether a later fault that quotes this line is proven or merely possible.
void Ownership::Holding::show_gone()
{
    taken_kind_how |= shown_bit;
}

// Clears both halves of a recorded give-back together. With gone_on back at 0 the block counts as
// held, and a shown bit left behind would make the next give-back look proven by the allocator
// even where it is not.
void Ownership::Holding::held_again()
{
    taken_kind_how &= ~shown_bit;
    gone_on = 0;
}

// Finds the row's holding and grows rows_ when the row is new, filling any gap with default
// holdings. The row must not be negative: the cast would turn it into a huge index. Growing may
// move the vector, so a reference from an earlier call must not be used after a call that can grow
// it.
Ownership::Holding& Ownership::row_at(std::int64_t row)
{
    const auto at = static_cast<std::size_t>(row);
    if (at >= rows_.size()) {
        rows_.resize(at + 1);
    }
    return rows_[at];
}

// Makes the row the holder of a new block, replacing the whole holding, the shown bit included. A
// caller that knows the block has already gone back must therefore set gone_on after this call, as
// took_shared and copy_kept_temporary do.
void Ownership::holds(std::int64_t row, const BlockName& block, How how, std::int64_t taken, std::int64_t since)
{
    // Only the kind of the block is stored. Its row number is the index in rows_, since a row
    // holds blocks named for itself.
    row_at(row) = Holding(block.kind, how, taken, since);
    // A returned copy that may have given back the old block says nothing about the new one. Left
    // in place, the entry would make the next write to the row name a possible fault against the
    // wrong block.
    if (!maybe_returned_.empty()) {
        maybe_returned_.erase(row);
    }
}

// Remembers the line on which a copy returned by value may have given the row's block back. The
// holding is left alone, so the block still counts as held; written and destroyed look here
// afterwards and name possible faults. A second call for the same row replaces the line.
void Ownership::maybe_returned_copy(std::int64_t row, std::int64_t line)
{
    maybe_returned_[row] = line;
}

// Takes back what a possible returned copy left behind: the possible shallow copy named on that
// line, and the entry that would make later writes and releases name further possible faults.
void Ownership::returned_ruled_out(std::int64_t row, std::int64_t line)
{
    const auto returned = maybe_returned_.find(row);
    // The line must match as well as the row, because the entry may by now stand for a different
    // assignment, whose doubt is still open.
    if (returned == maybe_returned_.end() || returned->second != line) {
        return;
    }
    withdraw_possible(FaultKind::shallow_copy, How::returned, line, block_of(row));
    maybe_returned_.erase(returned);
}

// The holding of the row `block` is named for, if that row holds it; else null.
Ownership::Holding* Ownership::holder_of(const BlockName& block)
{
    // Only row i can hold a block named for row i.
    if (block.kind == 'G' || block.row < 0 || static_cast<std::size_t>(block.row) >= rows_.size()) {
        // Unlike row_at, this never grows rows_: asking about a block of a row not seen yet
        // answers null and changes nothing. G belongs to no single row, and the test for a
        // negative row has to come before the cast.
        return nullptr;
    }
    Holding& holding = rows_[static_cast<std::size_t>(block.row)];
    // The row may have moved on to another block. If row 3 now holds T3, a question about Z3 finds
    // kind T where it wants Z and gets null, so a late give-back of the old block does not mark
    // the new one as gone.
    return holding.kind() == block.kind ? &holding : nullptr;
}

// Undoes a recorded give-back that did not take effect, so that later writes and the row's
// destructor are judged as acting on a block still held. Nothing happens if the row has since
// taken another block.
void Ownership::refused(const BlockName& block)
{
    Holding* const holding = holder_of(block);
    if (holding != nullptr) {
        holding->held_again();
    }
}

void Ownership::given_back(const BlockName& block, std::int64_t line, bool shown)
{
    Holding* const holding = holder_of(block);
    // The first give-back stays on record. Its line is the one that later faults quote as having
    // given the block back, so a second one must not overwrite it.
    if (holding != nullptr && holding->gone_on == 0) {
        holding->gone_on = line;
        if (shown) {
            holding->show_gone();
        }
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                             std::int64_t line)
{
    // The row becomes the holder of the temporary's block before the fault is named. When the
    // temporary then gives that block back, given_back finds the row through holder_of, and the
    // row's next write or release is seen as a fault of its own.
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

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::maybe_shallow_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken,
                                   std::int64_t assigned, std::int64_t line)
{
    // Same fields as in shallow_copy, but marked possible and without a call to holds: as long as
    // the lines leave it open whether the row kept the temporary's block, the record of what the
    // row holds must not change.
    Named named;
    named.kind = FaultKind::shallow_copy;
    named.possible = true;
    named.block = temporary;
    named.row = row;
    named.line = line;
    named.taken = taken;
    named.since = assigned;
    name(named);
}

// Judges a write into the row's block. If the block has gone back, the write is a use after
// give-back, proven where the allocator showed the block go and possible where only a destructor's
// line did. If it has not, there may still be a returned copy that gave it back unseen.
void Ownership::written(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    if (holding.gone_on == 0) {
        if (!maybe_returned_.empty()) {
            maybe_returned_again(FaultKind::use_after_give_back, row, line);
        }
        return;
    }
    // The third value is what makes the fault possible rather than proven. The lines for taken,
    // since and gone_on come from the holding, so the fault can cite the block's whole history and
    // not just the write.
    name(Named{FaultKind::use_after_give_back, holding.how(), !holding.gone_shown(), false, block_of(row), row, line,
               holding.taken(), holding.since, holding.gone_on, 0, 0, false, BlockName{}});
}

// A write into, or a release of, a row's block that the copy its operator=
// returned by value may have given back.
void Ownership::maybe_returned_again(FaultKind kind, std::int64_t row, std::int64_t line)
{
    // Reached while the holding itself shows no give-back. The line of the maybe-returned copy
    // stands in for gone_on, and the fault is always a possible one. The entry is kept, so a row
    // that is first written and then destroyed gets a possible fault for each.
    const auto returned = maybe_returned_.find(row);
    if (returned == maybe_returned_.end()) {
        return;
    }
    const Holding& holding = row_at(row);
    name(Named{kind, How::returned, true, false, block_of(row), row, line, holding.taken(), holding.since,
               returned->second, 0, 0, false, BlockName{}});
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::compiler_copy(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                              std::int64_t line, bool shown)
{
    // The fault of a by-value parameter that shares the temporary's block. It is proven if the
    // allocator's line showed the block go, else possible, because a deep copy constructor that
    // writes no line looks the same. What the row holds is not touched.
    name(Named{FaultKind::shallow_copy, How::shared, !shown, false, temporary, row, line, taken, assigned, 0, 0, 0,
               false, BlockName{}});
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::shared_destroyed_again(std::int64_t row, const BlockName& temporary, std::int64_t taken,
                                       std::int64_t assigned, std::int64_t gone_on, std::int64_t line, bool shown)
{
    // Follows on from a shared parameter: gone_on is the line on which the parameter may have
    // given the block back, and line is where it is given back again. Without the allocator's word
    // on it the fault stays possible, as in compiler_copy.
    name(Named{FaultKind::double_give_back, How::shared, !shown, false, temporary, row, line, taken, assigned, gone_on,
               0, 0, false, BlockName{}});
}

// One release can prove two faults: the parameter was a shallow copy, and, if the block had
// already gone back, it is now given back twice. Both are named on the same line, the cause first.
void Ownership::parameter_gave_back(const ParameterGaveBack& given)
{
    name(Named{FaultKind::shallow_copy, How::parameter, false, false, given.block, given.row, given.line, given.taken,
               given.assigned, given.gone_on, 0, 0, false, BlockName{}});
    if (given.gone_on > 0) {
        // This fault takes since where the one above takes assigned. The words of a shallow copy
        // print that field as the line of operator=, while how_held prints it as the line from
        // which the block was held.
        name(Named{FaultKind::double_give_back, How::parameter, false, false, given.block, given.row, given.line,
                   given.taken, given.since, given.gone_on, 0, 0, false, BlockName{}});
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::kept_parameter(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                               std::int64_t line, bool shown, std::int64_t released)
{
    // Shares its work with took_temporary; the How alone tells the two apart, and it selects the
    // words and the earlier fault to withdraw. A released of 0 means that line is itself the
    // release.
    kept_pointer(How::kept_parameter, row, block, taken, assigned, line, shown, released);
}

void Ownership::took_temporary(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                               std::int64_t line, bool shown, std::int64_t released)
{
    kept_pointer(How::took_temporary, row, block, taken, assigned, line, shown, released);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::kept_pointer(How how, std::int64_t row, const BlockName& block, std::int64_t taken,
                             std::int64_t assigned, std::int64_t line, bool shown, std::int64_t released)
{
    // The same fault, left open on the release's line, is proven here.
    if (released > 0 && shown) {
        withdraw_possible(FaultKind::shallow_copy, how, released, block);
    }
    name(Named{FaultKind::shallow_copy, how, !shown, false, block, row, line, taken, assigned, released, 0, 0, false,
               BlockName{}});
}

void Ownership::took_unreleased(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t assigned,
                                std::int64_t line)
{
    // Always possible and with no line of a give-back: the temporary's destructor showed none, and
    // a temporary that no longer held a block would leave the same lines.
    name(Named{FaultKind::shallow_copy, How::took_unreleased, true, false, block, row, line, taken, assigned, 0, 0, 0,
               false, BlockName{}});
}

// Marks the fault instead of erasing it. Faults are known by their index, and told_ counts how
// many have been handed out, so removing one from the middle would shift every later index.
// Without a match nothing changes.
void Ownership::withdraw_possible(FaultKind kind, How how, std::int64_t line, const BlockName& block)
{
    // The faults are named in the order of their lines: a search, not a
    // walk back past every fault named since.
    const auto first = std::lower_bound(named_.begin(), named_.end(), line, [](const Named& fault, std::int64_t at) {
        // The binary search holds only while faults are named in rising order of line. A fault
        // added out of order could hide the one looked for.
        return fault.line < at;
    });
    for (auto it = first; it != named_.end() && it->line == line; ++it) {
        // Several faults can share a line, so kind, How and block must all agree. A proven fault
        // is never withdrawn, and one already withdrawn is passed over, which keeps the counts
        // from being adjusted twice.
        if (it->possible && !it->withdrawn && it->kind == kind && it->how == how && it->block == block) {
            it->withdrawn = true;
            // A withdrawn fault leaves the possible ones and joins the withdrawn ones, so that
            // FaultList::size can still get the number of proven faults by subtraction.
            --possible_count_;
            ++withdrawn_count_;
            return;
        }
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::returned_copy(std::int64_t row, const BlockName& block, std::int64_t taken, std::int64_t since,
                              std::int64_t line, bool possible)
{
    // The row goes on holding its block on record. Where the fault is possible, returned_ruled_out
    // can find it again by its line, its block and How::returned, so these must be the same in
    // both places.
    Named named;
    named.kind = FaultKind::shallow_copy;
    named.how = How::returned;
    named.possible = possible;
    named.block = block;
    named.row = row;
    named.line = line;
    named.taken = taken;
    named.since = since;
    name(named);
}

void Ownership::took_unrequested(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t line)
{
    // Here one line is both the assignment and the proof, so it serves as the holding's since and
    // as the fault's line and since. lines_of later lists it once.
    holds(row, temporary, How::kept, taken, line);
    Named named;
    named.kind = FaultKind::shallow_copy;
    named.how = How::took_unrequested;
    named.block = temporary;
    named.row = row;
    named.line = line;
    named.taken = taken;
    named.since = line;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::took_shared(std::int64_t row, const BlockName& temporary, std::int64_t taken, std::int64_t assigned,
                            std::int64_t gone_on, std::int64_t line, bool shown)
{
    // The order matters: holds replaces the whole holding, so the give-back is written in after
    // it. The row then starts out with a block already gone, and its next write or its destructor
    // is named as a fault.
    holds(row, temporary, How::kept, taken, assigned);
    row_at(row).gone_on = gone_on;
    if (shown) {
        row_at(row).show_gone();
    }
    // The parameter's own line is the one just before the give-back: for a gone_on of 31 it is 30.
    // The fault carries 30, which its words print as the parameter's line, while the holding keeps
    // 31 as the line the block went back on.
    const std::int64_t parameter = gone_on - 1;
    Named named;
    named.kind = FaultKind::shallow_copy;
    named.how = How::took_shared;
    named.block = temporary;
    named.row = row;
    named.line = line;
    named.taken = taken;
    named.since = assigned;
    named.gone_on = parameter;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::copy_kept_temporary(std::int64_t row, const BlockName& temporary, std::int64_t taken,
                                    std::int64_t gone_on, std::int64_t line, bool shown)
{
    // Read before holds overwrites it: the line on which the row's own deep_copy took a block. It
    // becomes the since of both the holding and the fault, and the words cite it as the block the
    // cells should have been written in.
    const std::int64_t copied = row_at(row).taken();
    holds(row, temporary, How::kept, taken, copied);
    row_at(row).gone_on = gone_on;
    if (shown) {
        row_at(row).show_gone();
    }
    Named named;
    named.kind = FaultKind::shallow_copy;
    named.how = How::kept;
    named.block = temporary;
    named.row = row;
    named.line = line;
    named.taken = taken;
    named.since = copied;
    // The How is plain kept, as for an operator= that made no copy. This flag is what sends
    // shallow_copy_words to the sentence about deep_copy instead.
    named.by_copy = true;
    name(named);
}

// Judges the release of a row's block and answers whether the block was still held on record. A
// give-back by a returned copy that is merely possible names a possible fault but still answers
// true. The release itself is not recorded here; given_back does that.
bool Ownership::destroyed(std::int64_t row, std::int64_t line)
{
    const Holding& holding = row_at(row);
    if (holding.gone_on == 0) {
        if (!maybe_returned_.empty()) {
            maybe_returned_again(FaultKind::double_give_back, row, line);
        }
        return true;
    }
    name(Named{FaultKind::double_give_back, holding.how(), !holding.gone_shown(), false, block_of(row), row, line,
               holding.taken(), holding.since, holding.gone_on, 0, 0, false, BlockName{}});
    return false;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the line
void Ownership::never_destroyed(std::int64_t row, std::int64_t line)
{
    // Named for a row whose destructor does not run. gone_on is passed on as it is, because the
    // words depend on it: 0 means the block is left behind, any other value is the line on which
    // it went back all the same.
    const Holding& holding = row_at(row);
    name(Named{FaultKind::never_destroyed, holding.how(), false, false, block_of(row), row, line, holding.taken(),
               holding.since, holding.gone_on, 0, 0, false, BlockName{}});
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the distance, then the lines in the order they came
void Ownership::not_the_start(std::uint64_t offset, std::int64_t taken, std::int64_t line)
{
    Named named;
    named.kind = FaultKind::not_the_start;
    named.block = BlockName{'G', 0};
    named.line = line;
    named.taken = taken;
    // The number field has a meaning for each kind of fault: here the distance in bytes from the
    // start of G, for not_requested an address, for a leak the number of the request, and for a
    // write past a block the Element. Code that reads it has to look at the kind first.
    named.number = offset;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
void Ownership::delete_for_array(const BlockName& block, std::int64_t taken, std::int64_t line)
{
    Named named;
    named.kind = FaultKind::delete_for_array;
    named.block = block;
    named.line = line;
    named.taken = taken;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the address, then the line, as the lab's line gives them
void Ownership::not_requested(std::uint64_t address, std::int64_t line)
{
    // No block can be named, as none starts or lies at the address, and no taken line is set. The
    // address travels in number, from where fault() copies it to the Fault it returns.
    Named named;
    named.kind = FaultKind::not_requested;
    named.line = line;
    named.number = address;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the lines in the order they came
void Ownership::maybe_not_the_start(std::int64_t last_row, std::int64_t taken, std::int64_t line)
{
    // The open counterpart of not_the_start. The last row is kept because the words have to set it
    // against row 0: the line fits the normal release of either a last row or a wrongly deleted
    // grid.
    Named named;
    named.kind = FaultKind::not_the_start;
    named.possible = true;
    named.block = BlockName{'G', 0};
    named.row = last_row;
    named.line = line;
    named.taken = taken;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the Element, then the length, as the line gives them
void Ownership::past_the_block(const BlockName& block, std::int64_t element, std::int64_t length, std::int64_t taken,
                               std::int64_t line, bool copied)
{
    Named named;
    named.kind = FaultKind::write_past_block;
    // A line that follows a copied Element shows that the loop got there, so the fault is proven.
    // A constructor's line merely names its Elements and may not have written them, so there it is
    // possible.
    named.possible = !copied;
    named.block = block;
    named.row = block.row;
    named.line = line;
    named.taken = taken;
    named.number = static_cast<std::uint64_t>(element);
    named.length = length;
    name(named);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the lines in the order they came
void Ownership::reported(FaultKind kind, const BlockName& block, std::int64_t gave_back, std::int64_t line,
                         const BlockName* or_, std::int64_t gone_before, bool later)
{
    Named named;
    named.kind = kind;
    named.reported = true;
    named.later = later;
    named.either = or_ != nullptr;
    named.other = or_ != nullptr ? *or_ : BlockName{};
    named.block = block;
    named.line = line;
    // For a reported fault this field holds the line of the give-back the report is about, not the
    // line the block was taken on. reported_words reads it that way.
    named.taken = gave_back;
    // The give-back before, where a line shows it.
    if (block.kind != 'G' && block.row >= 0 && static_cast<std::size_t>(block.row) < rows_.size()) {
        const Holding& holding = rows_[static_cast<std::size_t>(block.row)];
        if (holding.kind() == block.kind && holding.gone_on > 0 && holding.gone_on != gave_back) {
            named.gone_on = holding.gone_on;
        }
    }
    // An earlier give-back that the caller knows of takes precedence over the one found in the
    // holding.
    if (gone_before > 0) {
        named.gone_on = gone_before;
    }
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

// Every fault enters the list through here, which keeps the counts in step with it. mistake_line_
// is set once, by the first fault that is neither possible nor reported and is not a write past a
// block; until then it is 0.
void Ownership::name(const Named& fault)
{
    if (mistake_line_ == 0 && !fault.possible && !fault.reported && fault.kind != FaultKind::write_past_block) {
        mistake_line_ = fault.line;
    }
    named_.push_back(fault);
    possible_count_ += fault.possible ? 1 : 0;
    fresh_ = true;
}

// Builds the clause on how the row came by its block, closed by the line it has held it since. It
// has no full stop, since words() sets it in the middle of a sentence.
std::string Ownership::how_held(const Named& fault)
{
    const std::string which = "row " + decimal(fault.row);
    const std::string block = name_of(fault.block);
    const std::string held_since = " (" + line_label(fault.since) + ")";
    switch (fault.how) {
    case How::kept:
        return which + " kept the temporary's block " + block + held_since;
    case How::copy:
    case How::returned:
        return which + " holds its own block " + block + held_since;
    case How::shared:
        // A possible fault speaks of what the compiler's copy constructor would have done; a
        // proven one states that the pointer was copied.
        return which + "'s temporary shares its block " + block + " with the by-value parameter of its operator=" +
               (fault.possible ? " if the compiler's copy constructor made it"
                               : ", whose copy constructor copied the pointer") +
               held_since;
    case How::kept_parameter:
        return which + " kept its by-value parameter's block " + block + held_since;
    case How::took_shared:
    case How::took_unrequested:
        return which + " took its by-value parameter's block, the temporary's " + block + held_since;
    case How::took_temporary:
    case How::took_unreleased:
        return which + " took the temporary's block " + block + held_since;
    case How::parameter:
        // The row named in the block is the row the parameter was copied from. If row 5 is
        // assigned from row 2, the block is named for row 2 and the clause calls the parameter a
        // copy of row 2; if both are 5, the row was assigned to itself and the block is its old
        // one.
        if (fault.block.row != fault.row) {
            return "the by-value parameter of " + which + "'s operator=, a copy of row " + decimal(fault.block.row) +
                   ", shares its block " + block + held_since;
        }
        return "the by-value parameter of " + which + "'s operator=, a copy of " + which +
               " itself, shares its old block " + block + held_since;
    case How::empty:
        break;
    }
    return which + " holds its empty block " + block + held_since;
}

// The words of a shallow copy: kept at an operator=, kept by a deep_copy,
// or a by-value parameter's, shown or only possible.
// The reading in which the copy an operator= returned by value gave the
// row's block back.
std::string Ownership::returned_if(const Named& fault)
{
    // Written to follow the word "if", so it is a clause without an end. gone_on is here the line
    // kept by maybe_returned_copy, not a give-back found in the row's holding.
    return "row " + decimal(fault.row) + "'s operator= returns its row by value: the copy it returned, sharing its " +
           "block " + name_of(fault.block) + " (" + line_label(fault.since) + "), gave it back on " +
           line_label(fault.gone_on);
}

std::string Ownership::returned_copy_words(const Named& fault)
{
    if (fault.possible) {
        return "a shallow copy, if row " + decimal(fault.row) +
               "'s operator= takes its row by reference and returns it by value: this Array1 then destroys the "
               "copy it returns, which the compiler's copy constructor made sharing the row's block " +
               name_of(fault.block) + ", and gives " + name_of(fault.block) +
               " back, and the row's cells are written into a block given back; a by-value parameter writes the "
               "same lines, and only the allocator's lines (grid_lab --requests) tell them apart";
    }
    return "a shallow copy: row " + decimal(fault.row) +
           "'s operator= returns its row by value, and the copy it returns, which the compiler's copy "
           "constructor made with no line of its own, shares the row's block " +
           name_of(fault.block) + ": this Array1 destroys that copy, which gives " + name_of(fault.block) +
           " back, as the allocator's line after it shows";
}

// Picks the sentence by a chain of tests whose order counts. The cases with a How of their own
// come first, as some of them can be possible too and the general test for a possible fault
// further down would take them. What is left at the end is a proven operator= that made no copy.
std::string Ownership::shallow_copy_words(const Named& fault)
{
    if (fault.how == How::took_temporary || fault.how == How::took_unreleased) {
        return took_temporary_words(fault);
    }
    if (fault.how == How::returned) {
        return returned_copy_words(fault);
    }
    if (fault.how == How::took_unrequested) {
        return "a shallow copy: row " + decimal(fault.row) +
               "'s operator= takes the block of its by-value parameter, for whose copy no request came: its "
               "copy constructor (the compiler's, where the row declares none) copied the temporary's pointer, "
               "and the row now shares " +
               name_of(fault.block);
    }
    if (fault.how == How::took_shared) {
        return "a shallow copy: row " + decimal(fault.row) + "'s cells are written in the temporary's block " +
               name_of(fault.block) + ": its operator= (" + line_label(fault.since) +
               ") took the block of its by-value parameter (" + line_label(fault.gone_on) +
               "), whose copy constructor, the compiler's where the row declares none, copied the temporary's "
               "pointer";
    }
    // A gone_on above 0 means the parameter was released on an earlier line and this fault stands
    // on a later one, so both lines are cited. When it is 0, the fault's own line is the
    // parameter's release, and the branch further down calls it "this Array1".
    if (fault.how == How::kept_parameter && fault.gone_on > 0 && fault.possible) {
        return "a shallow copy, if operator= (" + line_label(fault.since) +
               ") kept its by-value parameter's pointer, with no swap: the parameter's Array1 (" +
               line_label(fault.gone_on) + ") then gave back " + name_of(fault.block) + ", the block row " +
               decimal(fault.row) +
               " took from it, where this line writes; a swap writes the same lines, and only the allocator's "
               "lines tell them apart";
    }
    if (fault.how == How::kept_parameter && fault.gone_on > 0) {
        return "a shallow copy: operator= (" + line_label(fault.since) +
               ") kept its by-value parameter's pointer, with no swap: the parameter's Array1 (" +
               line_label(fault.gone_on) + ") gave back " + name_of(fault.block) + ", the block row " +
               decimal(fault.row) + " took from it, as this line proves, taking a block where it lay";
    }
    if (fault.how == How::kept_parameter) {
        const std::string kept = "operator= (" + line_label(fault.since) +
                                 ") kept its by-value parameter's pointer, with no swap: this Array1, the "
                                 "parameter's, gives back " +
                                 name_of(fault.block) + ", the block row " + decimal(fault.row) + " took from it";
        return fault.possible ? "a shallow copy, if " + kept +
                                    "; a swap writes the same lines, and only the allocator's lines tell them apart"
                              : "a shallow copy: " + kept + ", as the allocator's line after it shows";
    }
    // Reached by the faults of maybe_shallow_copy. Shared ones are let through, because they are
    // open for another reason and have their own words below.
    if (fault.possible && fault.how != How::shared) {
        return "a shallow copy, if no storage failure stopped the copy: row " + decimal(fault.row) + "'s operator= (" +
               line_label(fault.since) +
               ") made no copy, and the transcript stops before "
               "the lines that would tell";
    }
    if (fault.by_copy) {
        return "a shallow copy: row " + decimal(fault.row) + "'s cells are written in the temporary's block " +
               name_of(fault.block) + ", not in the block its deep_copy took (" + line_label(fault.since) +
               "): the copy kept the other row's pointer";
    }
    if (fault.how == How::shared && !fault.possible) {
        return "a shallow copy: this Array1 destroys an object no line constructed, the by-value parameter of "
               "row " +
               decimal(fault.row) + "'s operator= (" + line_label(fault.since) +
               "), and the allocator's line after it shows the temporary's block " + name_of(fault.block) +
               " given back: the parameter's copy constructor, the compiler's where the row declares none, "
               "copied the pointer";
    }
    if (fault.how == How::parameter) {
        const bool itself = fault.block.row == fault.row;
        return "a shallow copy: this Array1 destroys an object no line constructed, the by-value parameter of "
               "row " +
               decimal(fault.row) + "'s operator= (" + line_label(fault.since) +
               "), and the allocator's line after it " + "shows " +
               (itself ? "the row's old block " : "row " + decimal(fault.block.row) + "'s block ") +
               name_of(fault.block) + (fault.gone_on > 0 ? " given back again" : " given back") +
               ": the parameter is a copy of " +
               (itself ? std::string("the row itself") : "row " + decimal(fault.block.row)) +
               ", whose copy constructor, the compiler's where the row declares none, copied the pointer";
    }
    if (fault.how == How::shared) {
        return "a shallow copy, if the row has no copy constructor of its own: this Array1 destroys an object "
               "no line constructed, the by-value parameter of row " +
               decimal(fault.row) + "'s operator= (" + line_label(fault.since) +
               "); the compiler's copy constructor would make it share the temporary's block " + name_of(fault.block) +
               " and give it back here; " + own_copy_constructor;
    }
    return "a shallow copy: row " + decimal(fault.row) + " now shares the temporary's block " + name_of(fault.block) +
           ": its operator= (" + line_label(fault.since) + ") made no copy";
}

std::string Ownership::took_temporary_words(const Named& fault)
{
    const std::string row = "row " + decimal(fault.row);
    if (fault.how == How::took_unreleased) {
        return "a shallow copy, if the temporary's destructor gives nothing back: operator= (" +
               line_label(fault.since) + ") made no copy, and " + row + " shares the temporary's block " +
               name_of(fault.block) +
               " with the temporary, which keeps it; a temporary that held no block any more, after a swap of the "
               "row's null pointer or an operator= that took its block and left it null, writes the same lines";
    }
    // The possible fault stands on the temporary's own release, so the sentence says "this
    // Array1". The proven one stands on a later line and cites the release through gone_on.
    if (fault.possible) {
        return "a shallow copy, if operator= (" + line_label(fault.since) +
               ") takes its row by reference, or by value with no swap: then " + row +
               " keeps the temporary's pointer, and this Array1, the temporary's, gives back " + name_of(fault.block) +
               ", the block " + row +
               " took; a swap whose by-value parameter is the temporary itself, its copy elided, writes the same "
               "lines, and only the allocator's lines tell them apart";
    }
    return "a shallow copy: operator= (" + line_label(fault.since) + ") made no copy of the temporary, whose Array1 (" +
           line_label(fault.gone_on) + ") gave back " + name_of(fault.block) + ", the block " + row +
           " took from it, as this line proves, taking a block where it lay";
}

// The words of a fault the C library's last words prove.
std::string Ownership::reported_words(const Named& fault)
{
    // The clause common to all reported faults. If either is set, the report fits two blocks and
    // cannot tell which, so both are named and the sentences below speak of "one of them".
    const std::string reports = ", as the C library's report on this line says: " + line_label(fault.taken) +
                                " gives back " + name_of(fault.block) +
                                (fault.either ? " or " + name_of(fault.other) : std::string());
    if (fault.kind == FaultKind::not_the_start) {
        return "storage given back from a place that is not its start" + reports +
               (fault.either ? ", one of them from where no block starts" : " from where no block starts");
    }
    // The other give-back may come after the line, in output the run lost
    // unflushed as it aborted.
    const std::string unseen =
        fault.later ? " once where no line shows it, before it or after it" : " once where no line shows it";
    if (fault.either) {
        return "a double give-back" + reports + ", one of them given back twice," + unseen;
    }
    return "a double give-back" + reports +
           (fault.gone_on > 0 ? ", which " + line_label(fault.gone_on) + " gave back before"
                              : ", a block given back twice," + unseen);
}

// The words of a write past a block.
std::string Ownership::past_the_block_words(const Named& fault)
{
    // Undoes the cast made in past_the_block. Elements count from 0, so in a block of 5 the last
    // is Element 4: Element 5 is "just past its end" and Element 7 "past its end".
    const auto element = static_cast<std::int64_t>(fault.number);
    const std::string where = "Element " + decimal(element) + " of " + name_of(fault.block) + ", a block of " +
                              decimal(fault.length) + (fault.length == 1 ? " Element" : " Elements") + ", lies " +
                              (element == fault.length ? "just past its end" : "past its end");
    if (fault.possible) {
        return "a write past the block, if the constructor writes the Elements it names: " + where +
               "; its loop runs past the row's length, but a constructor that only names its Elements writes "
               "the same line";
    }
    return "a write past the block: " + where +
           "; the copy's loop runs past the row's length, and this line follows the copy of that Element, read from "
           "as far past the end of the row it copies";
}

std::string Ownership::words(const Named& fault)
{
    // Tested before the kind, because reported faults use the same kinds as those proven from the
    // transcript but fill taken with a different line, which the sentences below would misread.
    if (fault.reported) {
        return reported_words(fault);
    }
    switch (fault.kind) {
    case FaultKind::shallow_copy:
        return shallow_copy_words(fault);
    case FaultKind::use_after_give_back:
        if (fault.possible && fault.how == How::returned) {
            return "a use after give-back, if " + returned_if(fault) + "; this line writes into it; " + returned_or;
        }
        if (fault.possible) {
            return "a use after give-back, if " + line_label(fault.gone_on) +
                   " gave the block back: " + how_held(fault) + "; this line writes into it; " + unseen_give_back;
        }
        return "a use after give-back: " + how_held(fault) + "; " + line_label(fault.gone_on) +
               " gave it back; this line writes into it";
    case FaultKind::double_give_back:
        // The two special readings have to come before the general possible case, which blames a
        // destructor that keeps its block. Here the doubt lies in a returned copy or in a copy
        // constructor, and the closing words differ accordingly.
        if (fault.possible && fault.how == How::returned) {
            return "a double give-back, if " + returned_if(fault) + "; this line gives it back again; " + returned_or;
        }
        if (fault.possible && fault.how == How::shared) {
            return "a double give-back, if line " + decimal(fault.gone_on) +
                   " gave the block back: " + how_held(fault) + "; this line gives it back; " + own_copy_constructor;
        }
        if (fault.possible) {
            return "a double give-back, if " + line_label(fault.gone_on) + " gave the block back: " + how_held(fault) +
                   "; this line gives it back; " + unseen_give_back;
        }
        return "a double give-back: " + how_held(fault) + "; " + line_label(fault.gone_on) +
               " gave it back; this line gives it back again";
    case FaultKind::write_past_block:
        return past_the_block_words(fault);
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
        if (fault.possible) {
            return "delete for delete[], if this line destroys row 0, not row " + decimal(fault.row) +
                   ": a grid given back with delete destroys row 0 alone and gives the block of rows G back from "
                   "row 0, not its start, and writes the very lines of one whose run stopped after its last row; "
                   "only the lab's lines (grid_lab --requests) or the C library's report can tell";
        }
        std::string text = "storage given back from a place that is not its start: the block of rows G goes back "
                           "from row 0 at G0";
        // With an offset of 0 the distance is left out of the sentence rather than given as 0
        // bytes.
        if (fault.number > 0) {
            text += ", " + count_text(fault.number) + " bytes past its start";
        }
        return text + ", as delete gives back what new[] took; the block stays held";
    }
    case FaultKind::delete_for_array:
        return "delete for delete[]: " + name_of(fault.block) + ", which new[] took (" + line_label(fault.taken) +
               "), goes back by delete, which gives back a single object; the allocator refuses it, and the "
               "block stays held";
    case FaultKind::not_requested:
        return "storage given back that no request took: no block starts or lies at " + hex(fault.number) +
               ", so delete[] was given an address new[] never returned; the allocator refuses it";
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
        lines.push_back(fault.gone_on);
        break;
    case FaultKind::use_after_give_back:
    case FaultKind::double_give_back:
    case FaultKind::never_destroyed:
        // A reported fault has no since to cite: reported() never sets it.
        if (!fault.reported) {
            lines.push_back(fault.since);
        }
        lines.push_back(fault.gone_on);
        break;
    case FaultKind::not_the_start:
    case FaultKind::delete_for_array:
    case FaultKind::not_requested:
    case FaultKind::leak:
    case FaultKind::write_past_block:
        break;
    }
    const std::int64_t proof = lines.front();
    // Sorting must come before std::unique, which removes equal neighbours only. All three steps
    // start one past the front, so that the proof keeps its place, and the last one drops any copy
    // of it from the rest.
    std::sort(lines.begin() + 1, lines.end());
    lines.erase(std::unique(lines.begin() + 1, lines.end()), lines.end());
    lines.erase(std::remove_if(lines.begin() + 1, lines.end(),
                               [proof](std::int64_t line) {
                                   return line <= 0 || line == proof;
                               }),
                lines.end());
    return lines;
}

// The sentence and the list of lines are built on each call from the compact record, so naming a
// fault costs no text. An index past the end throws, as at() checks it.
Fault Ownership::fault(std::size_t index) const
{
    const Named& named = named_.at(index);
    Fault told{named.kind, named.block, lines_of(named), words(named), named.possible, named.either, named.other};
    // For other kinds number is an offset, a request or an Element, and must not be passed off as
    // an address.
    if (named.kind == FaultKind::not_requested) {
        told.address = named.number;
    }
    return told;
}

std::size_t FaultList::size() const
{
    if (named_ == nullptr) {
        return 0;
    }
    const std::size_t possible = named_->possible_count();
    // A withdrawn fault is no longer counted as possible, so both are taken off the total: of 10
    // named, with 3 possible and 2 withdrawn, 5 are proven. This has to agree with the number of
    // faults each() tells.
    return possible_ ? possible : named_->count() - possible - named_->withdrawn_count();
}

// Tells the proven or the possible faults, whichever this list stands for, in the order they were
// named. A list with nothing behind it tells none.
void FaultList::each(const std::function<void(const Fault&)>& tell) const
{
    if (named_ == nullptr) {
        return;
    }
    for (std::size_t k = 0; k < named_->count(); ++k) {
        // A withdrawn fault still carries its possible mark, so the second test is needed to keep
        // it out of the possible ones.
        if (named_->is_possible(k) == possible_ && !named_->is_withdrawn(k)) {
            tell(named_->fault(k));
        }
    }
}

// Appends the faults named since the last call and moves told_ past them, so none is handed over
// twice. What is already in the vector stays, and fresh_ is cleared until name() adds another.
void Ownership::take_new(std::vector<Fault>& to)
{
    for (; told_ < named_.size(); ++told_) {
        to.push_back(fault(told_));
    }
    fresh_ = false;
}
