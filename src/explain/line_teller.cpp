// SPDX-License-Identifier: MIT
#include "line_teller.h"

// Finishes the one event that is reused for every line: takes over the line's new faults, has the
// narrator explain it, hands the record to the view, and then clears it for the stages to fill
// again.
void LineTeller::tell(std::int64_t number, std::string_view text)
{
    LineRecord& record = event_.record;
    const bool faulty = ownership_.has_new();
    if (faulty) {
        ownership_.take_new(record.faults);
    }
    if (told_) {
        if (facts_ && record.has_cell) {
            // The narrator's block of the cell is the record's too.
            record.facts.block_known = true;
            record.facts.block = event_.block;
        }
        narrator_.tell(event_);
        record.number = number;
        record.text = text;
        record.explanation = explanation_.view();
        view_.line(record);
        // Only now, after the view has had the record: its explanation is a view of this text.
        explanation_.clear();
    }
    last_line_ = number;
    record.taken.clear();
    record.given_back.clear();
    if (faulty) {
        record.faults.clear();
    }
    record.has_cell = false;
    event_.cut = false;
    if (facts_) {
        // Read before the reset just below, which would wipe the kind.
        if (record.facts.kind == Fact::failed_request) {
            failed_request_line_ = number;
        }
        record.facts = LineFacts{};
        record.holds.clear();
    }
    if (record.has_rare) {
        record.rare = RareFacts{};
        record.has_rare = false;
    }
}
