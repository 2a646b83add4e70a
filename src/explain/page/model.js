// SPDX-License-Identifier: MIT
// The model of a run: the records grid_explain embeds, made into what the
// page draws at line K (the blocks live and given back, each row's arr1 and
// len, the undo of a storage failure, the count in front of row 0). It reads
// the records' facts only, never the text of a line or its explanation, and
// touches no page, so that Node's test runner checks it as it is. A fact
// that does not apply to a line is absent from its record.
"use strict";

(function (exports) {
  const BLOCK_NAME = /^([GZTE])(\d*)$/;
  const OWN_NAME = /^[ZE](\d+)$/;

  // A line's record in the page's compact form, [line, text, explanation,
  // kind, row, element] and an object of the other fields that apply, made
  // back into the record grid_explain --json writes.
  function expandRecord(compact) {
    const [line, text, explanation, kind, row, element, others] = compact;
    return Object.assign({ line, text, explanation, taken: [], given_back: [], kind, row, element }, others);
  }

  // The JSON Lines of #grid-model: the line records, in the page's compact
  // form or as --json writes them, then the summary or the problem.
  function readModel(source) {
    const records = [];
    let closing = null;
    // One parse of all the lines as an array is quicker than one a line.
    const lines = source.split("\n").filter((text) => text.trim() !== "");
    for (const record of JSON.parse("[" + lines.join(",") + "]")) {
      if (Array.isArray(record)) {
        records.push(expandRecord(record));
      } else if (typeof record.line === "number") {
        records.push(record);
      } else {
        closing = record;
      }
    }
    return {
      records,
      summary: closing && closing.summary ? closing.summary : null,
      problem: closing && closing.problem ? closing.problem : null,
    };
  }

  function isNumber(value) {
    return typeof value === "number";
  }

  function plusHex(hex, offset) {
    if (hex === null || hex === undefined) {
      return null;
    }
    return (BigInt("0x" + hex) + BigInt(offset)).toString(16);
  }

  function hexDistance(from, to) {
    return Number(BigInt("0x" + to) - BigInt("0x" + from));
  }

  // Every block with the line (step) that takes it and the one that gives it
  // back (Infinity while held), and with the lab's lines the step of its
  // request and of the give back of its storage. A late-proven "taken" entry
  // says the line it was really taken on.
  function collectBlocks(records) {
    const blocks = new Map();
    function blockOf(entry) {
      let block = blocks.get(entry.block);
      if (!block) {
        const match = BLOCK_NAME.exec(entry.block);
        block = {
          name: entry.block,
          kind: match ? match[1] : "?",
          row: match && match[2] !== "" ? Number(match[2]) : -1,
          address: null,
          bytes: null,
          request: null,
          starts: null,
          bytesRequested: null,
          requestStep: null,
          returnStep: null,
          taken: Infinity,
          given: Infinity,
          givenAgain: Infinity,
        };
        blocks.set(entry.block, block);
      }
      if (entry.address !== null && entry.address !== undefined) {
        block.address = entry.address;
      }
      if (entry.bytes !== null && entry.bytes !== undefined) {
        block.bytes = entry.bytes;
      }
      if (isNumber(entry.request)) {
        block.request = entry.request;
        block.starts = entry.starts;
        block.bytesRequested = entry.bytes_requested;
      }
      return block;
    }
    const requestStep = new Map();
    const returnSteps = new Map(); // request -> the steps that give it back
    records.forEach((record, index) => {
      const step = index + 1;
      if ((record.kind === "request" || record.kind === "failed_request") && isNumber(record.request)) {
        requestStep.set(record.request, step);
      }
      if (record.kind === "give_back" && isNumber(record.request)) {
        if (!returnSteps.has(record.request)) {
          returnSteps.set(record.request, []);
        }
        returnSteps.get(record.request).push(step);
      }
      for (const entry of record.taken) {
        const block = blockOf(entry);
        const at = isNumber(entry.line) ? entry.line - record.line + step : step;
        block.taken = Math.min(block.taken, at);
      }
      for (const entry of record.given_back) {
        blockOf(entry).given = step;
      }
    });
    for (const block of blocks.values()) {
      if (block.request === null) {
        continue;
      }
      block.requestStep = requestStep.has(block.request) ? requestStep.get(block.request) : null;
      const back = (returnSteps.get(block.request) || []).find((at) => at >= block.given);
      block.returnStep = back === undefined ? null : back;
    }
    return blocks;
  }

  // The row and Element each line is about, so that a big grid is drawn
  // around them; a line about neither keeps the last ones.
  function focusOf(records) {
    const rows = new Int32Array(records.length);
    const columns = new Int32Array(records.length);
    let row = 0;
    let column = 0;
    records.forEach((record, index) => {
      if (isNumber(record.row)) {
        row = record.row;
      } else {
        // "arr2 new" with the lab's lines takes every empty row block: it is
        // about the first row it names.
        const first = record.taken.map((entry) => BLOCK_NAME.exec(entry.block)).find((m) => m && m[2] !== "");
        if (first) {
          row = Number(first[2]);
        }
      }
      if (isNumber(record.element)) {
        column = record.element;
      }
      rows[index] = row;
      columns[index] = column;
    });
    return { rows, columns };
  }

  // How a storage failure was undone: the lines the records mark as its
  // undo. A row destroyed there that gives back no block of its own is the
  // row whose copy failed.
  function undoOf(records, summary) {
    const undo = { from: null, rowAt: new Map(), failedCopy: null };
    if (!summary || summary.ending !== "storage_failure") {
      return undo;
    }
    records.forEach((record, index) => {
      if (record.undo !== "row" && record.undo !== "temporary") {
        return;
      }
      if (undo.from === null) {
        undo.from = index + 1;
      }
      if (record.undo === "row" && isNumber(record.row)) {
        undo.rowAt.set(index + 1, record.row);
        if (!record.given_back.some((entry) => OWN_NAME.test(entry.block))) {
          undo.failedCopy = { row: record.row, destroyed: index + 1 };
        }
      }
    });
    const failed = undo.failedCopy;
    if (failed) {
      // Its copy failed after operator= gave the empty block back and set
      // arr1 to nullptr, and after len took the temporary's length: from the
      // failed request's line, or else the line after operator=.
      const assignment = records.findIndex((record) => record.kind === "assignment" && record.row === failed.row);
      const refused = records.findIndex((record, i) => i > assignment && record.kind === "failed_request");
      failed.from = refused >= 0 ? refused + 1 : assignment >= 0 ? assignment + 2 : undo.from;
      const temporary = records.flatMap((record) => record.taken).find((entry) => entry.block === "T" + failed.row);
      if (temporary && temporary.bytes === 0) {
        failed.len = 0;
      } else if (temporary && isNumber(temporary.bytes) && summary.element_size) {
        failed.len = temporary.bytes / summary.element_size;
      } else {
        failed.len = isNumber(summary.length) ? summary.length : null;
      }
    }
    return undo;
  }

  // What is known of the bytes new[] keeps in front of row 0: the summary's
  // count; a run with no summary (a transcript that stops at a problem)
  // knows it only where the allocator's line shows G's storage and row 0.
  function countOf(summary, g) {
    if (summary && summary.count !== undefined) {
      return summary.count;
    }
    if (!g) {
      return null;
    }
    if (g.starts !== null && g.address !== null) {
      return { bytes: hexDistance(g.starts, g.address), by: "request" };
    }
    return { bytes: null, by: "abi", choices: [4, 8] };
  }

  // Every fault the records name, with the step of the line that proves it
  // and the row it concerns (the line's row, else the block's). Each block
  // given back a second time keeps the step of the first such proof.
  function faultsOf(records, blocks) {
    const all = [];
    records.forEach((record, index) => {
      for (const fault of record.faults || []) {
        const block = blocks.get(fault.block);
        const row = block && block.row >= 0 ? block.row : isNumber(record.row) ? record.row : null;
        all.push({ step: index + 1, line: record.line, kind: fault.kind, block: fault.block, lines: fault.lines || [], row });
        if (fault.kind === "double_give_back" && block && block.givenAgain === Infinity) {
          block.givenAgain = index + 1;
        }
      }
    });
    return all;
  }

  // A temporary object ends on the line that releases it, whether or not
  // that line gives its block back.
  function temporaryEndOf(records) {
    const ends = new Map(); // row -> the steps that release its temporary
    records.forEach((record, index) => {
      if (record.kind === "temporary_released" && isNumber(record.row)) {
        if (!ends.has(record.row)) {
          ends.set(record.row, []);
        }
        ends.get(record.row).push(index + 1);
      }
    });
    return ends;
  }

  // What each row's arr1 comes to hold, in order: its own blocks (the empty
  // one, then its copy) from the line that takes them, and the block it
  // shares by a shallow copy from the row's operator= line, before the line
  // that proves it (as a block proven late is drawn from where it was taken).
  function holdsOf(records, blocks) {
    const holds = new Map(); // row -> [{step, block, shared}]
    const add = (row, step, block, shared) => {
      if (!holds.has(row)) {
        holds.set(row, []);
      }
      holds.get(row).push({ step, block, shared });
    };
    for (const block of blocks.values()) {
      if ((block.kind === "Z" || block.kind === "E") && block.taken !== Infinity) {
        add(block.row, block.taken, block, false);
      }
    }
    records.forEach((record, index) => {
      for (const fault of record.faults || []) {
        const block = blocks.get(fault.block);
        const row = isNumber(record.row) ? record.row : block ? block.row : -1;
        if (fault.kind !== "shallow_copy" || !block || row < 0) {
          continue;
        }
        let from = index;
        while (from > 0 && !(records[from].kind === "assignment" && records[from].row === row)) {
          --from;
        }
        add(row, records[from].kind === "assignment" ? from + 1 : index + 1, block, true);
      }
    });
    // A shared block taken on the same line as a block of its own comes after it.
    for (const list of holds.values()) {
      list.sort((a, b) => a.step - b.step || Number(a.shared) - Number(b.shared));
    }
    return holds;
  }

  function build(model) {
    const records = model.records;
    const summary = model.summary;
    const blocks = collectBlocks(records);
    const elementSize = summary && summary.element_size ? summary.element_size : 4;
    let rowCount = 0;
    let longest = 0;
    for (const block of blocks.values()) {
      if (block.row >= 0) {
        rowCount = Math.max(rowCount, block.row + 1);
      }
      if ((block.kind === "T" || block.kind === "E") && block.bytes) {
        longest = Math.max(longest, block.bytes / elementSize);
      }
    }
    const rowsKnown = summary && isNumber(summary.rows) ? summary.rows : null;
    if (rowsKnown !== null) {
      rowCount = Math.max(rowCount, rowsKnown);
    }
    // Row addresses as the lines show them, for a transcript that stops
    // before the summary could say the row size.
    const rowAddress = new Map();
    for (const record of records) {
      if (isNumber(record.row) && typeof record.row_address === "string" && !rowAddress.has(record.row)) {
        rowAddress.set(record.row, record.row_address);
      }
    }
    const g = blocks.get("G") || null;
    let rowSize = summary && summary.row_size ? summary.row_size : null;
    if (rowSize === null && g && g.address && rowAddress.has(1)) {
      rowSize = hexDistance(g.address, rowAddress.get(1));
    }
    const count = countOf(summary, g);
    const countShown = Boolean(count && count.by === "request" && isNumber(count.bytes));
    if (rowSize === null && countShown && rowsKnown > 0 && g.bytesRequested !== null) {
      const size = (g.bytesRequested - count.bytes) / rowsKnown;
      rowSize = Number.isInteger(size) ? size : null;
    }
    let countValue = rowsKnown;
    if (countValue === null && countShown && rowSize && g.bytesRequested !== null) {
      const rows = (g.bytesRequested - count.bytes) / rowSize;
      countValue = Number.isInteger(rows) ? rows : null;
    }
    const requests = new Map(); // request number -> what its line says
    records.forEach((record, index) => {
      if ((record.kind === "request" || record.kind === "failed_request") && isNumber(record.request)) {
        requests.set(record.request, { step: index + 1, bytes: record.bytes, failed: record.kind === "failed_request", block: null });
      }
    });
    for (const block of blocks.values()) {
      if (block.request !== null && requests.has(block.request)) {
        requests.get(block.request).block = block;
      }
    }
    const undo = undoOf(records, summary);
    // A row object ends on the first line that destroys it.
    const rowEnd = new Map();
    records.forEach((record, index) => {
      if (record.kind === "row_released" && isNumber(record.row) && !rowEnd.has(record.row)) {
        rowEnd.set(record.row, index + 1);
      }
    });
    const cells = new Map(); // row -> column -> [[step, value], ...]
    records.forEach((record, index) => {
      if (!record.cell) {
        return;
      }
      const [row, column, value] = record.cell;
      if (!cells.has(row)) {
        cells.set(row, new Map());
      }
      const byColumn = cells.get(row);
      if (!byColumn.has(column)) {
        byColumn.set(column, []);
      }
      byColumn.get(column).push([index + 1, value]);
    });
    const byRow = new Map();
    for (const block of blocks.values()) {
      if (!byRow.has(block.row)) {
        byRow.set(block.row, []);
      }
      byRow.get(block.row).push(block);
    }
    const ordered = Array.from(blocks.values()).sort(
      (a, b) => a.taken - b.taken || "GZTE?".indexOf(a.kind) - "GZTE?".indexOf(b.kind) || a.row - b.row
    );
    const errorLine = records.findIndex((record) => record.kind === "program_error");
    const faults = faultsOf(records, blocks);
    return {
      records,
      summary,
      problem: model.problem,
      blocks,
      ordered,
      byRow,
      rowCount,
      // The row count the records give: the summary's, or else what the
      // lab's request and a known row size make of it; never the rows seen.
      rowsShown: rowsKnown !== null ? rowsKnown : countValue,
      undo,
      longest,
      elementSize,
      rowSize,
      rowAddress,
      count,
      countShown,
      countValue,
      requests,
      lab: requests.size > 0,
      rowEnd,
      temporaryEnd: temporaryEndOf(records),
      holds: holdsOf(records, blocks),
      faults,
      cells,
      errorLine: errorLine + 1,
      assignments: records.filter((record) => record.kind === "assignment").length,
      rowsBlockLine: records.some((record) => record.kind === "rows_block"),
      focus: focusOf(records),
      steps: records.length,
    };
  }

  // The faults the line at STEP proves, and those proved up to it.
  function faultsAt(run, step) {
    return run.faults.filter((fault) => fault.step === step);
  }

  function faultsSoFar(run, step) {
    return run.faults.filter((fault) => fault.step <= step);
  }

  // The blocks given back a second time on or before STEP, by name.
  function givenTwiceAt(run, step) {
    return Array.from(run.blocks.values())
      .filter((block) => block.givenAgain <= step)
      .map((block) => block.name)
      .sort();
  }

  // How a block is drawn at STEP: as stateAt says, else "given-back-again"
  // on a line that proves it given back a second time, else "dangling" where
  // a row still points to it.
  function drawnStateAt(run, block, step, pointedTo) {
    const state = stateAt(block, step);
    if (state) {
      return state;
    }
    if (faultsAt(run, step).some((fault) => fault.kind === "double_give_back" && fault.block === block.name)) {
      return "given-back-again";
    }
    return pointedTo && block.given < step ? "dangling" : null;
  }

  // "live" after STEP, "given-back" on STEP, or null.
  function stateAt(block, step) {
    if (block.taken <= step && block.given > step) {
      return "live";
    }
    if (block.given === step) {
      return "given-back";
    }
    return null;
  }

  // Every block drawn at STEP, by name, with its state.
  function blocksAt(run, step) {
    const drawn = [];
    for (const block of run.blocks.values()) {
      const state = stateAt(block, step);
      if (state) {
        drawn.push([block.name, state]);
      }
    }
    return drawn.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  }

  // The value of a row's cell after STEP, as the last cell line up to it
  // shows it, or null before any does: no line shows what new[] left in an
  // Element or what a copy put there (a learner's containers may leave it
  // unset), only the index.
  function valueAt(run, row, column, step) {
    const events = run.cells.get(row) && run.cells.get(row).get(column);
    let value = null;
    if (events) {
      for (const [at, written] of events) {
        if (at > step) {
          break;
        }
        value = written;
      }
    }
    return value;
  }

  // Row 0 is where the block of rows' address points, whatever else is known.
  function rowAddressOf(run, row) {
    const g = run.blocks.get("G");
    if (g && g.address !== null && (row === 0 || run.rowSize !== null)) {
      return plusHex(g.address, row * (run.rowSize || 0));
    }
    return run.rowAddress.get(row) || null;
  }

  // The last of a row's holds on or before STEP.
  function holdAt(run, row, step) {
    let held = null;
    for (const hold of run.holds.get(row) || []) {
      if (hold.step > step) {
        break;
      }
      held = hold;
    }
    return held;
  }

  // A row's temporary object after STEP: its block from the line that takes
  // it to the line that releases the temporary (or, with no such line, while
  // the block is drawn).
  function temporaryAt(run, row, step) {
    const blocks = run.byRow.get(row) || [];
    const block = blocks.find((b) => b.kind === "T" && b.taken <= step) || null;
    if (!block) {
      return null;
    }
    const end = (run.temporaryEnd.get(row) || []).find((at) => at >= block.taken);
    if (end === undefined) {
      return stateAt(block, step) ? block : null;
    }
    return step <= end ? block : null;
  }

  // A row object after STEP: destroyed, or what its arr1 points to (a
  // block's name, "nullptr", or null while it holds nothing yet) and its len;
  // whether that block is already given back (dangling) or shared with
  // another object by a shallow copy; and whether a fault so far says the
  // row is never destroyed.
  function rowAt(run, row, step) {
    const g = run.blocks.get("G");
    const hold = holdAt(run, row, step);
    let own = hold ? hold.block : null;
    // The empty block goes back on operator='s line; until the copy is
    // taken the row holds nothing a line shows.
    if (own && !hold.shared && own.kind === "Z" && own.given < step) {
      own = null;
    }
    const failed = run.undo.failedCopy;
    // Every row is gone once the block of rows is.
    const destroyed = (run.rowEnd.has(row) && run.rowEnd.get(row) <= step) || Boolean(g && g.given <= step);
    const neverDestroyed = faultsSoFar(run, step).some((fault) => fault.kind === "never_destroyed" && fault.row === row);
    const temporary = temporaryAt(run, row, step);
    const state = { row, address: rowAddressOf(run, row), destroyed, arr1: null, len: 0, own, temporary, dangling: false, shared: false, neverDestroyed };
    if (destroyed) {
      state.len = null;
    } else if (failed && failed.row === row && step >= failed.from) {
      state.arr1 = "nullptr";
      state.len = failed.len;
    } else if (own) {
      state.arr1 = own.name;
      state.len = own.kind === "Z" || !own.bytes ? 0 : own.bytes / run.elementSize;
      state.dangling = own.given < step;
    }
    // A destroyed row's shared block still holds what was written into it.
    state.shared = Boolean(own && hold.shared);
    return state;
  }

  // Indices to draw out of COUNT, SIZE of them centred on FOCUS where the
  // ends allow; the gaps come back as {gap: n, from, to}. Up to SIZE + 2 are
  // all drawn, as a gap would hide no more than a line would show.
  function windowOf(count, focus, size) {
    if (count <= size + 2) {
      return Array.from({ length: count }, (_, i) => i);
    }
    const start = Math.max(0, Math.min(focus - Math.floor(size / 2), count - size));
    const shown = [];
    if (start > 0) {
      shown.push({ gap: start, from: 0, to: start - 1 });
    }
    for (let i = start; i < start + size; ++i) {
      shown.push(i);
    }
    if (start + size < count) {
      shown.push({ gap: count - start - size, from: start + size, to: count - 1 });
    }
    return shown;
  }

  exports.readModel = readModel;
  exports.build = build;
  exports.stateAt = stateAt;
  exports.blocksAt = blocksAt;
  exports.valueAt = valueAt;
  exports.rowAt = rowAt;
  exports.drawnStateAt = drawnStateAt;
  exports.faultsAt = faultsAt;
  exports.faultsSoFar = faultsSoFar;
  exports.givenTwiceAt = givenTwiceAt;
  exports.windowOf = windowOf;
  exports.plusHex = plusHex;
})(typeof module === "object" && module.exports ? module.exports : ((globalThis.gridPage = globalThis.gridPage || {}).model = {}));
