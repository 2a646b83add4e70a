// The page of a run: draws the memory of the grid at each line of the
// transcript from the model that grid_explain embeds in #grid-model, and
// nothing else.
"use strict";

(function () {
  const ROW_WINDOW = 5; // rows drawn around the current one in a big grid
  const ELEMENT_WINDOW = 6; // Elements drawn around the current one in a long row
  const FULL_CHART_BLOCKS = 60; // up to this many blocks the chart shows every one
  const COUNT_BYTES = 8; // the count new[] keeps in front of row 0 (C++ ABI)

  // ---- The model --------------------------------------------------------

  function readModel() {
    const source = document.getElementById("grid-model").textContent;
    const records = [];
    let closing = null;
    for (const text of source.split("\n")) {
      if (text.trim() === "") {
        continue;
      }
      const record = JSON.parse(text);
      if (typeof record.line === "number") {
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

  const BLOCK_NAME = /^([GZTE])(\d*)$/;
  const REQUEST_LINE = /^grid_lab: request (\d+): (\d+) bytes(?: at ([0-9a-f]+)|: fails)$/;
  const GIVE_BACK_LINE = /^grid_lab: give back ([0-9a-f]+)$/;

  // Every block with the line that takes it and the line that gives it back
  // (Infinity while held). A Z block's "taken" entry comes late, on the line
  // that proves it, with the line it was really taken on.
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
          // What the allocator's lines say of its storage, when they are in.
          request: null,
          starts: null,
          bytesRequested: null,
          requestStep: null,
          returnStep: null,
          taken: Infinity,
          given: Infinity,
        };
        blocks.set(entry.block, block);
      }
      if (entry.address !== null && entry.address !== undefined) {
        block.address = entry.address;
      }
      if (entry.bytes !== null && entry.bytes !== undefined) {
        block.bytes = entry.bytes;
      }
      if (typeof entry.request === "number") {
        block.request = entry.request;
        block.starts = entry.starts;
        block.bytesRequested = entry.bytes_requested;
      }
      return block;
    }
    // The allocator's own lines: where each request is answered and where
    // each address goes back to it.
    const requestStep = new Map();
    const returnSteps = new Map();
    records.forEach((record, index) => {
      const request = REQUEST_LINE.exec(record.text);
      if (request) {
        requestStep.set(Number(request[1]), index + 1);
      }
      const back = GIVE_BACK_LINE.exec(record.text);
      if (back) {
        if (!returnSteps.has(back[1])) {
          returnSteps.set(back[1], []);
        }
        returnSteps.get(back[1]).push(index + 1);
      }
    });
    records.forEach((record, index) => {
      const step = index + 1;
      for (const entry of record.taken) {
        const block = blockOf(entry);
        const at = typeof entry.line === "number" ? entry.line - record.line + step : step;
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
      // An address can come back to the allocator more than once; this
      // block's storage is the first give back at or after its own.
      const backs = returnSteps.get(block.starts) || [];
      const back = backs.find((at) => at >= block.given);
      block.returnStep = back === undefined ? null : back;
    }
    return blocks;
  }

  const ELEMENT_LINE = /^\[(?:1\] arr1 new|deep_copy\])\s+[0-9a-f]+\s+(\d+)\s+len:/;

  // The row and Element each line is about, so that a big grid is drawn
  // around them.
  function focusOf(records) {
    const rows = new Int32Array(records.length);
    const columns = new Int32Array(records.length);
    let row = 0;
    let column = 0;
    records.forEach((record, index) => {
      // The first row a line names: "arr2 new" with the allocator's lines
      // takes every empty row block, and is about row 0.
      const named = record.taken.concat(record.given_back).map((entry) => BLOCK_NAME.exec(entry.block));
      const first = named.find((match) => match && match[2] !== "");
      if (first) {
        row = Number(first[2]);
      }
      const element = ELEMENT_LINE.exec(record.text);
      if (record.cell) {
        row = record.cell[0];
        column = record.cell[1];
      } else if (element) {
        column = Number(element[1]);
      }
      rows[index] = row;
      columns[index] = column;
    });
    return { rows, columns };
  }

  const OWN_NAME = /^[ZE](\d+)$/;

  // How a storage failure was undone, from the records alone: the lines at
  // the end, before the error line, that are "Array1" or the allocator's.
  // The rows go last first, one "Array1" line each, after any temporary's,
  // so counting those lines back from the last gives each its row; a line
  // that gives back no block of a row is the row whose copy failed.
  function undoOf(records, summary, rowCount) {
    const undo = { from: null, rowAt: new Map(), failedCopy: null };
    if (!summary || summary.ending !== "storage_failure") {
      return undo;
    }
    let end = records.length;
    while (end > 0 && /^grid_demo: /.test(records[end - 1].text)) {
      --end;
    }
    let from = end;
    while (from > 0 && (records[from - 1].text === "Array1" || /^grid_lab: /.test(records[from - 1].text))) {
      --from;
    }
    undo.from = from + 1;
    const rowLines = [];
    for (let i = from; i < end; ++i) {
      const record = records[i];
      if (record.text === "Array1" && !record.given_back.some((entry) => entry.block.startsWith("T"))) {
        rowLines.push(i);
      }
    }
    const assigned = new Map();
    rowLines.forEach((index, k) => assigned.set(index, rowLines.length - 1 - k));
    // The count holds only if every row a line names is the row it counts to.
    const consistent = rowLines.every((index) =>
      records[index].given_back.every((entry) => {
        const own = OWN_NAME.exec(entry.block);
        return !own || Number(own[1]) === assigned.get(index);
      })
    );
    if (!consistent || rowLines.length > Math.max(rowCount, 1)) {
      return undo;
    }
    for (const [index, row] of assigned) {
      undo.rowAt.set(index + 1, row);
      const holdsNone = !records[index].given_back.some((entry) => OWN_NAME.test(entry.block));
      if (holdsNone) {
        undo.failedCopy = { row, destroyed: index + 1 };
      }
    }
    if (undo.failedCopy) {
      const row = undo.failedCopy.row;
      // Its copy failed after operator= gave the empty block back and set
      // arr1 to nullptr, and after len took the temporary's length: from
      // the failed request's line, or else the line after operator=.
      const assignment = records.findIndex((record) =>
        /^operator=/.test(record.text) && record.given_back.some((entry) => entry.block === "Z" + row)
      );
      const refused = records.findIndex((record, i) => i > assignment && /^grid_lab: request \d+: \d+ bytes: fails$/.test(record.text));
      undo.failedCopy.from = refused >= 0 ? refused + 1 : assignment >= 0 ? assignment + 2 : undo.from;
      const temporary = records.flatMap((record) => record.taken).find((entry) => entry.block === "T" + row);
      const elementSize = summary.element_size;
      if (temporary && temporary.bytes === 0) {
        undo.failedCopy.len = 0;
      } else if (temporary && typeof temporary.bytes === "number" && elementSize) {
        undo.failedCopy.len = temporary.bytes / elementSize;
      } else {
        undo.failedCopy.len = typeof summary.length === "number" ? summary.length : null;
      }
    }
    return undo;
  }

  function build(model) {
    const records = model.records;
    const blocks = collectBlocks(records);
    const summary = model.summary;
    let rowCount = 0;
    let longest = 0;
    const elementSize = summary && summary.element_size ? summary.element_size : 4;
    for (const block of blocks.values()) {
      if (block.row >= 0) {
        rowCount = Math.max(rowCount, block.row + 1);
      }
      if ((block.kind === "T" || block.kind === "E") && block.bytes) {
        longest = Math.max(longest, block.bytes / elementSize);
      }
    }
    if (summary && typeof summary.rows === "number") {
      rowCount = Math.max(rowCount, summary.rows);
    }
    // Row addresses as the operator= lines show them, for a transcript that
    // stops before the summary could say the row size.
    const rowAddress = new Map();
    for (const record of records) {
      const match = /^operator=\s+this\s+:\s+([0-9a-f]+)$/.exec(record.text);
      if (!match) {
        continue;
      }
      for (const entry of record.given_back) {
        const name = BLOCK_NAME.exec(entry.block);
        if (name && name[1] === "Z") {
          rowAddress.set(Number(name[2]), match[1]);
        }
      }
    }
    let rowSize = summary && summary.row_size ? summary.row_size : null;
    const g = blocks.get("G");
    if (rowSize === null && g && g.address && rowAddress.has(1)) {
      rowSize = Number(BigInt("0x" + rowAddress.get(1)) - BigInt("0x" + g.address));
    }
    // With the allocator's lines the count's place is shown: from where the
    // storage of G starts to row 0.
    const countShown = Boolean(g && g.starts !== null && g.address !== null);
    const countBytes = countShown ? Number(BigInt("0x" + g.address) - BigInt("0x" + g.starts)) : COUNT_BYTES;
    const rowsKnown = summary && typeof summary.rows === "number" ? summary.rows : null;
    if (rowSize === null && countShown && rowsKnown > 0 && g.bytesRequested !== null) {
      const size = (g.bytesRequested - countBytes) / rowsKnown;
      rowSize = Number.isInteger(size) ? size : null;
    }
    let countValue = rowsKnown;
    if (countValue === null && countShown && rowSize && g.bytesRequested !== null) {
      const rows = (g.bytesRequested - countBytes) / rowSize;
      countValue = Number.isInteger(rows) ? rows : null;
    }
    const requests = new Map(); // request number -> what its line says
    records.forEach((record, index) => {
      const match = REQUEST_LINE.exec(record.text);
      if (match) {
        requests.set(Number(match[1]), { step: index + 1, bytes: Number(match[2]), address: match[3] || null, block: null });
      }
    });
    for (const block of blocks.values()) {
      if (block.request !== null && requests.has(block.request)) {
        requests.get(block.request).block = block;
      }
    }
    // A row object ends on the "Array1" line that gives its own block back.
    const rowEnd = new Map();
    for (const block of blocks.values()) {
      if ((block.kind === "E" || block.kind === "Z") && block.given !== Infinity) {
        if (records[block.given - 1].text === "Array1") {
          rowEnd.set(block.row, block.given);
        }
      }
    }
    const undo = undoOf(records, summary, rowCount);
    for (const [step, row] of undo.rowAt) {
      if (!rowEnd.has(row)) {
        rowEnd.set(row, step);
      }
    }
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
    const errorLine = records.findIndex((record) => /^grid_demo: /.test(record.text));
    // The row count the records give: the summary's, or else what the lab's
    // request and a known row size make of it; never the rows merely seen.
    const rowsShown = rowsKnown !== null ? rowsKnown : countValue;
    return {
      records,
      summary,
      problem: model.problem,
      blocks,
      ordered,
      byRow,
      rowCount,
      rowsShown,
      undo,
      longest,
      elementSize,
      rowSize,
      rowAddress,
      countShown,
      countBytes,
      countValue,
      requests,
      lab: requests.size > 0,
      rowEnd,
      cells,
      errorLine: errorLine + 1,
      focus: focusOf(records),
      steps: records.length,
    };
  }

  // ---- Helpers ----------------------------------------------------------

  function esc(text) {
    return String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  }

  function plusHex(hex, offset) {
    if (hex === null || hex === undefined) {
      return null;
    }
    return (BigInt("0x" + hex) + BigInt(offset)).toString(16);
  }

  function named(base, offset) {
    return offset === 0 ? base : base + (offset > 0 ? "+" : "\u2212") + Math.abs(offset);
  }

  function stateAt(block, step) {
    if (block.taken <= step && block.given > step) {
      return "live";
    }
    if (block.given === step) {
      return "given-back";
    }
    return null;
  }

  function valueAt(run, row, column, step) {
    const events = run.cells.get(row) && run.cells.get(row).get(column);
    let value = 0;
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

  // Indices to draw out of count, around focus; gaps come back as
  // {gap: n, from, to}.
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

  function plural(n, one, many) {
    return n + " " + (n === 1 ? one : many);
  }

  // ---- The memory at one line -------------------------------------------

  const LANE = 62;
  const GAP_LANE = 26;
  const CELL = 62;
  const BLOCK_LABEL = 150;
  const GAP_CELL = 46;
  const ROW_X = 14;
  const ROW_W = 300;
  const OWN_X = ROW_X + ROW_W + 70;

  function blockWidth(run, block) {
    if (block.kind === "Z" || !block.bytes) {
      return BLOCK_LABEL;
    }
    const elements = block.bytes / run.elementSize;
    const shown = windowOf(elements, 0, ELEMENT_WINDOW);
    let width = BLOCK_LABEL;
    for (const item of shown) {
      width += typeof item === "number" ? CELL : GAP_CELL;
    }
    return width;
  }

  // One block of Elements, drawn at (x, y); returns its SVG and the rows of
  // the address table it adds.
  function drawBlock(run, block, state, x, y, height, step, column, held, table) {
    const kind = block.kind;
    const elements = block.bytes ? block.bytes / run.elementSize : 0;
    const shown = kind === "Z" ? [] : windowOf(elements, column, ELEMENT_WINDOW);
    let width = BLOCK_LABEL;
    for (const item of shown) {
      width += typeof item === "number" ? CELL : GAP_CELL;
    }
    const gone = state === "given-back";
    const fill = gone ? "gone" : "kind-" + kind;
    let svg = `<g data-block="${esc(block.name)}" data-state="${state}">`;
    svg += `<rect class="${fill}" x="${x}" y="${y}" width="${width}" height="${height}"/>`;
    svg += `<rect class="block-edge" x="${x}" y="${y}" width="${width}" height="${height}"/>`;
    if (held) {
      svg += `<rect class="held-edge" x="${x - 4}" y="${y - 4}" width="${width + 8}" height="${height + 8}"/>`;
    }
    const bytes = block.bytes === null ? "size not shown" : plural(block.bytes, "byte", "bytes");
    const lines = [
      block.name + (gone ? " given back" : held ? " still held" : ""),
      block.address === null ? "address not shown" : block.address,
      kind === "Z" ? "0 Elements, " + bytes : bytes,
    ];
    svg += `<rect class="label-bg" x="${x + 3}" y="${y + 3}" width="${BLOCK_LABEL - 6}" height="${height - 6}"/>`;
    lines.forEach((text, i) => {
      svg += `<text x="${x + 8}" y="${y + 16 + i * 14}" class="${i === 0 ? "strong" : "small"}">${esc(text)}</text>`;
    });
    const request = block.request === null ? "" : `; request ${block.request}`;
    table.push([block.name, block.address, block.bytes === null ? "not shown" : block.bytes, (gone ? "given back on this line" : held ? "still held at the end" : "live") + request]);
    let cx = x + BLOCK_LABEL;
    for (const item of shown) {
      if (typeof item !== "number") {
        svg += `<text class="small elided" x="${cx + 6}" y="${y + height / 2 + 4}">&#8230;${item.gap}</text>`;
        cx += GAP_CELL;
        continue;
      }
      const offset = item * run.elementSize;
      const value = kind === "E" ? valueAt(run, block.row, item, step) : 0;
      svg += `<rect class="cell" x="${cx + 3}" y="${y + 6}" width="${CELL - 6}" height="${height - 12}"/>`;
      svg += `<text class="big" x="${cx + 10}" y="${y + 28}">${value}</text>`;
      svg += `<text class="small" x="${cx + 8}" y="${y + height - 12}">${esc(named(block.name, offset))}</text>`;
      table.push([named(block.name, offset), plusHex(block.address, offset), run.elementSize, "Element " + item + " = " + value]);
      cx += CELL;
    }
    svg += "</g>";
    return { svg, width };
  }

  function drawMemory(run, step) {
    const table = [];
    const g = run.blocks.get("G");
    const gState = g ? stateAt(g, step) : null;
    const ending = run.summary ? run.summary.ending : null;
    const heldAtEnd = new Set(
      step === run.steps && ending === "invalid_index" && run.summary.held_at_end ? run.summary.held_at_end : []
    );
    const focusRow = step > 0 ? run.focus.rows[step - 1] : 0;
    const focusColumn = step > 0 ? run.focus.columns[step - 1] : 0;
    const lanes = windowOf(run.rowCount, focusRow, ROW_WINDOW);
    let ownMax = BLOCK_LABEL;
    for (const item of lanes) {
      if (typeof item !== "number") {
        continue;
      }
      for (const block of run.byRow.get(item) || []) {
        if (stateAt(block, step)) {
          ownMax = Math.max(ownMax, blockWidth(run, block));
        }
      }
    }
    const temporaries = [];
    let width = OWN_X + ownMax + 20;
    let body = "";
    let y = 40;
    const top = y;
    if (gState) {
      const count = run.countValue === null ? "count not shown" : `count ${run.countValue}`;
      const countName = named("G", -run.countBytes);
      if (g.starts !== null) {
        // The allocator's line shows where the storage starts.
        const where = run.countShown ? `${run.countBytes} bytes at ${g.starts}` : `${COUNT_BYTES} bytes at ${g.starts} (ABI)`;
        const source = `the start of request ${g.request}'s ${plural(g.bytesRequested, "byte", "bytes")}`;
        body += `<g data-count="${run.countShown ? "shown" : "abi"}">`;
        body += `<rect class="count-cell" x="${ROW_X}" y="${y}" width="${ROW_W}" height="40"/>`;
        body += `<text x="${ROW_X + 8}" y="${y + 16}">${esc(`${count}: ${where}`)}</text>`;
        body += `<text class="small" x="${ROW_X + 8}" y="${y + 32}">${esc(source)}</text>`;
        body += "</g>";
        table.push([
          run.countShown ? countName : "start of G",
          g.starts,
          run.countShown ? run.countBytes : "not shown",
          run.countShown
            ? `the number of rows new[] keeps: request ${g.request} starts here, row 0 ${plural(run.countBytes, "byte", "bytes")} in`
            : `request ${g.request}'s storage; no line shows row 0 (the C++ ABI puts it ${COUNT_BYTES} bytes in, after the count)`,
        ]);
        y += 40;
      } else {
        body += `<g data-count="abi">`;
        body += `<rect class="count-cell" x="${ROW_X}" y="${y}" width="${ROW_W}" height="30"/>`;
        body += `<text x="${ROW_X + 8}" y="${y + 19}">${esc(`${count} (${COUNT_BYTES} bytes at ${countName})`)}</text>`;
        body += "</g>";
        table.push([countName, plusHex(g.address, -COUNT_BYTES), COUNT_BYTES, "the number of rows new[] keeps (C++ ABI; not in the transcript)"]);
        y += 30;
      }
    }
    const rowsTop = y;
    const failed = run.undo.failedCopy;
    for (const item of lanes) {
      if (typeof item !== "number") {
        const text = `${plural(item.gap, "row", "rows")} not drawn (rows ${item.from}\u2013${item.to})`;
        if (gState) {
          body += `<text class="small elided" x="${ROW_X + 12}" y="${y + 17}">&#8942; ${esc(text)}</text>`;
        }
        y += GAP_LANE;
        continue;
      }
      const row = item;
      const rowName = "G" + row;
      const rowAddress = run.rowSize !== null && g ? plusHex(g.address, row * run.rowSize) : run.rowAddress.get(row) || null;
      const blocksOfRow = run.byRow.get(row) || [];
      const own = blocksOfRow.find((b) => (b.kind === "E" || b.kind === "Z") && stateAt(b, step));
      const temporary = blocksOfRow.find((b) => b.kind === "T" && stateAt(b, step));
      // Every row is gone once the block of rows is.
      const destroyed = (run.rowEnd.has(row) && run.rowEnd.get(row) <= step) || g.given <= step;
      const cy = y + LANE / 2;
      if (gState) {
        body += `<rect class="row-object${destroyed ? " destroyed" : ""}" x="${ROW_X + 8}" y="${y + 4}" width="${ROW_W - 16}" height="${LANE - 8}"/>`;
        const offset = row * (run.rowSize || 0);
        const title = row === 0 || run.rowSize === null ? rowName : `${rowName} = ${named("G", offset)}`;
        body += `<text class="strong" x="${ROW_X + 16}" y="${y + 20}">${esc(title)}</text>`;
        body += `<text class="small" x="${ROW_X + 150}" y="${y + 20}">${esc(rowAddress || "address not shown")}</text>`;
        let field;
        if (destroyed) {
          field = "destroyed";
        } else if (failed && failed.row === row && step >= failed.from) {
          field = `arr1 = nullptr   len ${failed.len === null ? "not shown" : failed.len}`;
        } else if (own) {
          const length = own.kind === "Z" || !own.bytes ? 0 : own.bytes / run.elementSize;
          field = `arr1 \u2192 ${own.name}   len ${length}`;
        } else {
          field = "arr1 \u2192 nothing yet   len 0";
        }
        body += `<text x="${ROW_X + 16}" y="${y + 42}">${esc(field)}</text>`;
        table.push([rowName, rowAddress, run.rowSize === null ? "not shown" : run.rowSize, destroyed ? "row object, destroyed" : `row object: ${field.replace(/ {3}/, ", ")}`]);
      }
      if (own) {
        const drawn = drawBlock(run, own, stateAt(own, step), OWN_X, y + 4, LANE - 8, step, focusColumn, heldAtEnd.has(own.name), table);
        body += drawn.svg;
        if (gState) {
          body += `<path class="pointer${own.given === step ? " dangling" : ""}" d="M${ROW_X + ROW_W - 8},${cy} L${OWN_X - 2},${cy}"/>`;
        }
      }
      if (temporary) {
        temporaries.push([row, temporary]);
      }
      y += LANE;
    }
    const gBottom = y;
    // The temporary lives on the stack, outside the block of rows.
    for (const [row, temporary] of temporaries) {
      y += 14;
      const length = temporary.bytes ? temporary.bytes / run.elementSize : 0;
      const cy = y + LANE / 2;
      body += `<rect class="temporary-object" x="${ROW_X + 8}" y="${y + 4}" width="${ROW_W - 16}" height="${LANE - 8}"/>`;
      body += `<text class="strong" x="${ROW_X + 16}" y="${y + 20}">temporary of row ${row} (on the stack)</text>`;
      body += `<text x="${ROW_X + 16}" y="${y + 42}">${esc(`arr1 \u2192 ${temporary.name}   len ${length}`)}</text>`;
      const drawn = drawBlock(run, temporary, stateAt(temporary, step), OWN_X, y + 4, LANE - 8, step, focusColumn, heldAtEnd.has(temporary.name), table);
      body += drawn.svg;
      body += `<path class="pointer${temporary.given === step ? " dangling" : ""}" d="M${ROW_X + ROW_W - 8},${cy} L${OWN_X - 2},${cy}"/>`;
      width = Math.max(width, OWN_X + drawn.width + 20);
      y += LANE;
    }
    let head = "";
    if (g && gState) {
      const held = heldAtEnd.has("G");
      const at = g.address === null ? "(row 0's address not shown)" : `at ${g.address} (row 0)`;
      const rows = run.rowsShown === null ? "number of rows not shown" : plural(run.rowsShown, "row", "rows");
      const label = `G: block of rows ${at}, ${rows}` +
        (gState === "given-back" ? ", given back" : held ? ", still held" : "");
      head += `<g data-block="G" data-state="${gState}">`;
      head += `<rect class="${gState === "given-back" ? "gone" : "kind-G"}" x="${ROW_X}" y="${top}" width="${ROW_W}" height="${gBottom - top}"/>`;
      head += `<rect class="block-edge" x="${ROW_X}" y="${top}" width="${ROW_W}" height="${gBottom - top}"/>`;
      if (held) {
        head += `<rect class="held-edge" x="${ROW_X - 4}" y="${top - 4}" width="${ROW_W + 8}" height="${gBottom - top + 8}"/>`;
      }
      head += `<text class="strong" x="${ROW_X}" y="${top - 10}">${esc(label)}</text>`;
      head += "</g>";
      const rowBytes = run.countShown ? `${g.bytesRequested - run.countBytes} of request ${g.request}'s ${g.bytesRequested}` : "not shown";
      table.unshift(["G", g.address, rowBytes, gState === "given-back" ? "given back on this line" : held ? "still held at the end" : "live"]);
    } else if (!g || step < g.taken) {
      const text = run.lab ? "No block yet: storage becomes a block on the line that uses it." : "Nothing yet.";
      head += `<text x="${ROW_X}" y="${top - 10}">${text}</text>`;
    } else {
      head += `<text x="${ROW_X}" y="${top - 10}">No block of rows is held.</text>`;
    }
    // Blocks the drawing does not know where to put still count.
    let others = "";
    for (const block of run.blocks.values()) {
      const state = stateAt(block, step);
      if (block.row < 0 && block.name !== "G" && state) {
        const drawn = drawBlock(run, block, state, OWN_X, y + 8, LANE - 8, step, 0, heldAtEnd.has(block.name), table);
        others += drawn.svg;
        y += LANE;
      }
    }
    const height = Math.max(y, rowsTop) + 16;
    const label = `Memory after line ${step}: ${table.length} named places; the address table below lists them`;
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="${esc(label)}" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${head}${body}${others}</svg>`;
    return { svg, table };
  }

  function addressTable(table) {
    let html = '<table><thead><tr><th scope="col">Name</th><th scope="col">Address</th><th scope="col">Bytes</th><th scope="col">What</th></tr></thead><tbody>';
    for (const [name, address, bytes, what] of table) {
      html += `<tr><td class="mono">${esc(name)}</td><td class="mono">${esc(address === null ? "not shown" : address)}</td><td>${esc(bytes)}</td><td>${esc(what)}</td></tr>`;
    }
    return html + "</tbody></table>";
  }

  // ---- The lifetime chart -----------------------------------------------

  function drawLifetimes(run, step) {
    let blocks = run.ordered;
    let hidden = 0;
    if (blocks.length > FULL_CHART_BLOCKS) {
      const focusRow = step > 0 ? run.focus.rows[step - 1] : 0;
      const rows = new Set(windowOf(run.rowCount, focusRow, ROW_WINDOW).filter((item) => typeof item === "number"));
      blocks = run.ordered.filter((b) => b.row < 0 || rows.has(b.row));
      hidden = run.ordered.length - blocks.length;
    }
    const labelW = 190;
    const plotW = 760;
    const laneH = 18;
    const top = 26;
    const steps = Math.max(run.steps, 1);
    const x = (s) => labelW + ((s - 1) / steps) * plotW;
    const height = top + blocks.length * laneH + (hidden ? 24 : 8) + 8;
    const width = labelW + plotW + (run.lab ? 140 : 60);
    let svg = `<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="${esc(`Lifetimes of ${plural(blocks.length, "block", "blocks")}${hidden ? ` (${hidden} more not shown)` : ""} over ${plural(run.steps, "line", "lines")}`)}" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`;
    // Ticks at 1 and at multiples of a round step, about ten of them.
    const magnitude = Math.pow(10, Math.floor(Math.log10(Math.max(1, steps / 10))));
    const tick = [1, 2, 5, 10].map((m) => m * magnitude).find((t) => steps / t <= 12);
    const ticks = [1];
    for (let s = tick; s <= steps; s += tick) {
      if (s > 1) {
        ticks.push(s);
      }
    }
    for (const s of ticks) {
      svg += `<line class="axis" x1="${x(s)}" y1="${top - 6}" x2="${x(s)}" y2="${height - 8}"/>`;
      svg += `<text class="small" x="${x(s) + 2}" y="${top - 10}">${s}</text>`;
    }
    svg += `<rect class="cursor" x="${x(step)}" y="${top - 4}" width="${Math.max(2, plotW / steps)}" height="${height - top - 4}"/>`;
    const lineOf = (at) => (at === null || at === Infinity ? null : run.records[at - 1].line);
    blocks.forEach((block, i) => {
      const y = top + i * laneH;
      const end = block.given === Infinity ? steps + 1 : block.given + 1;
      const label = `${block.name} ${block.address === null ? "" : block.address}`;
      // The lines of the bar and of the storage behind it, for a reader that
      // cannot see them.
      const spans = { taken: lineOf(block.taken), given: lineOf(block.given), requested: lineOf(block.requestStep), returned: lineOf(block.returnStep) };
      let attributes = "";
      for (const [key, value] of Object.entries(spans)) {
        attributes += value === null ? "" : ` data-${key}="${value}"`;
      }
      svg += `<g data-bar="${esc(block.name)}"${attributes}>`;
      svg += `<text x="4" y="${y + 13}"${stateAt(block, step) === "live" ? ' class="strong"' : ""}>${esc(label)}</text>`;
      let noteX = labelW;
      if (block.requestStep !== null) {
        // The storage's life as the allocator tells it, behind the block's.
        const from = x(block.requestStep);
        const to = x((block.returnStep === null ? steps : block.returnStep) + 1);
        svg += `<line class="storage" x1="${from}" y1="${y + laneH / 2}" x2="${to}" y2="${y + laneH / 2}"/>`;
        svg += `<line class="storage-end" x1="${from}" y1="${y + 4}" x2="${from}" y2="${y + laneH - 4}"/>`;
        if (block.returnStep !== null) {
          svg += `<line class="storage-end" x1="${to}" y1="${y + 4}" x2="${to}" y2="${y + laneH - 4}"/>`;
        }
        noteX = to;
      }
      if (block.taken !== Infinity) {
        const x0 = x(block.taken);
        const w = Math.max(2, x(end) - x0);
        svg += `<rect class="kind-${block.kind === "?" ? "G" : block.kind}" x="${x0}" y="${y + 3}" width="${w}" height="${laneH - 6}"/>`;
        svg += `<rect class="bar-edge" x="${x0}" y="${y + 3}" width="${w}" height="${laneH - 6}"/>`;
        let note = block.given === Infinity ? `held \u2192 (taken line ${block.taken})` : `${block.taken}\u2013${block.given}`;
        if (block.requestStep !== null) {
          note += `; storage ${block.requestStep}\u2013${block.returnStep === null ? "" : block.returnStep}`;
        }
        svg += `<text class="small" x="${Math.min(Math.max(x0 + w, noteX) + 4, labelW + plotW + 2)}" y="${y + 13}">${esc(note)}</text>`;
      }
      svg += "</g>";
    });
    if (hidden) {
      svg += `<text class="small elided" x="4" y="${top + blocks.length * laneH + 16}">&#8942; ${esc(plural(hidden, "block", "blocks"))} of the rows not drawn</text>`;
    }
    return svg + "</svg>";
  }

  // ---- The transcript, a window of it at a time ---------------------------

  function lineHeight() {
    const value = getComputedStyle(document.documentElement).getPropertyValue("--line-height");
    return parseFloat(value) || 24;
  }

  function setUp(run) {
    const el = (id) => document.getElementById(id);
    const slider = el("slider");
    const status = el("status");
    const list = el("transcript");
    const rowsBox = el("transcript-rows");
    const steps = run.steps;
    const entries = steps + (run.problem ? 1 : 0);
    const rowH = lineHeight();
    rowsBox.style.height = entries * rowH + "px";
    slider.min = steps > 0 ? "1" : "0";
    slider.max = String(steps);
    slider.setAttribute("aria-valuetext", "");
    let current = 0;
    let shownFrom = -1;
    let shownTo = -1;

    function renderList(force) {
      const from = Math.max(0, Math.floor(list.scrollTop / rowH) - 10);
      const to = Math.min(entries, Math.ceil((list.scrollTop + list.clientHeight) / rowH) + 10);
      if (!force && from === shownFrom && to === shownTo) {
        return;
      }
      shownFrom = from;
      shownTo = to;
      let html = "";
      for (let i = from; i < to; ++i) {
        const top = i * rowH;
        if (i < steps) {
          const record = run.records[i];
          const here = i + 1 === current;
          html += `<button type="button" class="tline" data-step="${i + 1}" style="top:${top}px"${here ? ' aria-current="true"' : ""}><span class="num">${record.line}</span><span class="text">${esc(record.text)}</span><span class="num"></span><span class="why">${esc(record.explanation)}</span></button>`;
        } else {
          const p = run.problem;
          html += `<div class="tproblem" style="top:${top}px"><span class="num">&#10007; ${p.line}</span><span class="text">${esc(p.text === null ? "(end of input)" : p.text)}</span><span></span><span class="why">${esc(p.message)}</span></div>`;
        }
      }
      rowsBox.innerHTML = html;
    }

    function show(step, how) {
      step = Math.max(steps > 0 ? 1 : 0, Math.min(steps, step));
      current = step;
      slider.value = String(step);
      slider.setAttribute("aria-valuetext", `line ${step} of ${steps}`);
      status.textContent = `line ${step} of ${steps}`;
      el("memory-line").textContent = String(step > 0 ? run.records[step - 1].line : 0);
      el("first").disabled = el("back").disabled = step <= 1;
      el("forward").disabled = el("last").disabled = step >= steps;
      const memory = drawMemory(run, step);
      el("memory").innerHTML = memory.svg;
      el("addresses").innerHTML = addressTable(memory.table);
      el("lifetimes").innerHTML = drawLifetimes(run, step);
      el("current").innerHTML = describe(run, step);
      const top = (step - 1) * rowH;
      if (top < list.scrollTop || top + rowH > list.scrollTop + list.clientHeight) {
        list.scrollTop = Math.max(0, top - list.clientHeight / 2);
      }
      renderList(true);
      if (how !== "hash" && steps > 0) {
        history.replaceState(null, "", "#line=" + step);
      }
      if (how === "click") {
        const button = rowsBox.querySelector(`[data-step="${step}"]`);
        if (button) {
          button.focus();
        }
      }
    }

    function fromHash() {
      const match = /^#line=(\d+)$/.exec(location.hash);
      return match ? Number(match[1]) : null;
    }

    el("first").addEventListener("click", () => show(1));
    el("back").addEventListener("click", () => show(current - 1));
    el("forward").addEventListener("click", () => show(current + 1));
    el("last").addEventListener("click", () => show(steps));
    slider.addEventListener("input", () => show(Number(slider.value)));
    list.addEventListener("scroll", () => renderList(false));
    rowsBox.addEventListener("click", (event) => {
      const button = event.target.closest("[data-step]");
      if (button) {
        show(Number(button.dataset.step), "click");
      }
    });
    document.addEventListener("keydown", (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) {
        return;
      }
      // The slider moves itself with these keys and says so with "input".
      if (event.target === slider) {
        return;
      }
      const moves = { ArrowLeft: current - 1, ArrowRight: current + 1, Home: 1, End: steps };
      if (event.key in moves) {
        event.preventDefault();
        show(moves[event.key], event.target.closest && event.target.closest("[data-step]") ? "click" : "key");
      }
    });
    window.addEventListener("hashchange", () => {
      const step = fromHash();
      if (step !== null && step !== current) {
        show(step, "hash");
      }
    });
    const start = fromHash();
    show(start === null ? 1 : start, start === null ? "start" : "hash");
    if (start !== null && String(start) !== String(current)) {
      history.replaceState(null, "", "#line=" + current);
    }
  }

  function listBlocks(entries) {
    return entries
      .map((e) => {
        const parts = [e.block];
        if (typeof e.line === "number") {
          parts.push(`(taken on line ${e.line}, shown here)`);
        }
        parts.push(e.address === null ? "address not shown" : e.address);
        if (e.bytes !== null) {
          parts.push(plural(e.bytes, "byte", "bytes"));
        }
        if (typeof e.request === "number") {
          parts.push(`(request ${e.request}: ${plural(e.bytes_requested, "byte", "bytes")} at ${e.starts})`);
        }
        return esc(parts.join(" "));
      })
      .join("; ");
  }

  function describe(run, step) {
    if (step === 0) {
      return "<p>No line of the transcript could be explained.</p>";
    }
    const record = run.records[step - 1];
    let html = `<p><b>Line ${record.line}</b> <span class="text">${esc(record.text)}</span></p>`;
    html += `<p>${esc(record.explanation)}</p>`;
    const request = REQUEST_LINE.exec(record.text);
    const asked = request ? run.requests.get(Number(request[1])) : null;
    if (asked && asked.block) {
      // A request line takes no block itself: the line that uses it does.
      const block = asked.block;
      html += `<p>This storage becomes block ${esc(block.name)} on line ${run.records[block.taken - 1].line}; until then no block of the transcript holds it.</p>`;
    }
    if (record.taken.length) {
      html += `<p>Takes: ${listBlocks(record.taken)}</p>`;
    }
    if (record.given_back.length) {
      html += `<p>Gives back: ${listBlocks(record.given_back)}</p>`;
    }
    return html;
  }

  // The notes that depend on whether the allocator's lines are in.
  function describeNotes(run) {
    const g = run.blocks.get("G");
    const count = document.getElementById("count-note");
    if (!g) {
      count.hidden = true;
    } else if (run.countShown) {
      count.innerHTML =
        `The ${run.countBytes} bytes in front of row 0 hold the number of rows, which <code>new[]</code> keeps there for <code>delete[]</code>. ` +
        esc(`The allocator's line shows them: request ${g.request}: ${plural(g.bytesRequested, "byte", "bytes")} at ${g.starts}, `) +
        esc(`and row 0 is at ${g.address}, ${plural(run.countBytes, "byte", "bytes")} in.`);
    } else if (g.starts !== null) {
      count.innerHTML =
        esc(`The block of rows is request ${g.request}: ${plural(g.bytesRequested, "byte", "bytes")} at ${g.starts}, as the allocator's line shows. `) +
        `No line shows row 0: by the C++ ABI's rule it is ${COUNT_BYTES} bytes in, after the number of rows that <code>new[]</code> keeps for <code>delete[]</code>.`;
    }
    if (Array.from(run.blocks.values()).some((block) => block.kind === "Z" && block.address !== null)) {
      document.getElementById("z-address").textContent = "(its address shows only in the allocator's lines)";
    }
    if (run.lab) {
      document.getElementById("lifetimes-note").textContent =
        "Each bar runs from the line that takes a block to the line that gives it back; the thin line behind it, " +
        "from the allocator's request for its storage to the give back of that storage. The marked column is the current line.";
    }
  }

  // What the records say of a storage failure and of its undo, in the order
  // the lines give it.
  function undoText(run) {
    const s = run.summary;
    const records = run.records;
    if (s.blocks_taken === 0) {
      return "; nothing of the grid was written before the failure: no line shows a block taken, so none is given back";
    }
    const parts = [];
    const rows = [];
    let copyRow = null;
    let g = null;
    for (let step = run.undo.from; step !== null && step <= records.length; ++step) {
      const record = records[step - 1];
      const names = record.given_back.map((entry) => entry.block);
      const temporary = names.find((name) => name.startsWith("T"));
      if (temporary) {
        copyRow = Number(temporary.slice(1));
        parts.push(`the temporary ${temporary} given back`);
      }
      if (run.undo.rowAt.has(step)) {
        const own = names.filter((name) => OWN_NAME.test(name));
        const row = run.undo.rowAt.get(step);
        rows.push([row, own.length ? `${own.join(", ")} given back` : "holding no block: its empty one went back before the copy"]);
      }
      if (names.includes("G")) {
        g = step;
      }
    }
    const anyRow = Array.from(run.blocks.values()).some((block) => block.row >= 0);
    let what = "";
    if (copyRow !== null) {
      what = `: row ${copyRow}'s copy could not be made`;
    } else if (!anyRow) {
      what = ": row 0's empty block could not be made";
    } else if (records.some((record) => /^arr2 new /.test(record.text))) {
      // Every row was made; the rows assigned before the failure each have
      // their operator= line.
      const assigned = records.filter((record) => /^operator=/.test(record.text)).length;
      what = `: row ${assigned}'s temporary could not be made`;
    } else {
      what = `: row ${rows.length}'s empty block could not be made`;
    }
    if (rows.length === 1) {
      parts.push(`row ${rows[0][0]} destroyed (${rows[0][1]})`);
    } else if (rows.length > 1) {
      parts.push(`the rows destroyed, the last first: ${rows.map(([row, how]) => `row ${row} (${how})`).join(", ")}`);
    }
    if (g !== null) {
      parts.push(`the block of rows G given back${anyRow ? "" : " with no row in it"}`);
    }
    const given = s.blocks_given_back === s.blocks_taken
      ? s.blocks_taken === 1 ? "the one block taken given back" : `all ${s.blocks_taken} blocks taken given back`
      : `${s.blocks_given_back} of the ${plural(s.blocks_taken, "block", "blocks")} taken given back`;
    return `${what}${parts.length ? "; then " + parts.join("; ") : ""}; ${given}`;
  }

  function describeEnding(run) {
    const ending = document.getElementById("ending");
    const problem = document.getElementById("problem");
    if (run.problem) {
      const p = run.problem;
      problem.hidden = false;
      problem.innerHTML =
        `<p>The transcript is inconsistent at line ${p.line}${p.text === null ? " (the end of the input)" : ""}; the lines before it are shown.</p>` +
        `<p><code>${esc(p.message)}</code></p>`;
      ending.textContent = "Not explained to the end: the problem is below the last line.";
      ending.className = "ending problem-ending";
      return;
    }
    const s = run.summary;
    if (!s) {
      ending.textContent = "The model has no summary.";
      return;
    }
    const held = s.held_at_end || [];
    const size = s.rows !== null && s.length !== null ? `${s.rows} \u00d7 ${s.length} grid` : "grid";
    const failed = Array.from(run.requests).find(([, r]) => r.address === null);
    const refused = failed ? ` (request ${failed[0]}, for ${plural(failed[1].bytes, "byte", "bytes")}, failed)` : "";
    const texts = {
      normal: `Normal teardown of a ${size}: "Array2", then each row destroyed, the last first; every one of the ${s.blocks_given_back} blocks given back.`,
      invalid_index: `Invalid index: "Out of index range" ends the run; nothing is destroyed after it and ${plural(held.length, "block is", "blocks are")} still held: ${held.join(", ")}.`,
      storage_failure: `Storage failure: the ${size} could not be built${refused}${undoText(run)}` +
        (run.errorLine > 0 ? `; the error line is line ${run.records[run.errorLine - 1].line}: "${run.records[run.errorLine - 1].text}".` : "."),
    };
    ending.textContent = texts[s.ending] || `Ended: ${s.ending}`;
    ending.className = "ending " + s.ending;
  }

  const run = build(readModel());
  describeEnding(run);
  describeNotes(run);
  setUp(run);
})();
