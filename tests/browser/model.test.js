// SPDX-License-Identifier: MIT
// The page's model without a browser: records written by hand as grid_explain
// --json writes them, with every text a placeholder, folded into the state
// the page draws at each line.
"use strict";

const assert = require("node:assert/strict");
const { test } = require("node:test");
const path = require("node:path");
const model = require(path.join(__dirname, "../../src/explain/page/model.js"));

const { entry, record, fault, hold, mistakes, mistakeSummary } = require("./lib/records");
function runOf(records, summary) {
  return model.fold({ records, summary, problem: null });
}

// A 1 x 2 grid, its teardown included.
const oneRow = [
  record(1, { kind: "rows_block" }, [entry("G", "1000", null)]),
  record(2, { kind: "temporary_element", row: 0, element: 0 }, [entry("T0", "2000", 8)]),
  record(3, { kind: "temporary_element", row: 0, element: 1 }),
  record(4, { kind: "assignment", row: 0, row_address: "1000", holds: [hold(0, null, 0)] }, [entry("Z0", null, 0, { line: 1 })], [entry("Z0", null, 0)]),
  record(5, { kind: "copy_block", row: 0, holds: [hold(0, "E0", 2)] }, [entry("E0", "3000", 8)]),
  record(6, { kind: "copied_element", row: 0, element: 0 }),
  record(7, { kind: "copied_element", row: 0, element: 1 }),
  record(8, { kind: "temporary_released", row: 0, role: "temporary" }, [], [entry("T0", "2000", 8)]),
  record(9, { kind: "row_finished", row: 0, row_address: "1000" }),
  record(10, { kind: "cell_written", row: 0, element: 1, row_address: "1000", block: "E0" }, [], [], [0, 1, 7]),
  record(11, { kind: "grid_released" }),
  record(12, { kind: "row_released", row: 0, role: "row", holds: [hold(0, null, 0)] }, [], [entry("E0", "3000", 8), entry("G", "1000", null)]),
];
const oneRowSummary = { lines: 12, rows: 1, length: 2, row_size: 16, element_size: 4, blocks_taken: 4, blocks_given_back: 4, held_at_end: [], ending: "normal", count: { bytes: 8, by: "abi" } };

test("the blocks drawn at each line, the row's arr1 and len, and the values", () => {
  const run = runOf(oneRow, oneRowSummary);
  const rows = (step) => {
    const s = model.rowAt(run, 0, step);
    return s.destroyed ? "destroyed" : `${s.arr1} ${s.len}`;
  };
  const expected = [
    // step, blocks drawn, row 0
    // Z0 is row 0's from line 1, where it is taken, though line 4 first shows it.
    [1, [["G", "live"], ["Z0", "live"]], "Z0 0"],
    [2, [["G", "live"], ["T0", "live"], ["Z0", "live"]], "Z0 0"],
    // The line that gives a block back still draws the pointer to it.
    [4, [["G", "live"], ["T0", "live"], ["Z0", "given-back"]], "Z0 0"],
    [5, [["E0", "live"], ["G", "live"], ["T0", "live"]], "E0 2"],
    [8, [["E0", "live"], ["G", "live"], ["T0", "given-back"]], "E0 2"],
    [11, [["E0", "live"], ["G", "live"]], "E0 2"],
    [12, [["E0", "given-back"], ["G", "given-back"]], "destroyed"],
  ];
  for (const [step, blocks, row] of expected) {
    assert.deepEqual(model.blocksAt(run, step), blocks, `blocks after line ${step}`);
    assert.equal(rows(step), row, `row 0 after line ${step}`);
  }
  // No line shows a value before its cell line: neither new[]'s nor a copy's.
  assert.deepEqual([5, 9, 10, 11].map((step) => [0, 1].map((column) => model.valueAt(run, "E0", column, step))),
    [[null, null], [null, null], [null, 7], [null, 7]]);
  assert.equal(model.valueAt(run, "T0", 1, 11), null, "the cell lands in the block its line names");
  assert.deepEqual(Array.from(run.focus.columns), [0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1]);
  assert.equal(model.rowAt(run, 0, 9).address, "1000");
});

// The same row assigned again once it is filled: its block E0 goes back, and
// a new E0 is taken elsewhere, whose Elements no cell line has written.
test("a block name taken again once given back is a new block, with no value yet", () => {
  const again = [
    ...oneRow.slice(0, 10),
    record(11, { kind: "assignment", row: 0, row_address: "1000", holds: [hold(0, null, 0)] }, [], [entry("E0", "3000", 8)]),
    record(12, { kind: "copy_block", row: 0, holds: [hold(0, "E0", 2)] }, [entry("E0", "4000", 8)]),
    record(13, { kind: "copied_element", row: 0, element: 0 }),
    record(14, { kind: "grid_released" }),
    record(15, { kind: "row_released", row: 0, role: "row", holds: [hold(0, null, 0)] }, [], [entry("E0", "4000", 8), entry("G", "1000", null)]),
  ];
  const run = runOf(again, { ...oneRowSummary, lines: 15, blocks_taken: 5, blocks_given_back: 5 });
  const drawnE0 = (step) => {
    const s = model.at(run, step, { rows: 4, elements: 4 });
    return s.rows[0].block ? [s.rows[0].block.address, s.rows[0].block.state, s.rows[0].block.elements[1].value] : null;
  };
  assert.deepEqual(model.blocksAt(run, 11), [["E0", "given-back"], ["G", "live"]]);
  assert.deepEqual(drawnE0(10), ["3000", "live", 7]);
  assert.equal(model.rowAt(run, 0, 11).arr1, "E0", "the line that gives it back still points to it");
  assert.deepEqual(drawnE0(12), ["4000", "live", null]);
  assert.deepEqual(model.blocksAt(run, 13), [["E0", "live"], ["G", "live"]]);
  assert.deepEqual(model.blocksAt(run, 15), [["E0", "given-back"], ["G", "given-back"]]);
});

// Copy and swap once the grid is filled: the parameter's copy, a new E0, is
// taken while the row still holds its old E0, which goes back with the
// parameter after the swap. Each is a block of its own, at its own address.
test("a block name taken while the block of that name is held is a block apart", () => {
  const swapped = [
    ...oneRow.slice(0, 10),
    record(11, { kind: "copy_block", row: 0 }, [entry("E0", "4000", 8)]),
    record(12, { kind: "copied_element", row: 0, element: 0 }),
    record(13, { kind: "assignment", row: 0, row_address: "1000", holds: [hold(0, "E0", 2)] }),
    record(14, { kind: "temporary_released", row: 0, role: "parameter" }, [], [entry("E0", "3000", 8)]),
    record(15, { kind: "grid_released" }),
    record(16, { kind: "row_released", row: 0, role: "row", holds: [hold(0, null, 0)] }, [], [entry("E0", "4000", 8), entry("G", "1000", null)]),
  ];
  const run = runOf(swapped, { ...oneRowSummary, lines: 16, blocks_taken: 5, blocks_given_back: 5 });
  const drawnE0 = (step) => {
    const s = model.at(run, step, { rows: 4, elements: 4 });
    return s.rows[0].block ? [s.rows[0].block.address, s.rows[0].block.state, s.rows[0].block.elements[1].value] : null;
  };
  assert.deepEqual(drawnE0(12), ["3000", "live", 7], "the row holds its old block until its operator=");
  const loose = (step) => model.at(run, step, { rows: 4, elements: 4 }).others.map((b) => [b.name, b.address, b.state]);
  assert.deepEqual(loose(12), [["E0", "4000", "live"]], "the parameter's copy, which no row holds yet, is drawn apart");
  assert.deepEqual(loose(13), [["E0", "3000", "live"]], "and the old block the parameter holds after the swap");
  assert.deepEqual(model.blocksAt(run, 12), [["E0", "live"], ["E0", "live"], ["G", "live"]]);
  assert.deepEqual(drawnE0(13), ["4000", "live", null]);
  assert.deepEqual(model.blocksAt(run, 14), [["E0", "given-back"], ["E0", "live"], ["G", "live"]]);
  assert.deepEqual(drawnE0(14), ["4000", "live", null], "the old block's give-back leaves the new one held");
  assert.deepEqual(model.blocksAt(run, 16), [["E0", "given-back"], ["G", "given-back"]]);
});

test("the count in front of row 0 is the summary's; without a summary, measured or one of the ABIs'", () => {
  const g = (more) => [record(1, { kind: "rows_block" }, [entry("G", "1008", null, more)])];
  const cases = [
    ["measured", g({ line: 1, request: 1, starts: "1000", bytes_requested: 40 }), { count: { bytes: 8, by: "request" }, rows: 2 }, { bytes: 8, by: "request" }, true],
    ["64-bit by the ABI", g(), { count: { bytes: 8, by: "abi" }, rows: 2 }, { bytes: 8, by: "abi" }, false],
    ["32-bit by the ABIs", g(), { count: { bytes: null, by: "abi", choices: [4, 8] }, rows: 2 }, { bytes: null, by: "abi", choices: [4, 8] }, false],
    ["no block of rows", [], { count: null, rows: null }, null, false],
    ["no summary, the storage shown", g({ line: 1, request: 1, starts: "1004", bytes_requested: 36 }), null, { bytes: 4, by: "request" }, true],
    ["no summary, no storage", g(), null, { bytes: null, by: "abi", choices: [4, 8] }, false],
  ];
  for (const [what, records, summary, count, shown] of cases) {
    const run = runOf(records, summary && { ending: "normal", ...summary });
    assert.deepEqual(model.countOf(run), count, what);
    assert.equal(model.countShown(model.countOf(run)), shown, what);
  }
  // The row size is the summary's: the count and the request's bytes are
  // not made into one, and a row whose address no line shows has none.
  const measured = runOf(g({ line: 1, request: 1, starts: "1000", bytes_requested: 40 }), { ending: "normal", rows: 2, row_size: null, count: { bytes: 8, by: "request" } });
  assert.deepEqual([0, 1].map((row) => model.rowAt(measured, row, 1).address), ["1008", null]);
  const sized = runOf(g({ line: 1, request: 1, starts: "1000", bytes_requested: 40 }), { ending: "normal", rows: 2, row_size: 16, count: { bytes: 8, by: "request" } });
  assert.deepEqual([0, 1].map((row) => model.rowAt(sized, row, 1).address), ["1008", "1018"]);
});

// A 2 x 2 grid whose copy of row 0 fails, with the allocator's lines: the
// temporary goes back, then row 1, then row 0 holding no block, with G.
const failedCopy = [
  record(1, { kind: "request", request: 1, bytes: 40, block: "G" }),
  record(2, { kind: "request", request: 2, bytes: 0, block: "Z0" }),
  record(3, { kind: "request", request: 3, bytes: 0, block: "Z1" }),
  record(4, { kind: "rows_block", holds: [hold(0, "Z0", 0), hold(1, "Z1", 0)] }, [
    entry("G", "1008", null, { line: 1, request: 1, starts: "1000", bytes_requested: 40 }),
    entry("Z0", "2000", 0, { line: 2, request: 2, starts: "2000", bytes_requested: 0 }),
    entry("Z1", "2100", 0, { line: 3, request: 3, starts: "2100", bytes_requested: 0 }),
  ]),
  record(5, { kind: "request", request: 4, bytes: 8, block: "T0" }),
  record(6, { kind: "temporary_element", row: 0, element: 0 }, [entry("T0", "3000", 8, { line: 5, request: 4, starts: "3000", bytes_requested: 8 })]),
  record(7, { kind: "temporary_element", row: 0, element: 1 }),
  record(8, { kind: "assignment", row: 0, row_address: "1008", holds: [hold(0, null, 0)] }, [], [entry("Z0", "2000", 0)]),
  record(9, { kind: "give_back", request: 2, block: "Z0" }),
  record(10, { kind: "failed_request", request: 5, bytes: 8 }),
  // The undo's release of the temporary tells that the copy failed: row 0
  // holds no block, with the temporary's len, from the failed request on.
  record(11, { kind: "temporary_released", row: 0, role: "temporary", undo: "temporary", holds: [hold(0, null, 2, 10)] }, [], [entry("T0", "3000", 8)]),
  record(12, { kind: "give_back", request: 4, block: "T0" }),
  record(13, { kind: "row_released", row: 1, role: "row", undo: "row", holds: [hold(1, null, 0)] }, [], [entry("Z1", "2100", 0)]),
  record(14, { kind: "give_back", request: 3, block: "Z1" }),
  record(15, { kind: "row_released", row: 0, role: "row", undo: "row", holds: [hold(0, null, 0)] }, [], [entry("G", "1008", null)]),
  record(16, { kind: "give_back", request: 1, block: "G" }),
  record(17, { kind: "program_error", failure: "std::bad_alloc" }),
];
const failedSummary = { lines: 17, rows: 2, length: 2, row_size: 16, element_size: 4, blocks_taken: 4, blocks_given_back: 4, held_at_end: [], ending: "storage_failure", count: { bytes: 8, by: "request" }, failed_row: 0, failure: "copy" };

test("a storage failure: the row whose copy failed, as the holds tell it, and the requests behind the blocks", () => {
  const run = runOf(failedCopy, failedSummary);
  const row0 = (step) => {
    const s = model.rowAt(run, 0, step);
    return s.destroyed ? "destroyed" : `${s.arr1} ${s.len}`;
  };
  // Z0 from its request (line 2) on; arr1 = nullptr from the failed request
  // on, which only the undo's line 11 proves.
  assert.deepEqual([1, 2, 4, 8, 9, 10, 13, 14, 15].map(row0), ["null 0", "Z0 0", "Z0 0", "Z0 0", "null 0", "nullptr 2", "nullptr 2", "nullptr 2", "destroyed"]);
  assert.equal(model.rowAt(run, 1, 13).destroyed, true);
  assert.equal(model.rowAt(run, 1, 12).destroyed, false);
  const spans = (name) => {
    const b = run.blocks.get(name);
    return [b.requestStep, b.taken, b.given, b.returnStep];
  };
  assert.deepEqual(spans("G"), [1, 1, 15, 16]);
  assert.deepEqual(spans("Z0"), [2, 2, 8, 9]);
  assert.deepEqual(spans("T0"), [5, 5, 11, 12]);
  assert.deepEqual(spans("Z1"), [3, 3, 13, 14]);
  assert.deepEqual(run.requests.get(5), { step: 10, bytes: 8, failed: true, block: null });
  assert.equal(run.requests.get(1).block.name, "G");
  assert.equal(model.rowCountOf(run), 2);
});

test("what a row holds is the last of its holds up to the line; the line that gives it back still points to it", () => {
  const run = runOf(failedCopy, failedSummary);
  const holdOf = (row, step) => {
    const held = model.holdAt(run, row, step);
    return held === null ? null : [held.block, held.length, held.failed];
  };
  assert.deepEqual([1, 2, 7, 8, 9, 10, 12].map((step) => holdOf(0, step)), [
    null,
    ["Z0", 0, false],
    ["Z0", 0, false],
    ["Z0", 0, false], // given back on line 8, after which the row holds none
    [null, 0, false],
    [null, 2, true],
    [null, 2, true],
  ]);
  assert.deepEqual([12, 13, 14].map((step) => holdOf(1, step)), [["Z1", 0, false], ["Z1", 0, false], [null, 0, false]]);
});

// A 2 x 2 grid whose first empty row fails: the block of rows and its
// storage go back on the same line, the lab's give-back.
const failedEmptyRow = [
  record(1, { kind: "request", request: 1, bytes: 40, block: "G" }),
  record(2, { kind: "failed_request", request: 2, bytes: 0 }),
  record(3, { kind: "give_back", request: 1, block: "G" },
    [entry("G", null, null, { line: 1, request: 1, starts: "1000", bytes_requested: 40 })],
    [entry("G", null, null, { request: 1, starts: "1000", bytes_requested: 40 })]),
  record(4, { kind: "program_error" }),
];
const failedEmptyRowSummary = { lines: 4, rows: null, length: null, row_size: null, element_size: null, blocks_taken: 1, blocks_given_back: 1, held_at_end: [], ending: "storage_failure", count: { bytes: 8, by: "abi" }, failure: "nothing_written" };

test("a storage given back on the line that gives its block back is given back there", () => {
  const run = runOf(failedEmptyRow, failedEmptyRowSummary);
  const g = run.blocks.get("G");
  assert.deepEqual([g.requestStep, g.taken, g.given, g.returnStep], [1, 1, 3, 3]);
  assert.deepEqual(model.blocksAt(run, 3), [["G", "given-back"]]);
});

test("each ownership mistake: what the rows hold, the blocks drawn and the faults so far at each line", () => {
  const row = (run, r, step) => {
    const s = model.rowAt(run, r, step);
    if (s.destroyed) {
      return "destroyed";
    }
    const how = [s.shared && "shared", s.dangling && "dangling", s.neverDestroyed && "never destroyed"].filter(Boolean);
    return [`${s.arr1} ${s.len}`, ...how].join(" ");
  };
  const drawn = (run, name, step, pointed) => model.drawnStateAt(run, run.blocks.get(name), step, pointed);
  const expected = {
    "shallow-copy": [
      // step, row 0, the blocks live or given back on the line, how T0 is drawn, given twice, faults so far
      [3, "Z0 0", [["G", "live"], ["T0", "live"], ["Z0", "live"]], "live", [], []],
      // Proved on line 5, the share is drawn from operator='s line.
      [4, "T0 2 shared", [["G", "live"], ["T0", "live"], ["Z0", "given-back"]], "live", [], []],
      // The line that gives the block back draws it so; the next draw it dangling.
      [5, "T0 2 shared", [["G", "live"], ["T0", "given-back"]], "given-back", [], ["shallow_copy T0 5"]],
      [6, "T0 2 shared dangling", [["G", "live"]], "dangling", [], ["shallow_copy T0 5"]],
      [7, "T0 2 shared dangling", [["G", "live"]], "dangling", [], ["shallow_copy T0 5", "use_after_give_back T0 7"]],
      [9, "destroyed", [["G", "given-back"]], "given-back-again", ["T0"], ["shallow_copy T0 5", "use_after_give_back T0 7", "double_give_back T0 9"]],
    ],
    leak: [
      [5, "E0 2", [["E0", "live"], ["G", "live"], ["T0", "live"]], "live", [], []],
      [9, "destroyed", [["E0", "live"], ["G", "given-back"], ["T0", "live"]], "live", [], []],
      [11, "destroyed", [["E0", "live"], ["T0", "live"]], "live", [], ["leak E0 10", "leak T0 11"]],
    ],
    "keep-old-block": [
      [3, "Z0 0", [["G", "live"], ["T0", "live"], ["Z0", "live"]], "live", [], []],
      // After operator= the row holds no block, as its holds say; the empty
      // block stays, held by none.
      [4, "null 0", [["G", "live"], ["T0", "live"], ["Z0", "live"]], "live", [], []],
      [5, "E0 2", [["E0", "live"], ["G", "live"], ["T0", "live"], ["Z0", "live"]], "live", [], []],
      [9, "destroyed", [["Z0", "live"]], null, [], ["leak Z0 9"]],
    ],
    "scalar-delete": [
      [5, "destroyed", [["E0", "given-back"], ["E1", "live"], ["G", "live"]], null, [], ["not_the_start G 5", "never_destroyed E1 5"]],
    ],
  };
  for (const [name, cases] of Object.entries(expected)) {
    const run = runOf(mistakes[name], mistakeSummary);
    for (const [step, row0, blocks, t0, twice, faults] of cases) {
      const what = `${name}, line ${step}`;
      assert.equal(row(run, 0, step), row0, `${what}: row 0`);
      assert.deepEqual(model.blocksAt(run, step), blocks, `${what}: blocks`);
      if (run.blocks.has("T0")) {
        assert.equal(drawn(run, "T0", step, model.rowAt(run, 0, step).own === "T0"), t0, `${what}: T0 drawn`);
      }
      assert.deepEqual(model.givenTwiceAt(run, step), twice, `${what}: given twice`);
      assert.deepEqual(model.faultsSoFar(run, step).map((f) => `${f.kind} ${f.block} ${f.line}`), faults, `${what}: faults`);
    }
  }
});

test("a mistaken run: the temporary ends where it is released, its block loose if kept; a row never destroyed keeps its block", () => {
  const leak = runOf(mistakes.leak, mistakeSummary);
  assert.equal(model.rowAt(leak, 0, 6).temporary, "T0", "the temporary on the line that releases it");
  assert.equal(model.rowAt(leak, 0, 7).temporary, null, "no temporary after it");
  assert.equal(model.stateAt(leak.blocks.get("T0"), 7), "live");
  const scalar = runOf(mistakes["scalar-delete"], { ...mistakeSummary, rows: 2 });
  assert.deepEqual([4, 5].map((step) => [model.rowAt(scalar, 1, step).arr1, model.rowAt(scalar, 1, step).neverDestroyed]), [["E1", false], ["E1", true]]);
  assert.deepEqual(model.faultsAt(scalar, 5).map((f) => [f.kind, f.row, f.lines]), [["not_the_start", 0, [5, 1]], ["never_destroyed", 1, [5, 3]]]);
  assert.ok(model.faultsAt(scalar, 5).every((f) => f.text.startsWith(f.kind === "never_destroyed" ? "a row never destroyed: " : "storage given back ")), "each fault with its words");
  // A correct run has no fault at any line.
  const correct = runOf(oneRow, oneRowSummary);
  assert.deepEqual(correct.faults, []);
  assert.ok(oneRow.every((_, i) => model.rowAt(correct, 0, i + 1).dangling === false));
});

// An operator= that takes its row by value: its parameter, a copy of the
// temporary, dies on the line after the copy; the temporary itself on the next.
test("the by-value parameter's release is not the temporary's", () => {
  const byValue = [
    ...oneRow.slice(0, 7),
    record(8, { kind: "temporary_released", row: 0, role: "parameter" }),
    record(9, { kind: "temporary_released", row: 0, role: "temporary" }, [], [entry("T0", "2000", 8)]),
  ];
  const run = runOf(byValue, { ...oneRowSummary, lines: 9 });
  assert.deepEqual([7, 8, 9].map((step) => model.rowAt(run, 0, step).temporary), ["T0", "T0", "T0"], "the temporary to its own release");
  assert.equal(model.stateAt(run.blocks.get("T0"), 8), "live", "the parameter gives nothing back here");
  assert.equal(model.stateAt(run.blocks.get("T0"), 9), "given-back");
});

test("a window of rows or Elements is centred on the current one where the ends allow, and small counts are drawn whole", () => {
  const numbers = (shown) => shown.filter((item) => typeof item === "number");
  const cases = [
    // count, focus, the indices drawn
    [7, 6, [0, 1, 2, 3, 4, 5, 6]],
    [8, 0, [0, 1, 2, 3, 4]],
    [30, 15, [13, 14, 15, 16, 17]],
    [30, 1, [0, 1, 2, 3, 4]],
    [30, 29, [25, 26, 27, 28, 29]],
  ];
  for (const [count, focus, drawn] of cases) {
    assert.deepEqual(numbers(model.windowOf(count, focus, 5)), drawn, `${count} around ${focus}`);
  }
  assert.deepEqual(model.windowOf(30, 15, 5)[0], { gap: 13, from: 0, to: 12 });
  assert.deepEqual(model.windowOf(30, 15, 5)[6], { gap: 12, from: 18, to: 29 });
});

test("the text and explanation of a line are never read", () => {
  const replaced = (records, text) => records.map((r) => ({ ...r, text, explanation: text }));
  const mistaken = Object.values(mistakes).map((records) => [records, mistakeSummary]);
  for (const [records, summary] of [[oneRow, oneRowSummary], [failedCopy, failedSummary], [failedEmptyRow, failedEmptyRowSummary], ...mistaken]) {
    const views = ["Array1", "grid_lab: request 5: 8 bytes: fails"].map((text) => {
      const run = runOf(replaced(records, text), summary);
      return JSON.stringify([
        records.map((_, i) => [model.blocksAt(run, i + 1), [0, 1].map((row) => model.rowAt(run, row, i + 1)), model.faultsAt(run, i + 1), model.at(run, i + 1, { rows: 5, elements: 6 })]),
        model.countOf(run),
      ]);
    });
    assert.equal(views[0], views[1]);
  }
});

test("the page's compact record reads back as the --json record, each fault with its words apart", () => {
  const words = "a shallow copy: row 0 now shares the temporary's block T0: its operator= (line 8) made no copy";
  const open = "a use after give-back, if line 5 gave the block back: ...";
  const compact = [10, "Array1", "temporary released, T0 given back", "temporary_released", 0, null, {
    given_back: [{ block: "T0", address: "2000", bytes: 8 }],
    role: "temporary",
    told: [{ kind: "use_after_give_back", block: "T0", lines: [10, 5], text: open, possible: true }, { kind: "shallow_copy", block: "T0", lines: [10, 5, 8], text: words }],
    holds: [hold(0, "T0", 2, 8)],
  }];
  const [read] = model.readModel(JSON.stringify(compact) + "\n").records;
  assert.deepEqual(read, {
    line: 10,
    text: "Array1",
    explanation: `temporary released, T0 given back; possible fault: ${open}; fault: ${words}`,
    said: "temporary released, T0 given back",
    taken: [],
    given_back: [{ block: "T0", address: "2000", bytes: 8 }],
    kind: "temporary_released",
    row: 0,
    element: null,
    role: "temporary",
    faults: [fault("shallow_copy", "T0", [10, 5, 8], words)],
    possible_faults: [fault("use_after_give_back", "T0", [10, 5], open)],
    holds: [hold(0, "T0", 2, 8)],
  });
  // A line without faults is its record, nothing more.
  const [plain] = model.readModel('[4,"operator=   this  :  1000","row 0 assigned","assignment",0,null,{"row_address":"1000"}]\n').records;
  assert.deepEqual(plain, { line: 4, text: "operator=   this  :  1000", explanation: "row 0 assigned", taken: [], given_back: [], kind: "assignment", row: 0, element: null, row_address: "1000" });
  // The fold keeps each fault's words.
  const run = model.fold(model.readModel(JSON.stringify(compact) + "\n"));
  assert.deepEqual(model.faultsAt(run, 1).map((f) => f.text), [words]);
});

test("the state at a line: the block of rows, the rows in the window with their blocks, the blocks no row holds", () => {
  const run = runOf(oneRow, oneRowSummary);
  const windows = { rows: 5, elements: 6 };
  const state = model.at(run, 10, windows);
  assert.deepEqual(state.grid, {
    state: "live",
    address: "1000",
    rows: 1,
    held: false,
    rowSize: 16,
    count: { bytes: 8, choices: null, shown: false, address: "ff8", starts: null, request: null, bytesRequested: null },
  });
  assert.equal(state.empty, null);
  assert.equal(state.rows.length, 1);
  const row = state.rows[0];
  assert.deepEqual([row.row, row.arr1, row.len, row.destroyed, row.temporary], [0, "E0", 2, false, null]);
  assert.deepEqual(row.block.elements, [
    { index: 0, address: "3000", value: null, written: false },
    { index: 1, address: "3004", value: 7, written: false },
  ]);
  assert.deepEqual(state.others, [], "the row's block is drawn with its row");
  // At the start the row holds its empty block and the temporary lives.
  const early = model.at(run, 2, windows);
  assert.deepEqual([early.rows[0].arr1, early.rows[0].block.name, early.rows[0].temporary.name, early.rows[0].temporary.length], ["Z0", "Z0", "T0", 2]);
  // Once the block of rows is given back, it is not drawn, and why.
  const end = model.at(runOf(oneRow.concat([record(13, { kind: "give_back" })]), oneRowSummary), 13, windows);
  assert.deepEqual([end.grid, end.empty], [null, { why: "all-given-back", line: 12 }]);
  // A block no row holds any more is drawn apart: the leak's E0, once its row is destroyed.
  const leak = model.at(runOf(mistakes.leak, mistakeSummary), 9, windows);
  assert.deepEqual([leak.rows[0].destroyed, leak.rows[0].block, leak.others.map((b) => [b.name, b.state, b.row])], [true, null, [["T0", "live", 0], ["E0", "live", 0]]]);
  // A shallow copy's cell written into the block given back is marked.
  const shallow = model.at(runOf(mistakes["shallow-copy"], mistakeSummary), 7, windows);
  assert.deepEqual(shallow.rows[0].block.elements.map((e) => [e.value, e.written]), [[3, true], [null, false]]);
  assert.deepEqual([shallow.rows[0].block.state, shallow.rows[0].shared, shallow.rows[0].dangling], ["dangling", true, true]);
  assert.deepEqual(shallow.faults, [{ kind: "use_after_give_back", block: "T0" }]);
});
