// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_PAGE_RECORDS_H
#define GRID_EXPLAIN_PAGE_RECORDS_H

#include "output_buffer.h"
#include "record.h"

// The page's own form of a line's record, smaller than the JSON record of
// --json (a page holds a record for every line) and read back into it by the
// page's model.js: one JSON array a line,
//   [line, text, explanation, kind, row, element]
// followed, when any applies, by an object of the record's other fields
// under their own names: the format on the output's first record, taken and
// given_back when not empty, cell, the other facts, faults, failure, holds.
// On a line with faults, the explanation stops before their words, which
// the faults carry instead: "told" stands for faults and possible_faults,
// [{"kind", "block", "or_block" where it applies, "lines", "text": the
// fault's words, "possible": true where the lines leave it open}, ...] in
// the order the explanation tells them, each after "; fault: " or
// "; possible fault: ". The summary and the problem keep their JSON form.
void write_page_record(OutputBuffer& out, const LineRecord& record, bool first);

#endif
