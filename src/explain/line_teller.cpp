// SPDX-License-Identifier: MIT
#include "line_teller.h"

void LineTeller::tell(std::int64_t number, std::string_view text)
{
    LineRecord& record = event_.record;
    const bool faulty = ownership_.has_new();
    if (faulty) {
        ownership_.take_new(record.faults);
    }
    if (told_) {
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
    }
}
