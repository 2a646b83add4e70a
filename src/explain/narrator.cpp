// SPDX-License-Identifier: MIT
#include "narrator.h"

#include "number_text.h"

#include <array>
#include <cstring>

namespace {

// Writes a piece at `at`, for the lines told most, and returns its end.
char* put(char* at, std::string_view text)
{
    // Nothing here checks for room: the caller must know that the piece fits, as tell_short() does
    // by asking has_short_room() before its first write.
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Writes the kind's letter and then the row, so kind T and row 12 give T12, and returns the end,
// so that the calls can be nested.
char* put_name(char* at, const BlockName& name)
{
    *at = name.kind;
    return write_decimal(at + 1, name.row);
}

// Writes the distance from a block's start, as in +16. An offset of 0 writes nothing, as the
// block's bare name already stands for its start.
char* put_offset(char* at, std::uint64_t offset)
{
    if (offset == 0) {
        return at;
    }
    *at = '+';
    return write_count(at + 1, offset);
}

} // namespace

// Nearly every line of a big grid is an Element or a cell: those are
// written straight in, a number at a time.
bool Narrator::tell_short(const GridEvent& event)
{
    const LineFacts& facts = event.record.facts;
    // Faults are added at the end of tell(), which a line told here never reaches, so a line with
    // faults goes the long way. So does one for which there may be no room.
    if (!event.record.faults.empty() || !out_.has_short_room()) {
        return false;
    }
    // Each return of false comes before the first write, so that tell() can start the same line
    // afresh.
    char* at = out_.at();
    switch (facts.kind) {
    case Fact::temporary_element:
        // The line of Element 0 also tells that the block was taken, and a negative row gives no
        // name to a block; temporary_element() has the words for both.
        if (facts.element == 0 || facts.row < 0) {
            return false;
        }
        // The calls work from the inside out, each starting where the one inside it ended. Element
        // 3 of row 2 at offset 12 gives "Element 3 at T2+12".
        at = write_decimal(put(at, "Element "), facts.element);
        at = put_offset(put_name(put(at, " at "), BlockName{'T', facts.row}), event.offset);
        break;
    case Fact::copied_element:
        at = write_decimal(put(at, "Element "), facts.element);
        at = put_offset(put_name(put(at, " copied to "), BlockName{'E', facts.row}), event.offset);
        break;
    case Fact::cell_written:
        at = write_decimal(put(at, "cell ("), facts.row);
        at = write_decimal(put(at, ", "), facts.element);
        // The block is the event's own, whatever its kind, while the two cases above make theirs
        // from the row, as T or as E.
        at = put_name(put(at, ") set to 1 at "), event.block);
        at = put_offset(at, event.offset);
        break;
    default:
        return false;
    }
    // The text was written past out_'s own methods, so out_ has to be told where it ends.
    out_.done(at);
    return true;
}

// The allocator's lines about one block: given back, refused or still held.
void Narrator::allocator_block(const GridEvent& event)
{
    switch (event.record.facts.kind) {
    case Fact::give_back:
        // This note puts its clause before the give-back, as the cause of it; the two notes below
        // add theirs after it.
        if (event.note == GridEvent::Note::rows_block_undone) {
            say("the block of rows G, taken by request 1, goes back as its first empty row fails; ");
        }
        say("storage of ").say_block(event.block).say(" given back to the allocator");
        if (event.note == GridEvent::Note::given_back_before_its_row) {
            say(", before row ").say(event.block.row).say(" is destroyed");
        } else if (event.note == GridEvent::Note::old_block_after_copy) {
            say(", by row ").say(event.block.row).say("'s operator= once its copy is made");
        }
        break;
    case Fact::given_back_before:
        say("the allocator's report: the storage of ")
            .say_block(event.block)
            .say(" was given back before; it is not given back again");
        break;
    case Fact::not_a_start:
        say("the allocator's report: G0 is ").say_count(event.offset);
        say(" bytes into request ").say(event.number).say("'s storage, not its start: G stays held");
        break;
    case Fact::not_requested:
        // With no request to match, there is no block to name, so the bare address is told.
        say("the allocator's report: no request took storage at ").say(hex(event.address));
        say(": it is refused");
        break;
    case Fact::delete_for_array:
        say("the allocator's report: ").say_block(event.block);
        say(" goes back by delete, not the delete[] its new[] needs: it is refused and stays held");
        break;
    case Fact::still_held:
        say("the allocator's report: ").say_block(event.block).say(" is still held at the end");
        // The reason is added only where a note gives one; without it the sentence ends at the
        // fact that the block is still held.
        if (event.note == GridEvent::Note::held_at_exit) {
            say(", as exit destroys no row or grid of main's");
        } else if (event.note == GridEvent::Note::held_refused) {
            say(", as its give-back by delete was refused");
        }
        break;
    default:
        break;
    }
}

// Words one event. The short way is tried first; failing that, the kind of fact picks the wording,
// and the faults follow at the end whatever the kind.
void Narrator::tell(const GridEvent& event)
{
    if (tell_short(event)) {
        return;
    }
    const LineFacts& facts = event.record.facts;
    const std::int64_t i = facts.row;
    // Kept in a member for say_given_back(), which the wording methods call with no more than a
    // bool. It has to be set before any of them runs, or the state of an earlier line would be
    // told.
    cut_ = event.cut;
    switch (facts.kind) {
    case Fact::rows_block:
        rows_block(event);
        break;
    case Fact::temporary_element:
        temporary_element(event);
        break;
    case Fact::assignment:
        assignment(event);
        break;
    case Fact::copy_block:
        copy_block(event);
        break;
    // This kind and the written cell come here only when tell_short() declined them, for their
    // faults or for want of room. The words must stay the same as there, or like lines would read
    // differently.
    case Fact::copied_element:
        say("Element ").say(facts.element).say(" copied to ").say_name(BlockName{'E', i}).say_offset(event.offset);
        break;
    case Fact::temporary_released:
        temporary_released(event);
        break;
    case Fact::row_finished:
        say_row(i).say(" finished at ").say_name(BlockName{'G', i});
        break;
    case Fact::cell_written:
        say("cell (").say(i).say(", ").say(facts.element).say(") set to 1 at ").say_name(event.block);
        say_offset(event.offset);
        break;
    case Fact::value_read:
        value_read(event);
        break;
    case Fact::index_out_of_range:
        // The breaks below leave the switch and not the method, so that the faults of such a line
        // are still told.
        if (event.note == GridEvent::Note::index_not_shown) {
            say("reading a cell other than (1, 1): its row or its Element is outside the grid, and the line does not "
                "say which; the run ends, nothing is destroyed");
            break;
        }
        if (event.note == GridEvent::Note::index_alone) {
            say("asking a row made alone for an Element outside it, before the grid is made; the run ends, nothing "
                "is destroyed");
            break;
        }
        if (event.note == GridEvent::Note::index_in_fill) {
            say("asking for a cell where the next cell's line was due: its row or its Element is outside the grid, "
                "and the line does not say which; the run ends, nothing is destroyed");
            break;
        }
        // Any note but row_outside ends up as Element 1 outside row 1, so a new note for this kind
        // needs its own branch above.
        say(event.note == GridEvent::Note::row_outside
                ? "reading cell (1, 1): row 1 is outside the grid; the run ends, nothing is destroyed"
                : "reading cell (1, 1): Element 1 is outside row 1; the run ends, nothing is destroyed");
        break;
    case Fact::grid_released:
        say("grid released: its rows go next, the last first");
        break;
    case Fact::row_released:
        row_released(event);
        break;
    case Fact::program_error:
        if (event.note == GridEvent::Note::nothing_written) {
            say("the grid could not be built: no line of the transcript was written before the failure (");
            say(event.failure).say(")");
        } else {
            say("the program reports the failure: ").say(event.failure);
        }
        break;
    case Fact::request:
    // Both outcomes share one sentence up to the size; request() looks at the kind again to end
    // it.
    case Fact::failed_request:
        request(event);
        break;
    case Fact::give_back:
    case Fact::given_back_before:
    case Fact::not_a_start:
    case Fact::not_requested:
    case Fact::delete_for_array:
    case Fact::still_held:
        allocator_block(event);
        break;
    case Fact::no_failure:
        say("the lab failed no request: the run made ").say(event.number).say(" requests");
        break;
    case Fact::c_library_report:
        say("the C library's last words: a bad give-back; it aborts the run");
        break;
    // The exception's own words are the line's, as it stands; an
    // explanation holds only words of the program's own making.
    case Fact::uncaught_exception:
        say(event.failure == "std::bad_alloc" || event.failure == "std::bad_array_new_length"
                ? "the C++ runtime's last words: an uncaught storage failure, "
                : "the C++ runtime's last words: an uncaught exception");
        // The name goes between the two halves of the sentence: "an uncaught storage failure,
        // std::bad_alloc, ends the run". For another exception it is left out, and the comma that
        // opens the last part still fits.
        if (event.failure == "std::bad_alloc" || event.failure == "std::bad_array_new_length") {
            say(event.failure);
        }
        say(", ends the run through std::terminate; what the run wrote after its last flush is lost");
        break;
    case Fact::exception_what:
        say("the exception's own words, as its what() gives them");
        break;
    }
    // Each fault is joined on with a semicolon, in the order of the list, so the explanation stays
    // one sentence however many there are.
    for (const Fault& fault : event.record.faults) {
        say(fault.possible ? "; possible fault: " : "; fault: ").say(fault.text);
    }
}

// Words the taking of the array of rows. The first two notes tell the place of the row count by an
// ABI's rule and use no figure of the event; any other note tells the event's own offset, request
// and size.
void Narrator::rows_block(const GridEvent& event)
{
    switch (event.note) {
    case GridEvent::Note::count_wide:
        say("block of rows G taken: its rows from G0 on, 8 bytes past its start, where new[] keeps the row count by "
            "the C++ ABI's rule on x86-64 and AArch64 Linux; every row starts with an empty block");
        return;
    case GridEvent::Note::count_open:
        say("block of rows G taken: its rows from G0 on, past the row count new[] keeps in front of them: 8 bytes on "
            "x86-64 and AArch64 Linux, 4 or 8 on a 32-bit one, by the C++ ABIs' rules; every row starts with an "
            "empty block");
        return;
    default:
        break;
    }
    const std::int64_t rows = event.rows;
    // With 3 rows, offset 8 and 56 bytes in request 1, this reads "8 bytes into request 1's 56
    // bytes", and ends in "then 3 empty row blocks".
    say("block of rows G taken: its rows from G0 on, ").say_count(event.offset);
    say(" bytes into request ").say(event.number).say("'s ");
    say_count(event.bytes).say(" bytes, where new[] keeps the row count; then ");
    say(rows).say(rows == 1 ? " empty row block" : " empty row blocks");
}

// Words how a row comes by the block of its copy. A copy made for a by-value parameter is named E
// with the row's number too, the same name under which assignment() has the row take it over.
void Narrator::copy_block(const GridEvent& event)
{
    const std::int64_t i = event.record.facts.row;
    if (event.note == GridEvent::Note::parameter_copy) {
        say("the by-value parameter of ").say_row(i).say("'s operator=: its copy constructor copies the ");
        say("temporary into a block of its own, ").say_name(BlockName{'E', i});
        return;
    }
    if (event.note == GridEvent::Note::parameter_copy_again) {
        say("the by-value parameter of ").say_row(i).say("'s operator=: its copy constructor copies a row no line ");
        say("names, itself or another, into a new block of its own, ").say_name(BlockName{'E', i});
        return;
    }
    // Here no block may be named, as a copy of no Elements has none; the name in the last line
    // would point at nothing.
    if (event.note == GridEvent::Note::copy_holds_none) {
        say_row(i).say(": its copy of no Elements holds no block, a null pointer: no storage was asked for");
        return;
    }
    say_row(i).say(": its own block taken, ").say_name(BlockName{'E', i});
}

void Narrator::value_read(const GridEvent& event)
{
    say("cell (1, 1) read back: ").say(event.number);
    // A 1 is what the cell's line wrote, so it gives no hint of an early give-back. Only another
    // value, such as 0, makes the remark worth telling.
    if (event.number != 1 && event.note == GridEvent::Note::read_open) {
        say("; not the 1 its cell's line wrote: a by-value parameter may have given its block back");
    }
    // Told whatever the value is: storage that was given back may well still hold the old 1, so a
    // right value does not excuse the read.
    if (event.note == GridEvent::Note::read_given_back) {
        say("; it lies in ").say_name(event.block).say(", which line ").say(event.gone_on);
        say(" gave back: a read after give-back");
    }
}

// Rows that are assigned again, or that copy nothing, are worded first, each in a branch that
// returns. What is left is a row that takes over from its temporary while it has its empty block
// or none. There the order counts: elision, then a swap, then a row without a block, then the
// parameters no line shows.
void Narrator::assignment(const GridEvent& event)
{
    const std::int64_t i = event.record.facts.row;
    say_row(i).say(" at ").say_name(BlockName{'G', i});
    if (event.note == GridEvent::Note::copies_nothing) {
        say(": operator= copies nothing, as for a row assigned to itself; the row keeps its block");
        return;
    }
    if (event.note == GridEvent::Note::unshown_reassigned) {
        say(" assigned from a row of ").say_elements(event.length);
        say(" that the line does not name, itself or another, through its by-value parameter, whose copy ");
        say("constructor writes no line: the request before this line took the copy's block, its new ");
        // Two blocks are told here: the new one is named from the row, as E, while event.block is
        // the old one that goes to the parameter.
        say_name(BlockName{'E', i}).say(", which the row takes, handing the parameter its old one, ");
        say_name(event.block).say(", as a swap does");
        return;
    }
    if (event.note == GridEvent::Note::reassigned_from_temporary) {
        say(" assigned from the temporary of ").say_elements(event.length).say(" before it, ");
        say_name(BlockName{'T', i}).say("; its block ").say_name(event.block);
        // A block that went back earlier is settled first. Otherwise event.given, which is about
        // this assignment, could have it told as not given back.
        if (event.release == GridEvent::Release::gone_before) {
            say(" already given back");
        } else {
            say_given_back(event.given);
        }
        return;
    }
    if (event.note == GridEvent::Note::reassigned) {
        say(" assigned from a row of ").say_elements(event.length);
        // After a swap the parameter holds the old block, so its give-back is told by
        // parameter_released() and not here.
        if (event.swaps) {
            say(" through its by-value parameter: it takes the parameter's new block ").say_name(BlockName{'E', i});
            say(" and hands it its old one, ").say_name(event.block).say(", as a swap does");
            return;
        }
        say(" that the line does not name, itself or another; its block ").say_name(event.block);
        if (event.release == GridEvent::Release::gone_before) {
            say(" already given back");
        } else {
            say_given_back(event.given);
        }
        return;
    }
    // Row 0 is G0 itself and needs no distance. With rows of 16 bytes, row 2 reads "row 2 at G2 =
    // G0 + 32".
    if (i > 0) {
        say(" = G0 + ").say_count(event.offset);
    }
    say(" assigned from a temporary of ").say_elements(event.length);
    // Asked before the swap, because an elided parameter is the temporary itself: the row then
    // takes block T, where the branch below would name E, a copy that was never made.
    if (event.elision != GridEvent::Elision::none) {
        elided_assignment(event);
        return;
    }
    if (event.swaps) {
        say(" through its by-value parameter: it takes the parameter's block ").say_name(BlockName{'E', i});
        say(" and hands it ");
        // A row without an empty block has no Z to name, so the swap hands over nothing.
        if (event.note == GridEvent::Note::holds_none) {
            say("the none it holds");
        } else {
            say("its empty block ").say_name(BlockName{'Z', i});
        }
        say(", as a swap does");
        return;
    }
    if (event.note == GridEvent::Note::holds_none) {
        say("; it holds no block, as no request took one for the empty rows");
        return;
    }
    if (event.note == GridEvent::Note::unshown_parameter_copied) {
        say(" through its by-value parameter, whose copy constructor writes no line: the request before this line ");
        say("took its copy's block, ").say_name(BlockName{'E', i}).say(", which the row takes, handing it its empty ");
        say("block ").say_name(BlockName{'Z', i}).say(", as a swap does");
        return;
    }
    // Without a request no new block was taken, so the row ends up with the temporary's own T,
    // where the branch above has the row take a new E.
    if (event.note == GridEvent::Note::unshown_parameter_shared) {
        say(" through its by-value parameter, for whose copy no request came: its copy constructor (the ");
        say("compiler's, where the row declares none) shares the temporary's block ").say_name(BlockName{'T', i});
        say(", which the row takes, handing the ");
        say("parameter its empty block ").say_name(BlockName{'Z', i}).say(", as a swap does");
        return;
    }
    // The block the row takes cannot be named yet, as neither a line of its own nor a request
    // shows it. Only the empty block, which is known, gets its name.
    if (event.note == GridEvent::Note::unshown_parameter) {
        say(" through its by-value parameter, whose copy no line shows: it takes the parameter's block, which ");
        say("its first cell line will show, and hands it its empty block ").say_name(BlockName{'Z', i});
        say(", as a swap does");
        return;
    }
    say("; its empty block ").say_name(BlockName{'Z', i});
    say_given_back(event.given);
    // These two notes add what the distance between rows says about the width of the run. They are
    // told only in this plain form, where the row gives back its own empty block, as the branches
    // above have returned by now.
    if (event.note == GridEvent::Note::count_by_wide_rows) {
        say("; so a 64-bit run: the row count in front of row 0 takes 8 bytes on x86-64 and AArch64 Linux, by their "
            "C++ ABIs' rule");
    } else if (event.note == GridEvent::Note::count_by_narrow_rows) {
        say("; rows 8 bytes apart: a 32-bit run, where the row count in front of row 0 takes 4 bytes on x86 and 8 on "
            "ARM (a row's size and the count), by the C++ ABIs' rules");
    }
}

// The by-value parameter of an operator=, a copy no line made, destroyed.
void Narrator::parameter_released(const GridEvent& event)
{
    const std::int64_t i = event.record.facts.row;
    say("the by-value parameter of ").say_row(i).say("'s operator= released");
    switch (event.note) {
    case GridEvent::Note::by_value_shared:
        say(": a copy of the temporary that shares its block; ").say_name(BlockName{'T', i}).say(" given back");
        return;
    case GridEvent::Note::swapped_parameter:
    // Both are the same swap seen from the parameter's side; the note only chooses between the
    // empty block of a first assignment and the old block of a later one.
    case GridEvent::Note::swapped_parameter_again:
        say(event.note == GridEvent::Note::swapped_parameter ? ", with the row's empty block "
                                                             : ", with the row's old block ");
        say_name(event.block).say(" it was handed; ").say_name(event.block);
        say_given_back(event.given);
        return;
    // The give-back was at the assignment, so event.given is not told here; saying it again would
    // count one block twice.
    case GridEvent::Note::unshown_parameter_empty_gone:
        say(": a copy of the temporary that a copy constructor made with no line of its own; the row's empty block ");
        say_name(event.block).say(" went back at its operator=, and the parameter gives nothing back");
        return;
    case GridEvent::Note::unshown_parameter:
        say(": a copy of the temporary that a copy constructor made with no line of its own, with the row's empty ");
        say("block ").say_name(event.block).say(" it was handed; ").say_name(event.block);
        say_given_back(event.given);
        return;
    case GridEvent::Note::elided_parameter:
        say(", the temporary itself");
        // Asked before the block is named, as event.block has nothing to tell where the row was
        // handed over without one.
        if (!event.holds_block) {
            say(", with the row's empty row it was handed, which holds no block");
            return;
        }
        say(", with the row's empty block ").say_name(event.block).say(" it was handed; ").say_name(event.block);
        say_given_back(event.given);
        return;
    case GridEvent::Note::swapped_parameter_none:
        say(", with the row's empty row it was handed, which holds no block");
        return;
    case GridEvent::Note::parameter_kept:
        say(": it still points at ").say_name(event.block).say(", the block the row took from it; ");
        say_name(event.block).say_given_back(event.given);
        return;
    case GridEvent::Note::reassigned_parameter:
        say(": a copy of the row it was assigned from, which a copy constructor made with no line of its own");
        return;
    case GridEvent::Note::reassigned_parameter_again:
    case GridEvent::Note::reassigned_parameter_shares:
        say(": a copy of ").say_row(event.block.row);
        // The parameter copied the row that event.block belongs to. If that is row i itself, as
        // when row 2 is assigned to row 2, the shared block is the one it had before; otherwise it
        // is still the other row's.
        say(event.block.row == i ? " itself that shares its old block " : " that shares its block ");
        say_name(event.block);
        // Here the note, and not event.given, tells whether the block went back earlier or goes
        // back now.
        if (event.note == GridEvent::Note::reassigned_parameter_again) {
            say(", given back already");
        } else {
            say("; ").say_name(event.block).say(" given back");
        }
        return;
    // The lines leave open which copy this is, so both are told, and neither a block nor a
    // give-back is claimed.
    default:
        say(" (or the copy it returns by value, where it takes its row by reference): a copy of the temporary (or ");
        say("of the row) that a copy constructor made with no line of its own");
        return;
    }
}

// The row takes the temporary's block: by a swap, its by-value parameter
// the temporary itself; or, where the lines leave it open, by keeping its
// pointer.
void Narrator::elided_assignment(const GridEvent& event)
{
    const std::int64_t i = event.record.facts.row;
    const bool open = event.elision == GridEvent::Elision::open;
    // Here the temporary gives nothing back later, so no swap is told. The empty block is
    // mentioned only if the row had one and it was given back; if not, the sentence stops after
    // the block taken.
    if (event.elision == GridEvent::Elision::nothing_given) {
        say(" with no copy: it takes the temporary's block ").say_name(BlockName{'T', i});
        if (event.note != GridEvent::Note::holds_none && event.given) {
            say("; its empty block ").say_name(BlockName{'Z', i}).say(" given back");
        }
        return;
    }
    // The two forms differ in their beginning and their end and share the middle, which tells what
    // the row hands over. An open case must name both ways, the kept pointer and the swap, since
    // the lines fit either.
    if (open) {
        say(" with no copy: it takes the temporary's block ").say_name(BlockName{'T', i});
        say(", keeping its pointer, as a shallow copy does, or by a swap that hands it ");
    } else {
        say(", its by-value parameter itself, the copy elided: it takes the temporary's block ");
        say_name(BlockName{'T', i}).say(" and hands it ");
    }
    if (event.note == GridEvent::Note::holds_none) {
        say("the none it holds");
    } else {
        say("its empty block ").say_name(BlockName{'Z', i});
    }
    say(open ? ", where its by-value parameter is the temporary itself, the copy elided" : ", as a swap does");
}

// Element 0 opens a row, so its line also tells that the block was taken and how many Elements it
// has; a later Element tells only its place. A row made alone has no number in the grid, so its
// block comes from the event instead of being named from the row.
void Narrator::temporary_element(const GridEvent& event)
{
    const LineFacts& facts = event.record.facts;
    const std::int64_t i = facts.row;
    if (event.note == GridEvent::Note::alone_row) {
        if (facts.element == 0) {
            say("a row made alone, outside the grid: its block ").say_name(event.block).say(" of ");
            say_elements(event.length).say(" taken; Element 0 at ").say_name(event.block);
        } else {
            say("Element ").say(facts.element).say(" at ").say_name(event.block).say_offset(event.offset);
        }
    } else if (event.note == GridEvent::Note::empty_row_named) {
        // A block of no Elements ends where it starts, so the place the constructor names for
        // Element 0 already lies past the end.
        say_row(i).say(" made by new[] with its empty block ").say_name(BlockName{'Z', i});
        say("; its constructor names Element 0 at ").say_name(BlockName{'Z', i}).say(", past the block's end");
    } else if (event.note == GridEvent::Note::empty_temporary_named) {
        say_row(i).say(": temporary of no Elements taken, ").say_name(BlockName{'T', i});
        say("; its constructor names Element 0 at ").say_name(BlockName{'T', i}).say(", past the block's end");
    } else if (facts.element == 0) {
        // For row 2 with 3 Elements this reads "row 2: temporary of 3 Elements taken, T2; Element
        // 0 at T2".
        say_row(i).say(": temporary of ").say_elements(event.length).say(" taken, ").say_name(BlockName{'T', i});
        say("; Element 0 at ").say_name(BlockName{'T', i});
    } else {
        // Plain lines of this form are told by tell_short(); they come here when it declined them,
        // and must read the same.
        say("Element ").say(facts.element).say(" at ").say_name(BlockName{'T', i}).say_offset(event.offset);
    }
}

// The role is asked first, as a parameter or a returned copy is no temporary and has its own
// wording. After that, the branches that can still tell of the temporary's own block fall through
// to the common ending, and the others return.
void Narrator::temporary_released(const GridEvent& event)
{
    const std::int64_t i = event.record.facts.row;
    if (event.record.facts.role == Role::parameter) {
        parameter_released(event);
        return;
    }
    if (event.record.facts.role == Role::returned) {
        say("the copy ").say_row(i).say("'s operator= returns by value released: a copy of the row that a copy ");
        say("constructor made with no line of its own, sharing its block ").say_name(event.block).say("; ");
        say_name(event.block).say_given_back(event.given);
        return;
    }
    // Has to come before the plain undo, which would match it too. Here the failure came before
    // operator= was entered; in the next branch it is the row's own copy that failed.
    if (event.record.facts.undo == Role::temporary && event.note == GridEvent::Note::parameter_copy_failed) {
        say("a storage failure: the copy of the temporary for ").say_row(i).say("'s by-value parameter could not ");
        say("be made, before its operator=; the temporary released as the failure passes out, ");
    } else if (event.record.facts.undo == Role::temporary) {
        say("a storage failure: ").say_row(i).say("'s copy could not be made; the temporary released as the ");
        say("failure passes out, ");
    } else if (event.note == GridEvent::Note::temporary_gone_before) {
        say("temporary released, ").say_name(BlockName{'T', i}).say(" already given back");
        return;
    } else if (event.note == GridEvent::Note::holds_none) {
        say("temporary released; it holds no block, as no request took one for it");
        return;
    } else if (event.note == GridEvent::Note::elided_nothing_given) {
        say("temporary released; it gives nothing back, as the allocator's lines show: it held no block any more, or ");
        say("its destructor gives none back");
        return;
    } else if (event.note == GridEvent::Note::elided_open) {
        say("temporary released: if operator= takes its row by value and swaps, it is the by-value parameter, ");
        // A null pointer has no block name, so the sentence ends before one is needed.
        if (!event.holds_block) {
            say("and holds the row's null pointer it was handed");
            return;
        }
        say("and gives back the row's empty block ").say_name(event.block).say(" it was handed");
        return;
    } else {
        say("temporary released, ");
    }
    // The branches that get here end in a comma and a space, ready for the name; a new branch
    // above must do the same or return.
    say_name(BlockName{'T', i}).say_given_back(event.given);
    // Without a copy before the release two stories fit, a failure on its way out or a row that
    // kept the pointer, so both are told.
    if (event.note == GridEvent::Note::copy_or_kept) {
        say("; no copy came before it: either the copy could not be made and a storage failure is passing out, or ")
            .say_row(i)
            .say(" kept the temporary's block; the transcript stops before the lines that would tell");
    }
}

// Words the end of a row in three forms: a row made alone, an orderly release, and the undoing
// after a storage failure. The last two share the closing part about the block of rows.
void Narrator::row_released(const GridEvent& event)
{
    const std::int64_t r = event.record.facts.row;
    if (event.note == GridEvent::Note::alone_row || event.note == GridEvent::Note::alone_open) {
        say("a row made alone released, ").say_name(event.block).say_given_back(event.given);
        if (event.note == GridEvent::Note::alone_open) {
            say(", as the latest made dies first; or, where a row of no Elements was made alone after it, which ");
            say("writes no line of its own, or where delete gives back a row made by new, that row is released ");
            say("here, and ").say_name(event.block).say(" lives on: only the allocator's lines (grid_lab --requests) ");
            say("tell");
        }
        return;
    }
    // A row that holds nothing gets no name; say_release() then tells of the null pointer instead.
    const bool named = event.release != GridEvent::Release::none_held;
    if (event.record.facts.undo == Role::none) {
        say_row(r).say(" released");
        if (named) {
            say(", ").say_name(event.block);
        }
        say_release(event.release);
    } else {
        // The row that failed and the row destroyed differ: event.number is the first and r the
        // second. With 3 and 2 this reads "a storage failure: row 3's temporary could not be made;
        // row 2 destroyed". Without an opening note only the destroyed row is told.
        if (event.opening == GridEvent::Note::empty_row_failed) {
            say("a storage failure: ").say_row(event.number).say("'s empty block could not be made; ");
        } else if (event.opening == GridEvent::Note::temporary_failed) {
            say("a storage failure: ").say_row(event.number).say("'s temporary could not be made; ");
        }
        say_row(r).say(" destroyed");
        // Not the same as none_held: this row had an empty block, which went back before its copy
        // could replace it, while a row of none_held has a null pointer.
        if (event.holds_block) {
            if (named) {
                say(", ").say_name(event.block);
            }
            say_release(event.release);
        } else {
            say("; it holds no block, its empty one went back before the copy");
        }
    }
    if (event.note == GridEvent::Note::rows_block_follows) {
        say("; then the block of rows G");
        // The words just said already tell the usual case, so only a give-back that was not seen
        // is added. If the transcript was cut, say_given_back() leaves it open.
        if (!event.rows_block_given) {
            say_given_back(false);
        }
    } else if (event.note == GridEvent::Note::rows_left_behind) {
        const std::int64_t rows = event.rows;
        say("; the block of rows goes back from G0, not from its start, and ");
        // The rows left are 1 up to rows - 1: with 4 rows "rows 1 to 3", and with 2 just row 1,
        // which needs the singular.
        if (rows == 2) {
            say("row 1 is never destroyed");
        } else {
            say("rows 1 to ").say(rows - 1).say(" are never destroyed");
        }
    }
}

void Narrator::request(const GridEvent& event)
{
    say("storage request ").say(event.number).say(": ").say_count(event.bytes);
    if (event.record.facts.kind == Fact::request) {
        say(event.bytes == 1 ? " byte taken" : " bytes taken");
    } else {
        // The size told before this is the one asked for, as a failed request takes nothing.
        say(" bytes: it fails with std::bad_alloc");
    }
}

Narrator& Narrator::say_count(std::uint64_t count)
{
    std::array<char, longest_decimal> digits{};
    char* const end = write_count(digits.data(), count);
    // Only the digits written are passed on, since the array has no terminator to rely on: 48 is a
    // view of two characters.
    return say(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// Gives the same form as put_name() does on the short way, such as E4; the two must agree, as both
// name the same blocks.
Narrator& Narrator::say_name(const BlockName& name)
{
    out_.append(name.kind);
    out_.append_number(name.row);
    return *this;
}

Narrator& Narrator::say_block(const BlockName& name)
{
    // Here G means the whole block of rows, so the row is left out: G0 would name its first row,
    // which is not where the block starts.
    return name.kind == 'G' ? say("G") : say_name(name);
}

// Follows the rule of put_offset(): a distance of 0 adds nothing to the name.
Narrator& Narrator::say_offset(std::uint64_t bytes)
{
    if (bytes != 0) {
        say("+").say_count(bytes);
    }
    return *this;
}

Narrator& Narrator::say_row(std::int64_t row)
{
    return say("row ").say(row);
}

Narrator& Narrator::say_elements(std::int64_t count)
{
    // Only 1 takes the singular, so a row without Elements reads "0 Elements".
    return say(count).say(count == 1 ? " Element" : " Elements");
}

Narrator& Narrator::say_given_back(bool given)
{
    // A give-back that was seen is certain even in a cut transcript. One that was not seen proves
    // nothing there, as its line may have come after the end, so it is left open.
    if (!given && cut_) {
        return say(" given back or not: the transcript stops before the allocator's line that would tell");
    }
    return say(given ? " given back" : " not given back: the allocator's lines show no give-back");
}

// Ends the clause about a row's block. The text for none_held opens with a semicolon because
// row_released() left out the name; the others open with a space, to follow it.
void Narrator::say_release(GridEvent::Release release)
{
    if (release == GridEvent::Release::none_held) {
        say("; it holds no block, a null pointer");
    } else if (release == GridEvent::Release::gone_before) {
        say(" already given back");
    } else if (release == GridEvent::Release::gone_unseen) {
        say(" already given back, as far as the lines show");
    } else {
        // Any value left but given_back counts as no give-back, which say_given_back() softens
        // when the transcript was cut.
        say_given_back(release == GridEvent::Release::given_back);
    }
}
