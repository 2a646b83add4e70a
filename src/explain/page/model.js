// SPDX-License-Identifier: MIT
// The model of a run: the records grid_explain embeds, folded line by line
// into what holds after each line (each block's life, what each row holds,
// the values written into each block, the faults proved), and the state at
// line K that the drawing is laid out from. It reads the records' facts
// only, never the text of a line or its explanation, and touches no page,
// so that Node's test runner checks it as it is. A fact that does not apply
// to a line is absent from its record.
"use strict";

(function (exports) {
  const BLOCK_NAME = /^([GZTE])(\d*)$/;

  // What a fault is about: its block's name, or, for storage no request
  // took, which is about no block, the address given back.
  function faultSubject(fault) {
    return typeof fault.block === "string" ? fault.block : fault.address;
  }

  // A line's record in the page's compact form, [line, text, explanation,
  // kind, row, element] and an object of the other fields that apply, made
  // back into the record grid_explain --json writes. On a line with faults
  // the compact explanation stops before their words, which "told" carries,
  // each fault with its own, in the explanation's order: the record keeps
  // them too, each fault's words as its text and the explanation without
  // them as said.
  function expandRecord(compact) {
    const [line, text, explanation, kind, row, element, others] = compact;
    const record = Object.assign({ line, text, explanation, taken: [], given_back: [], kind, row, element }, others);
    if (record.told) {
      const told = record.told;
      delete record.told;
      record.said = explanation;
      record.explanation = explanation + told.map((fault) => `; ${fault.possible ? "possible fault" : "fault"}: ${fault.text}`).join("");
      const proven = told.filter((fault) => !fault.possible);
      const open = told.filter((fault) => fault.possible);
      for (const fault of open) {
        delete fault.possible;
      }
      if (proven.length) {
        record.faults = proven;
      }
      if (open.length) {
        record.possible_faults = open;
      }
    }
    return record;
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

  function add(map, key, make) {
    let value = map.get(key);
    if (value === undefined) {
      value = make();
      map.set(key, value);
    }
    return value;
  }

  // The records folded, line by line (a line's step is its place among
  // them, from 1), into:
  // - blocks: each block by name, with the step that takes it (a late-proven
  //   "taken" entry says the line it was really taken on) and the one that
  //   gives it back (Infinity while held), and with the lab's lines the steps
  //   of its request and of the give back of its storage;
  // - requests: each request of the lab's lines, by number;
  // - rows: each row's holds (what it holds from a step on, as the records'
  //   holds say, from the line a hold names where only a later line proves
  //   it), the step that destroys it, those that release its temporary, its
  //   address as a line shows it, and the step that proves it never destroyed;
  // - values: each block's Elements, by index, with the values the cell
  //   lines write into it and their steps;
  // - faults: each fault the records prove, with its step, its row and its
  //   words, and faultsAt, the same by step;
  // - rowsNamed: one past the last row a block is named for;
  // - focus: the row and Element each line is about, so that a big grid is
  //   drawn around them; a line about neither keeps the last ones.
  function fold(model) {
    const records = model.records;
    const run = {
      records,
      summary: model.summary,
      problem: model.problem,
      steps: records.length,
      blocks: new Map(),
      requests: new Map(),
      rows: new Map(),
      values: new Map(),
      faults: [],
      faultsAt: new Map(),
      rowsNamed: 0, // the rows a block is named for: one past the last
      focus: { rows: new Int32Array(records.length), columns: new Int32Array(records.length) },
    };
    // Each life of a block, by its key: its name, or, for a name taken again
    // once given back (a row of the filled grid assigned again takes a new
    // E<i>), its name and "#" and the life's number.
    const blockOf = (key) =>
      add(run.blocks, key, () => {
        const name = key.replace(/#\d+$/, "");
        const match = BLOCK_NAME.exec(name);
        return {
          key,
          name,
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
          heldFrom: Infinity, // the first step a row holds it from
        };
      });
    const lives = new Map(); // name -> the keys of its lives, the latest last
    const keyOf = (name) => (lives.has(name) ? lives.get(name)[lives.get(name).length - 1] : name);
    const hasAddress = (entry) => entry.address !== null && entry.address !== undefined;
    // A block given back is the life of its name at its address: a row's old
    // block may still be held when its new one, of the same name, is taken.
    const lifeOf = (entry) => {
      const keys = lives.get(entry.block) || [];
      const key = hasAddress(entry) ? keys.find((k) => run.blocks.get(k).address === entry.address && run.blocks.get(k).given === Infinity) : undefined;
      return key === undefined ? keyOf(entry.block) : key;
    };
    const seen = (entry, taking) => {
      let key = taking ? keyOf(entry.block) : lifeOf(entry);
      if (taking && run.blocks.has(key)) {
        const latest = run.blocks.get(key);
        const elsewhere = hasAddress(entry) && latest.address !== null && latest.address !== entry.address;
        if (latest.given !== Infinity || elsewhere) {
          key = `${entry.block}#${run.blocks.size}`;
          if (!lives.has(entry.block)) {
            lives.set(entry.block, [entry.block]);
          }
          lives.get(entry.block).push(key);
        }
      }
      const block = blockOf(key);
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
    };
    const rowOf = (row) => add(run.rows, row, () => ({ holds: [], destroyed: Infinity, temporaryEnds: [], address: null, neverDestroyed: Infinity }));
    const returnSteps = new Map(); // request -> the steps that give its storage back
    let focusRow = 0;
    let focusColumn = 0;
    records.forEach((record, index) => {
      const step = index + 1;
      // The step of a line a fact of this record names.
      const stepOf = (line) => (isNumber(line) ? line - record.line + step : step);
      if ((record.kind === "request" || record.kind === "failed_request") && isNumber(record.request)) {
        run.requests.set(record.request, { step, bytes: record.bytes, failed: record.kind === "failed_request", block: null });
      }
      if (record.kind === "give_back" && isNumber(record.request)) {
        add(returnSteps, record.request, () => []).push(step);
      }
      for (const entry of record.taken) {
        const block = seen(entry, true);
        block.taken = Math.min(block.taken, stepOf(entry.line));
        // Z<i> is, by its name, the empty block row i starts with: the row
        // holds it from the line that takes it, which may come before any
        // line shows it (and so before any hold names it).
        if (block.kind === "Z" && block.row >= 0) {
          rowOf(block.row).holds.push({ from: block.taken, told: step, block: block.key, length: 0, failed: false });
        }
      }
      for (const entry of record.given_back) {
        seen(entry, false).given = step;
      }
      // What each row holds after the line, or from the line the hold names.
      // The undo's release of a failed copy's temporary is the line that
      // tells the copy failed: the row's arr1 is nullptr.
      for (const hold of record.holds || []) {
        rowOf(hold.row).holds.push({
          from: stepOf(hold.line),
          told: step,
          block: hold.block === null ? null : keyOf(hold.block),
          length: hold.length,
          failed: hold.block === null && record.undo === "temporary",
        });
      }
      if (isNumber(record.row)) {
        const row = rowOf(record.row);
        if (record.kind === "row_released") {
          row.destroyed = Math.min(row.destroyed, step);
        }
        // The by-value parameter's release, or the returned copy's, is not the temporary's.
        if (record.kind === "temporary_released" && record.role !== "parameter" && record.role !== "returned") {
          row.temporaryEnds.push(step);
        }
        if (typeof record.row_address === "string" && row.address === null) {
          row.address = record.row_address;
        }
      }
      // A cell's line names the block the cell lands in.
      if (record.cell && typeof record.block === "string") {
        const [, column, value] = record.cell;
        add(add(run.values, keyOf(record.block), () => new Map()), column, () => []).push([step, value]);
      }
      for (const fault of record.faults || []) {
        const match = BLOCK_NAME.exec(fault.block);
        const blockRow = match && match[2] !== "" ? Number(match[2]) : -1;
        const row = blockRow >= 0 ? blockRow : isNumber(record.row) ? record.row : null;
        const told = { step, line: record.line, kind: fault.kind, block: faultSubject(fault), lines: fault.lines || [], row, text: fault.text === undefined ? null : fault.text };
        run.faults.push(told);
        add(run.faultsAt, step, () => []).push(told);
        if (fault.kind === "double_give_back" && run.blocks.has(keyOf(fault.block))) {
          const block = run.blocks.get(keyOf(fault.block));
          block.givenAgain = Math.min(block.givenAgain, step);
        }
        if (fault.kind === "never_destroyed" && row !== null) {
          const life = rowOf(row);
          life.neverDestroyed = Math.min(life.neverDestroyed, step);
        }
      }
      if (isNumber(record.row)) {
        focusRow = record.row;
      } else {
        // "arr2 new" with the lab's lines takes every empty row block: it is
        // about the first row it names.
        const first = record.taken.map((entry) => BLOCK_NAME.exec(entry.block)).find((m) => m && m[2] !== "");
        if (first) {
          focusRow = Number(first[2]);
        }
      }
      if (isNumber(record.element)) {
        focusColumn = record.element;
      }
      run.focus.rows[index] = focusRow;
      run.focus.columns[index] = focusColumn;
    });
    for (const block of run.blocks.values()) {
      run.rowsNamed = Math.max(run.rowsNamed, block.row + 1);
      if (block.request === null) {
        continue;
      }
      const asked = run.requests.get(block.request);
      block.requestStep = asked ? asked.step : null;
      if (asked) {
        asked.block = block;
      }
      const back = (returnSteps.get(block.request) || []).find((at) => at >= block.given);
      block.returnStep = back === undefined ? null : back;
    }
    // Each row's holds by the step they hold from; of two from the same
    // step, the one a later line tells.
    for (const row of run.rows.values()) {
      row.holds.sort((a, b) => a.from - b.from || a.told - b.told);
      for (const hold of row.holds) {
        if (hold.block !== null && run.blocks.has(hold.block)) {
          const block = run.blocks.get(hold.block);
          block.heldFrom = Math.min(block.heldFrom, hold.from);
        }
      }
    }
    return run;
  }

  // What is known of the bytes new[] keeps in front of row 0: the summary's
  // count; a run with no summary (a transcript that stops at a problem)
  // knows it only where the allocator's line shows G's storage and row 0.
  function countOf(run) {
    const g = run.blocks.get("G");
    if (run.summary && run.summary.count !== undefined) {
      return run.summary.count;
    }
    if (!g) {
      return null;
    }
    if (g.starts !== null && g.address !== null) {
      return { bytes: hexDistance(g.starts, g.address), by: "request" };
    }
    return { bytes: null, by: "abi", choices: [4, 8] };
  }

  // Whether the count's place is a fact: the allocator's line shows it.
  function countShown(count) {
    return Boolean(count && count.by === "request" && isNumber(count.bytes));
  }

  // The rows the summary gives, or null.
  function rowsOf(run) {
    return run.summary && isNumber(run.summary.rows) ? run.summary.rows : null;
  }

  // The rows a drawing has lanes for: the summary's, and every row a block
  // is named for.
  function rowCountOf(run) {
    return Math.max(rowsOf(run) || 0, run.rowsNamed);
  }

  function elementSizeOf(run) {
    // An Element is an int32_t: 4 bytes wherever the summary shows none.
    return run.summary && run.summary.element_size ? run.summary.element_size : 4;
  }

  function rowSizeOf(run) {
    return run.summary && run.summary.row_size ? run.summary.row_size : null;
  }

  // The faults the line at STEP proves, and those proved up to it.
  function faultsAt(run, step) {
    return run.faultsAt.get(step) || [];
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

  // How a block is drawn at STEP: as stateAt says, else "given-back-again"
  // on a line that proves it given back a second time, else "dangling" where
  // a row still points to it.
  function drawnStateAt(run, block, step, pointedTo) {
    const state = stateAt(block, step);
    if (state) {
      return state;
    }
    if (block.givenAgain <= step && faultsAt(run, step).some((fault) => fault.kind === "double_give_back" && fault.block === block.name)) {
      return "given-back-again";
    }
    return pointedTo && block.given < step ? "dangling" : null;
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

  // The value of a block's Element after STEP, as the last cell line up to
  // it that lands there shows it, or null before any does: no line shows what
  // new[] left in an Element or what a copy put there (a learner's containers
  // may leave it unset), only the index.
  function valueAt(run, block, index, step) {
    const events = run.values.get(block) && run.values.get(block).get(index);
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

  // Row 0 is where the block of rows' address points, whatever else is known;
  // the others lie a row's size apart, where the summary gives it, or where
  // a line shows them.
  function rowAddressOf(run, row) {
    const g = run.blocks.get("G");
    const size = rowSizeOf(run);
    if (g && g.address !== null && (row === 0 || size !== null)) {
      return plusHex(g.address, row * (size || 0));
    }
    const life = run.rows.get(row);
    return life ? life.address : null;
  }

  // What a row holds after STEP, as its holds up to STEP say: the last of
  // them; but on the line that gives back what it held, it still points to
  // that block, as the line that gives a block back draws it.
  function holdAt(run, row, step) {
    const holds = run.rows.has(row) ? run.rows.get(row).holds : [];
    let k = -1;
    while (k + 1 < holds.length && holds[k + 1].from <= step) {
      ++k;
    }
    const now = k >= 0 ? holds[k] : null;
    const before = k >= 1 ? holds[k - 1] : null;
    if (now && now.block === null && now.from === step && before && before.block !== null) {
      const block = run.blocks.get(before.block);
      if (block && (block.given === step || block.givenAgain === step)) {
        return before;
      }
    }
    return now;
  }

  // A row's temporary object after STEP: its block from the line that takes
  // it to the line that releases the temporary (or, with no such line, while
  // the block is drawn).
  function temporaryAt(run, row, step) {
    const block = run.blocks.get("T" + row);
    if (!block || block.taken > step) {
      return null;
    }
    const life = run.rows.get(row);
    const end = (life ? life.temporaryEnds : []).find((at) => at >= block.taken);
    if (end === undefined) {
      return stateAt(block, step) ? block : null;
    }
    return step <= end ? block : null;
  }

  // A row object after STEP: destroyed, or what its arr1 points to (a
  // block's name, "nullptr" after a failed copy, or null while it holds
  // nothing) and its len, as the holds say; whether that block is already
  // given back (dangling) or not the row's own (shared, by a shallow copy);
  // whether a fault so far says the row is never destroyed; and the names of
  // the block it holds and of its temporary's.
  function rowAt(run, row, step) {
    const life = run.rows.get(row);
    const g = run.blocks.get("G");
    const hold = holdAt(run, row, step);
    const own = hold && hold.block !== null ? run.blocks.get(hold.block) || null : null;
    // Every row is gone once the block of rows is.
    const destroyed = Boolean(life && life.destroyed <= step) || Boolean(g && g.given <= step);
    const temporary = temporaryAt(run, row, step);
    const state = {
      row,
      address: rowAddressOf(run, row),
      destroyed,
      arr1: null,
      len: 0,
      own: own ? own.key : null,
      temporary: temporary ? temporary.name : null,
      dangling: false,
      // Z<i> and E<i> are row i's own; any other block it holds it shares.
      shared: Boolean(own) && !((own.kind === "Z" || own.kind === "E") && own.row === row),
      neverDestroyed: Boolean(life && life.neverDestroyed <= step),
    };
    if (destroyed) {
      state.len = null;
    } else if (hold && hold.failed) {
      state.arr1 = "nullptr";
      state.len = hold.length;
    } else if (own) {
      state.arr1 = own.name;
      state.len = hold.length;
      state.dangling = own.given < step;
    }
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

  // The memory after STEP as plain values, seen through WINDOWS: as many
  // rows around the current one (windows.rows) and Elements around the
  // current one (windows.elements) as are drawn.
  // - grid: the block of rows, while it is drawn: its state, address, rows
  //   (or null), whether it is still held at the end, the row size (or null)
  //   and the count in front of row 0; else null, and empty says why:
  //   "nothing-yet" (no line has taken it; lab: whether storage is asked for
  //   before), "all-given-back" (line: where it went back) or "no-grid";
  // - rows: the window of rows, {gap, from, to} for those not drawn, each
  //   row as rowAt says, with block, the block its arr1 points to as drawn,
  //   and temporary, its temporary object ({name, length, state, block});
  // - others: the blocks drawn that no row in the window or its temporary
  //   points to: those of the rows in the window, and those of no row;
  // - faults: those the line proves ({kind, block}).
  // A block drawn is {name, kind, row, state, address, bytes, request, held,
  // given (the line it went back on, or null), unheld (no row holds it yet,
  // one will), elements}; its elements the
  // window of them, each {index, address, value (null where no line shows
  // it), written (written into on this line, after its block was given
  // back)} or a gap.
  function at(run, step, windows) {
    const summary = run.summary;
    const record = step > 0 ? run.records[step - 1] : null;
    const g = run.blocks.get("G") || null;
    const gState = g ? stateAt(g, step) : null;
    const held = new Set(step === run.steps && summary && summary.ending === "invalid_index" && summary.held_at_end ? summary.held_at_end : []);
    const focusRow = step > 0 ? run.focus.rows[step - 1] : 0;
    const focusColumn = step > 0 ? run.focus.columns[step - 1] : 0;
    const faults = faultsAt(run, step);
    const written =
      record && record.cell && typeof record.block === "string" && faults.some((fault) => fault.kind === "use_after_give_back")
        ? { block: record.block, column: record.cell[1] }
        : null;
    const elementSize = elementSizeOf(run);
    const drawn = (block, state, column) => {
      const count = block.kind === "Z" || !block.bytes ? 0 : block.bytes / elementSize;
      const elements = windowOf(count, column, windows.elements).map((item) =>
        typeof item === "number"
          ? {
              index: item,
              address: plusHex(block.address, item * elementSize),
              value: valueAt(run, block.key, item, step),
              written: written !== null && written.block === block.name && written.column === item,
            }
          : item
      );
      return {
        name: block.name,
        key: block.key,
        kind: block.kind,
        row: block.row,
        state,
        address: block.address,
        bytes: block.bytes,
        request: block.request,
        held: held.has(block.name),
        given: block.given === Infinity ? null : run.records[block.given - 1].line,
        // Taken, but held by no row before a later line (its copy's storage,
        // on the allocator's line that asks for it).
        unheld: block.heldFrom !== Infinity && block.heldFrom > step,
        elements,
      };
    };
    const rows = windowOf(rowCountOf(run), focusRow, windows.rows).map((item) => {
      if (typeof item !== "number") {
        return item;
      }
      const row = rowAt(run, item, step);
      const own = row.own === null ? null : run.blocks.get(row.own);
      const ownState = own ? drawnStateAt(run, own, step, !row.destroyed) : null;
      const temporary = row.temporary === null ? null : run.blocks.get(row.temporary);
      const temporaryState = temporary ? drawnStateAt(run, temporary, step, true) : null;
      return Object.assign(row, {
        block: ownState ? drawn(own, ownState, focusColumn) : null,
        temporary: temporary
          ? {
              name: temporary.name,
              length: temporary.bytes ? temporary.bytes / elementSize : 0,
              state: temporaryState,
              block: temporaryState ? drawn(temporary, temporaryState, focusColumn) : null,
            }
          : null,
      });
    });
    const inWindow = new Set();
    const pointedTo = new Set(); // the blocks the rows in the window and their temporaries draw, by key
    for (const item of rows) {
      if (typeof item.row === "number") {
        inWindow.add(item.row);
        for (const block of [item.block, item.temporary && item.temporary.block]) {
          if (block) {
            pointedTo.add(block.key);
          }
        }
      }
    }
    const others = [];
    for (const block of run.blocks.values()) {
      if (block.name === "G" || pointedTo.has(block.key) || !(block.row < 0 || inWindow.has(block.row))) {
        continue;
      }
      const state = drawnStateAt(run, block, step, false);
      if (state) {
        others.push(drawn(block, state, 0));
      }
    }
    const state = {
      step,
      lab: run.requests.size > 0,
      elementSize,
      grid: null,
      empty: null,
      rows,
      others,
      faults: faults.map((fault) => ({ kind: fault.kind, block: fault.block })),
    };
    if (gState) {
      const count = countOf(run) || { bytes: null, by: "abi", choices: [4, 8] };
      state.grid = {
        state: gState,
        address: g.address,
        rows: rowsOf(run),
        held: held.has("G"),
        rowSize: rowSizeOf(run),
        count: {
          bytes: count.bytes,
          choices: count.choices || null,
          shown: countShown(count),
          address: count.bytes === null ? null : plusHex(g.address, -count.bytes),
          starts: g.starts,
          request: g.request,
          bytesRequested: g.bytesRequested,
        },
      };
    } else if (!g || step < g.taken) {
      state.empty = { why: "nothing-yet" };
    } else if (blocksAt(run, step).length === 0) {
      state.empty = { why: "all-given-back", line: run.records[g.given - 1].line };
    } else {
      state.empty = { why: "no-grid" };
    }
    return state;
  }

  exports.readModel = readModel;
  exports.faultSubject = faultSubject;
  exports.fold = fold;
  exports.at = at;
  exports.countOf = countOf;
  exports.countShown = countShown;
  exports.rowCountOf = rowCountOf;
  exports.stateAt = stateAt;
  exports.blocksAt = blocksAt;
  exports.valueAt = valueAt;
  exports.holdAt = holdAt;
  exports.rowAt = rowAt;
  exports.drawnStateAt = drawnStateAt;
  exports.faultsAt = faultsAt;
  exports.faultsSoFar = faultsSoFar;
  exports.givenTwiceAt = givenTwiceAt;
  exports.windowOf = windowOf;
  exports.plusHex = plusHex;
})(typeof module === "object" && module.exports ? module.exports : ((globalThis.gridPage = globalThis.gridPage || {}).model = {}));
