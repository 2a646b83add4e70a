// SPDX-License-Identifier: MIT
#include "line_teller.h"

void LineTeller::tell(std::int64_t number, std::string_view text)
{
    LineRecord& record = event_.record;
    const bool faulty = ownership_.has_new();
    if (faulty) {
        ownership_.take_new(record.faults);
    }
    if (record.facts.kind == Fact::failed_request) {
        failed_request_line_ = number;
    }
    if (told_) {
        if (facts_) {
            note_facts();
        }
        narrator_.tell(event_);
        record.number = number;
        record.text = text;
        record.explanation = explanation_.view();
        view_.line(record);
        explanation_.clear();
    }
    last_line_ = number;
    record.taken.clear();
    record.given_back.clear();
    if (faulty) {
        record.faults.clear();
    }
    record.has_cell = false;
    if (facts_) {
        record.facts = LineFacts{};
        record.holds.clear();
    }
}

// The facts the event holds for the narrator that the record names too.
void LineTeller::note_facts()
{
    LineRecord& record = event_.record;
    LineFacts& facts = record.facts;
    switch (facts.kind) {
    case Fact::cell_written:
        facts.block_known = true;
        facts.block = event_.block;
        if (record.cell_row == 1 && record.cell_column == 1) {
            value_at_one_one_ = record.cell_value;
        }
        break;
    case Fact::value_read:
        facts.read_known = true;
        facts.read_row = 1;
        facts.read_column = 1;
        facts.read_value = value_at_one_one_;
        break;
    case Fact::index_out_of_range:
        facts.index = 1; // the read is of cell (1, 1)
        facts.index_of =
            event_.note == GridEvent::Note::row_outside ? LineFacts::IndexOf::row : LineFacts::IndexOf::element;
        break;
    case Fact::program_error:
        facts.failure = event_.failure;
        break;
    default:
        break;
    }
}
