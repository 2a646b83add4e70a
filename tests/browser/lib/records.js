// SPDX-License-Identifier: MIT
// Records written by hand as grid_explain --json writes them, with every
// text a placeholder: the facts alone, for the model's tests and for pages
// drawn from a model no transcript need give. Each fault also carries its
// words (text), as the page's own form of the records gives them.
"use strict";

// The facts every record holds; the others only where they apply.
const NO_FACTS = { kind: null, row: null, element: null };
const entry = (block, address, bytes, more = {}) => ({ block, address, bytes, ...more });
// One line record: its line number, then what it takes and gives back and
// its facts; its text and explanation say nothing.
function record(line, facts, taken = [], given_back = [], cell) {
  const r = { line, text: "?", explanation: "?", taken, given_back };
  if (cell) {
    r.cell = cell;
  }
  return { ...r, ...NO_FACTS, ...facts };
}

// A 1 x 2 run (2 x 1 for scalar-delete) with each ownership mistake, as the
// records name its faults, each with its words, what each row holds after
// the lines that change it, and the block each cell lands in.
const fault = (kind, block, lines, text) => ({ kind, block, lines, text });
const hold = (row, block, length, line) => (line === undefined ? { row, block, length } : { row, block, length, line });
const rowsBlock = record(1, { kind: "rows_block" }, [entry("G", "1000", null)]);
const temporary = [
  record(2, { kind: "temporary_element", row: 0, element: 0 }, [entry("T0", "2000", 8)]),
  record(3, { kind: "temporary_element", row: 0, element: 1 }),
];
const assigned = (given) => record(4, { kind: "assignment", row: 0, row_address: "1000", holds: [hold(0, null, 0)] }, [entry("Z0", null, 0, { line: 1 })], given ? [entry("Z0", null, 0)] : []);
const mistakes = {
  // operator= shares the temporary's block; the temporary gives it back;
  // the cells go into it; the row's destructor gives it back again.
  "shallow-copy": [
    rowsBlock,
    ...temporary,
    assigned(true),
    // No copy followed operator=: the temporary's release proves it, and
    // that row 0 holds T0 from operator='s line.
    record(5, {
      kind: "temporary_released",
      row: 0,
      role: "temporary",
      faults: [fault("shallow_copy", "T0", [5, 2, 4], "a shallow copy: row 0 now shares the temporary's block T0: its operator= (line 4) made no copy")],
      holds: [hold(0, "T0", 2, 4)],
    }, [], [entry("T0", "2000", 8)]),
    record(6, { kind: "row_finished", row: 0, row_address: "1000" }),
    record(7, {
      kind: "cell_written",
      row: 0,
      element: 0,
      row_address: "1000",
      block: "T0",
      faults: [fault("use_after_give_back", "T0", [7, 4, 5], "a use after give-back: row 0 kept the temporary's block T0 (line 4); line 5 gave it back; this line writes into it")],
    }, [], [], [0, 0, 3]),
    record(8, { kind: "grid_released" }),
    record(9, {
      kind: "row_released",
      row: 0,
      role: "row",
      faults: [fault("double_give_back", "T0", [9, 5], "a double give-back: row 0 kept the temporary's block T0 (line 4); line 5 gave it back; this line gives it back again")],
      holds: [hold(0, null, 0)],
    }, [], [entry("G", "1000", null)]),
  ],
  // Nothing a destructor releases is given back; the lab's lines tell the leaks.
  leak: [
    rowsBlock,
    ...temporary,
    assigned(true),
    record(5, { kind: "copy_block", row: 0, holds: [hold(0, "E0", 2)] }, [entry("E0", "3000", 8)]),
    record(6, { kind: "temporary_released", row: 0, role: "temporary" }),
    record(7, { kind: "row_finished", row: 0, row_address: "1000" }),
    record(8, { kind: "grid_released" }),
    record(9, { kind: "row_released", row: 0, role: "row", holds: [hold(0, null, 0)] }, [], [entry("G", "1000", null)]),
    record(10, { kind: "still_held", block: "E0", faults: [fault("leak", "E0", [10, 5], "a leak: E0, taken on line 5, was never given back")] }),
    record(11, { kind: "still_held", block: "T0", faults: [fault("leak", "T0", [11, 2], "a leak: T0, taken on line 2, was never given back")] }),
  ],
  // operator= takes its copy and keeps the empty block.
  "keep-old-block": [
    rowsBlock,
    ...temporary,
    assigned(false),
    record(5, { kind: "copy_block", row: 0, holds: [hold(0, "E0", 2)] }, [entry("E0", "3000", 8)]),
    record(6, { kind: "temporary_released", row: 0, role: "temporary" }, [], [entry("T0", "2000", 8)]),
    record(7, { kind: "grid_released" }),
    record(8, { kind: "row_released", row: 0, role: "row", holds: [hold(0, null, 0)] }, [], [entry("E0", "3000", 8), entry("G", "1000", null)]),
    record(9, { kind: "still_held", block: "Z0", faults: [fault("leak", "Z0", [9, 1], "a leak: Z0, taken on line 1, was never given back")] }),
  ],
  // delete in place of delete[]: row 0's destructor alone, the storage
  // given back from row 0, row 1 never destroyed.
  "scalar-delete": [
    rowsBlock,
    record(2, { kind: "copy_block", row: 0, holds: [hold(0, "E0", 1)] }, [entry("E0", "3000", 4)]),
    record(3, { kind: "copy_block", row: 1, holds: [hold(1, "E1", 1)] }, [entry("E1", "3100", 4)]),
    record(4, { kind: "grid_released" }),
    record(5, {
      kind: "row_released",
      row: 0,
      role: "row",
      faults: [
        fault("not_the_start", "G", [5, 1], "storage given back from a place that is not its start: the block of rows G goes back from row 0 at G0, 8 bytes past its start, as delete gives back what new[] took; the block stays held"),
        fault("never_destroyed", "E1", [5, 3], "a row never destroyed: row 1's destructor never runs, so its block E1 is left behind"),
      ],
      holds: [hold(0, null, 0)],
    }, [], [entry("E0", "3000", 4)]),
  ],
};
const mistakeSummary = { rows: 1, length: 2, row_size: 16, element_size: 4, held_at_end: [], ending: "normal", count: { bytes: 8, by: "abi" } };


// The JSON Lines of a run: its records, then its summary.
function jsonlOf(records, summary) {
  return [...records, { summary }].map((r) => JSON.stringify(r)).join("\n") + "\n";
}

module.exports = { entry, record, fault, hold, mistakes, mistakeSummary, jsonlOf };
