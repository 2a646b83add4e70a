// SPDX-License-Identifier: MIT
// The memory at one line: the block of rows with each row's arr1 and len,
// the blocks of Elements they own, the temporary while it lives, and the
// address table of every place drawn.
"use strict";

(function (page) {
  const { esc, plural, named, textWidth, faultName } = page.format;
  const model = page.model;

  const ROW_WINDOW = 5; // rows drawn around the current one in a big grid
  const ELEMENT_WINDOW = 6; // Elements drawn around the current one in a long row
  const LANE = 62;
  const GAP_LANE = 26;
  const CELL = 62;
  const BLOCK_LABEL = 150;
  const GAP_CELL = 46;
  const ROW_X = 14;
  const ROW_W = 360;
  const OWN_X = ROW_X + ROW_W + 70;
  const MARGIN = 20;
  const BADGE_H = 20;
  const BADGE_GAP = 22;

  // The Elements of a block drawn around COLUMN; a block of no Elements
  // draws its label alone.
  function elementsOf(run, block, column) {
    if (block.kind === "Z" || !block.bytes) {
      return [];
    }
    return model.windowOf(block.bytes / run.elementSize, column, ELEMENT_WINDOW);
  }

  // How wide a block's cells and counts are drawn: wide enough for the
  // longest name and count shown (E0+199988 in a row of 49998 Elements).
  function cellsWidth(run, block, shown, valueOf) {
    let cell = CELL;
    let gap = GAP_CELL;
    for (const item of shown) {
      if (typeof item === "number") {
        const name = named(block.name, item * run.elementSize);
        cell = Math.max(cell, textWidth(name, 10.5) + 16, textWidth(valueOf(item), 15) + 20);
      } else {
        gap = Math.max(gap, textWidth("\u2026" + item.gap, 10.5) + 12);
      }
    }
    const width = shown.reduce((sum, item) => sum + (typeof item === "number" ? cell : gap), BLOCK_LABEL);
    return { cell, gap, width };
  }

  // The first line of a block's label and what the address table says of
  // it, by how it is drawn.
  function blockStatus(run, block, state, held) {
    const given = block.given === Infinity ? null : run.records[block.given - 1].line;
    const statuses = {
      "given-back": [" given back", "given back on this line"],
      "given-back-again": [" given twice", "given back a second time on this line"],
      dangling: [" given back", `given back on line ${given}; still pointed to`],
    };
    if (statuses[state]) {
      return statuses[state];
    }
    return held ? [" still held", "still held at the end"] : ["", "live"];
  }

  // One block of Elements, drawn at (x, y) around COLUMN; returns its SVG
  // and width, and adds its places to the address table. The values shown
  // are those of at.cellsOf, the row whose arr1 holds the block; "?" where no
  // line has shown one.
  function drawBlock(run, block, state, at, step, column, held, table) {
    const { x, y, height } = at;
    const kind = block.kind;
    const shown = elementsOf(run, block, column);
    const gone = state !== "live";
    const [status, what] = blockStatus(run, block, state, held);
    const cellsOf = at.cellsOf === undefined ? (kind === "E" ? block.row : null) : at.cellsOf;
    const valueOf = (item) => (cellsOf === null ? null : model.valueAt(run, cellsOf, item, step));
    const shownValue = (item) => (valueOf(item) === null ? "?" : valueOf(item));
    const { cell, gap, width } = cellsWidth(run, block, shown, shownValue);
    const written = new Set(at.written || []);
    let svg = `<g data-block="${esc(block.name)}" data-state="${state}">`;
    svg += `<rect class="${gone ? "gone" : "kind-" + kind}" x="${x}" y="${y}" width="${width}" height="${height}"/>`;
    svg += `<rect class="block-edge" x="${x}" y="${y}" width="${width}" height="${height}"/>`;
    if (held) {
      svg += `<rect class="held-edge" x="${x - 4}" y="${y - 4}" width="${width + 8}" height="${height + 8}"/>`;
    }
    const bytes = block.bytes === null ? "size not shown" : plural(block.bytes, "byte", "bytes");
    const lines = [
      block.name + status,
      block.address === null ? "address not shown" : block.address,
      kind === "Z" ? "0 Elements, " + bytes : bytes,
    ];
    svg += `<rect class="label-bg" x="${x + 3}" y="${y + 3}" width="${BLOCK_LABEL - 6}" height="${height - 6}"/>`;
    lines.forEach((text, i) => {
      svg += `<text x="${x + 8}" y="${y + 16 + i * 14}" class="${i === 0 ? "strong" : "small"}">${esc(text)}</text>`;
    });
    const request = block.request === null ? "" : `; request ${block.request}`;
    table.push([block.name, block.address, block.bytes === null ? "not shown" : block.bytes, what + request]);
    let cx = x + BLOCK_LABEL;
    for (const item of shown) {
      if (typeof item !== "number") {
        // On paper, so that the count reads over the hatching.
        svg += `<rect class="label-bg" x="${cx + 3}" y="${y + height / 2 - 10}" width="${gap - 6}" height="18"/>`;
        svg += `<text class="small elided" x="${cx + 6}" y="${y + height / 2 + 3}">&#8230;${item.gap}</text>`;
        cx += gap;
        continue;
      }
      const offset = item * run.elementSize;
      const value = shownValue(item);
      svg += `<rect class="cell${written.has(item) ? " fault-cell" : ""}" x="${cx + 3}" y="${y + 6}" width="${cell - 6}" height="${height - 12}"/>`;
      svg += `<text class="big" x="${cx + 10}" y="${y + 28}">${value}</text>`;
      svg += `<text class="small" x="${cx + 8}" y="${y + height - 12}">${esc(named(block.name, offset))}</text>`;
      table.push([named(block.name, offset), model.plusHex(block.address, offset), run.elementSize, "Element " + item + (valueOf(item) === null ? ", value not shown" : " = " + value)]);
      cx += cell;
    }
    svg += "</g>";
    return { svg, width };
  }

  // The count new[] keeps in front of row 0, as the summary knows it: what
  // the allocator's line measured, or the ABI's rule, said as such.
  function countParts(run, g) {
    const count = run.count;
    const value = run.countValue === null ? "count not shown" : `count ${run.countValue}`;
    const bytes = count.bytes === null ? `${count.choices.join(" or ")} bytes` : plural(count.bytes, "byte", "bytes");
    const name = count.bytes === null ? "count" : named("G", -count.bytes);
    return { value, bytes, name, shown: run.countShown, g };
  }

  function drawCount(run, g, y, table) {
    const { value, bytes, name, shown } = countParts(run, g);
    let svg = "";
    if (g.starts !== null) {
      // The allocator's line shows where the storage starts.
      const where = shown ? `${bytes} at ${g.starts}` : `${bytes} at ${g.starts} (ABI)`;
      svg += `<g data-count="${shown ? "shown" : "abi"}">`;
      svg += `<rect class="count-cell" x="${ROW_X}" y="${y}" width="${ROW_W}" height="40"/>`;
      svg += `<text x="${ROW_X + 8}" y="${y + 16}">${esc(`${value}: ${where}`)}</text>`;
      svg += `<text class="small" x="${ROW_X + 8}" y="${y + 32}">${esc(`the start of request ${g.request}'s ${plural(g.bytesRequested, "byte", "bytes")}`)}</text>`;
      svg += "</g>";
      table.push([
        shown ? name : "start of G",
        g.starts,
        shown ? run.count.bytes : "not shown",
        shown
          ? `the number of rows new[] keeps: request ${g.request} starts here, row 0 ${bytes} in`
          : `request ${g.request}'s storage; no line shows row 0 (by the C++ ABI it is ${bytes} in, after the count)`,
      ]);
      return { svg, height: 40 };
    }
    const at = run.count.bytes === null ? `${bytes} before G, by the ABI` : `${bytes} at ${name}, by the ABI`;
    svg += `<g data-count="abi">`;
    svg += `<rect class="count-cell" x="${ROW_X}" y="${y}" width="${ROW_W}" height="30"/>`;
    svg += `<text x="${ROW_X + 8}" y="${y + 19}">${esc(`${value} (${at})`)}</text>`;
    svg += "</g>";
    const address = run.count.bytes === null ? null : model.plusHex(g.address, -run.count.bytes);
    table.push([name, address, run.count.bytes === null ? bytes : run.count.bytes, "the number of rows new[] keeps (by the C++ ABI; not in the transcript)"]);
    return { svg, height: 30 };
  }

  function rowField(state) {
    if (state.destroyed) {
      return "destroyed";
    }
    const len = state.len === null ? "not shown" : state.len;
    if (state.arr1 === "nullptr") {
      return `arr1 = nullptr   len ${len}`;
    }
    if (state.arr1 === null) {
      return "arr1 \u2192 nothing yet   len 0";
    }
    const how = state.dangling ? " (given back)" : state.shared ? " (shared)" : "";
    return `arr1 \u2192 ${state.arr1}${how}   len ${len}` + (state.neverDestroyed ? "   never destroyed" : "");
  }

  // Each fault the line proves, as a labelled badge: beside its block where
  // that is drawn in a lane, else in a strip below the drawing.
  function drawBadges(run, step, boxes, y) {
    let svg = "";
    let width = 0;
    let bottom = y;
    const stacked = new Map();
    for (const fault of model.faultsAt(run, step)) {
      const text = `fault: ${faultName(fault.kind)}` + (boxes.has(fault.block) ? "" : ` (${fault.block})`);
      const w = textWidth(text, 12) + 14;
      let bx;
      let by;
      if (boxes.has(fault.block)) {
        const box = boxes.get(fault.block);
        const n = stacked.get(fault.block) || 0;
        stacked.set(fault.block, n + 1);
        bx = box.x + box.width + 10;
        by = box.y + 4 + n * BADGE_GAP;
      } else {
        bx = ROW_X;
        by = bottom + 8;
        bottom = by + BADGE_H;
      }
      svg += `<g data-fault="${esc(fault.kind)}" data-fault-block="${esc(fault.block)}">`;
      svg += `<rect class="fault-badge" x="${bx}" y="${by}" width="${w}" height="${BADGE_H}"/>`;
      svg += `<text class="fault-text" x="${bx + 7}" y="${by + 14}">${esc(text)}</text>`;
      svg += "</g>";
      width = Math.max(width, bx + w + MARGIN);
      bottom = Math.max(bottom, by + BADGE_H);
    }
    return { svg, width, bottom };
  }

  function drawMemory(run, step) {
    const table = [];
    const g = run.blocks.get("G");
    const gState = g ? model.stateAt(g, step) : null;
    const ending = run.summary ? run.summary.ending : null;
    const heldAtEnd = new Set(step === run.steps && ending === "invalid_index" && run.summary.held_at_end ? run.summary.held_at_end : []);
    const focusRow = step > 0 ? run.focus.rows[step - 1] : 0;
    const focusColumn = step > 0 ? run.focus.columns[step - 1] : 0;
    // Without the block of rows only the rows' blocks still drawn take a lane.
    const window = model.windowOf(run.rowCount, focusRow, ROW_WINDOW);
    const windowRows = new Set(window.filter((item) => typeof item === "number"));
    // How the block a row's arr1 holds is drawn, if at all.
    const ownState = (state) => (state.own ? model.drawnStateAt(run, state.own, step, !state.destroyed) : null);
    const lanes = window.filter((item) => {
      if (gState) {
        return true;
      }
      const state = typeof item === "number" ? model.rowAt(run, item, step) : null;
      return state !== null && (ownState(state) !== null || state.temporary !== null);
    });
    const drawnBlocks = new Set();
    const boxes = new Map(); // block name -> where it is drawn
    const written = model.faultsAt(run, step).some((fault) => fault.kind === "use_after_give_back") && run.records[step - 1].cell ? [run.records[step - 1].cell[1]] : [];
    let width = OWN_X + BLOCK_LABEL + MARGIN;
    let body = "";
    let y = 40;
    const top = y;
    if (gState) {
      const count = drawCount(run, g, y, table);
      body += count.svg;
      y += count.height;
    }
    const temporaries = [];
    for (const item of lanes) {
      if (typeof item !== "number") {
        const text = `${plural(item.gap, "row", "rows")} not drawn (rows ${item.from}\u2013${item.to})`;
        body += `<text class="small elided" x="${ROW_X + 12}" y="${y + 17}">&#8942; ${esc(text)}</text>`;
        y += GAP_LANE;
        continue;
      }
      const state = model.rowAt(run, item, step);
      const rowName = "G" + item;
      const cy = y + LANE / 2;
      if (gState) {
        body += `<rect class="row-object${state.destroyed ? " destroyed" : ""}" x="${ROW_X + 8}" y="${y + 4}" width="${ROW_W - 16}" height="${LANE - 8}"/>`;
        const title = item === 0 || run.rowSize === null ? rowName : `${rowName} = ${named("G", item * run.rowSize)}`;
        body += `<text class="strong" x="${ROW_X + 16}" y="${y + 20}">${esc(title)}</text>`;
        body += `<text class="small" x="${ROW_X + 150}" y="${y + 20}">${esc(state.address || "address not shown")}</text>`;
        const field = rowField(state);
        body += `<text x="${ROW_X + 16}" y="${y + 42}">${esc(field)}</text>`;
        table.push([rowName, state.address, run.rowSize === null ? "not shown" : run.rowSize, state.destroyed ? "row object, destroyed" : `row object: ${field.replace("   ", ", ")}`]);
      }
      const drawnState = ownState(state);
      if (drawnState) {
        const cellsOf = state.own.kind === "E" || state.shared ? item : null;
        const at = { x: OWN_X, y: y + 4, height: LANE - 8, cellsOf, written: step > 0 && run.focus.rows[step - 1] === item ? written : [] };
        const drawn = drawBlock(run, state.own, drawnState, at, step, focusColumn, heldAtEnd.has(state.own.name), table);
        body += drawn.svg;
        drawnBlocks.add(state.own.name);
        boxes.set(state.own.name, { x: OWN_X, y: y + 4, width: drawn.width, height: LANE - 8, cy });
        if (gState) {
          body += `<path class="pointer${drawnState !== "live" ? " dangling" : ""}" d="M${ROW_X + ROW_W - 8},${cy} L${OWN_X - 2},${cy}"/>`;
        }
        width = Math.max(width, OWN_X + drawn.width + MARGIN);
      }
      if (state.temporary) {
        temporaries.push([item, state.temporary]);
      }
      y += LANE;
    }
    const gBottom = y;
    // The temporary lives on the stack, outside the block of rows.
    for (const [row, temporary] of temporaries) {
      y += 14;
      const length = temporary.bytes ? temporary.bytes / run.elementSize : 0;
      const cy = y + LANE / 2;
      const tState = model.drawnStateAt(run, temporary, step, true);
      const shared = boxes.get(temporary.name);
      body += `<rect class="temporary-object" x="${ROW_X + 8}" y="${y + 4}" width="${ROW_W - 16}" height="${LANE - 8}"/>`;
      body += `<text class="strong" x="${ROW_X + 16}" y="${y + 20}">temporary of row ${row} (on the stack)</text>`;
      const field = `arr1 \u2192 ${temporary.name}${shared ? ` (row ${row}'s too)` : ""}   len ${length}`;
      body += `<text x="${ROW_X + 16}" y="${y + 42}">${esc(field)}</text>`;
      const dashed = tState !== "live" ? " dangling" : "";
      if (shared) {
        // The block is drawn once, in the row's lane; both point to it.
        const x = OWN_X - 24;
        body += `<path class="pointer${dashed}" d="M${ROW_X + ROW_W - 8},${cy} L${x},${cy} L${x},${shared.cy + 10} L${OWN_X - 2},${shared.cy + 10}"/>`;
      } else if (tState) {
        const drawn = drawBlock(run, temporary, tState, { x: OWN_X, y: y + 4, height: LANE - 8 }, step, focusColumn, heldAtEnd.has(temporary.name), table);
        body += drawn.svg;
        drawnBlocks.add(temporary.name);
        boxes.set(temporary.name, { x: OWN_X, y: y + 4, width: drawn.width, height: LANE - 8, cy });
        body += `<path class="pointer${dashed}" d="M${ROW_X + ROW_W - 8},${cy} L${OWN_X - 2},${cy}"/>`;
        width = Math.max(width, OWN_X + drawn.width + MARGIN);
      }
      y += LANE;
    }
    let head = "";
    let headText;
    if (gState) {
      const held = heldAtEnd.has("G");
      const rows = run.rowsShown === null ? "number of rows not shown" : plural(run.rowsShown, "row", "rows");
      // A grid of no rows has no row 0 for the address to be.
      const at = g.address === null ? "(row 0's address not shown)" : run.rowsShown === 0 ? `at ${g.address}` : `at ${g.address} (row 0)`;
      headText = `G: block of rows ${at}, ${rows}` + (gState === "given-back" ? ", given back" : held ? ", still held" : "");
      head += `<g data-block="G" data-state="${gState}">`;
      head += `<rect class="${gState === "given-back" ? "gone" : "kind-G"}" x="${ROW_X}" y="${top}" width="${ROW_W}" height="${gBottom - top}"/>`;
      head += `<rect class="block-edge" x="${ROW_X}" y="${top}" width="${ROW_W}" height="${gBottom - top}"/>`;
      if (held) {
        head += `<rect class="held-edge" x="${ROW_X - 4}" y="${top - 4}" width="${ROW_W + 8}" height="${gBottom - top + 8}"/>`;
      }
      head += `<text class="strong" x="${ROW_X}" y="${top - 10}">${esc(headText)}</text>`;
      head += "</g>";
      const rowBytes = run.countShown ? `${g.bytesRequested - run.count.bytes} of request ${g.request}'s ${g.bytesRequested}` : "not shown";
      table.unshift(["G", g.address, rowBytes, gState === "given-back" ? "given back on this line" : held ? "still held at the end" : "live"]);
    } else {
      if (!g || step < g.taken) {
        headText = run.lab ? "No block yet: storage becomes a block on the line that uses it." : "Nothing yet.";
      } else if (model.blocksAt(run, step).length === 0) {
        headText = `No block is held: the block of rows went back on line ${run.records[g.given - 1].line}.`;
      } else {
        headText = "No block of rows is held.";
      }
      head += `<text x="${ROW_X}" y="${top - 10}">${esc(headText)}</text>`;
    }
    width = Math.max(width, ROW_X + textWidth(headText, 12) + MARGIN);
    // Blocks the drawing does not know where to put still count, and so do
    // the blocks of the rows drawn that no row or temporary points to.
    let others = "";
    for (const block of run.blocks.values()) {
      const state = model.drawnStateAt(run, block, step, false);
      const loose = block.row >= 0 && windowRows.has(block.row) && !drawnBlocks.has(block.name);
      if (block.name !== "G" && state && (block.row < 0 || loose)) {
        const drawn = drawBlock(run, block, state, { x: OWN_X, y: y + 8, height: LANE - 8 }, step, 0, heldAtEnd.has(block.name), table);
        if (loose) {
          others += `<text class="small" x="${ROW_X + 16}" y="${y + 8 + LANE / 2}">${esc(`${block.name}: no row or temporary points to it`)}</text>`;
        }
        others += drawn.svg;
        boxes.set(block.name, { x: OWN_X, y: y + 8, width: drawn.width, height: LANE - 8, cy: y + 8 + LANE / 2 });
        width = Math.max(width, OWN_X + drawn.width + MARGIN);
        y += LANE;
      }
    }
    const badges = drawBadges(run, step, boxes, y);
    others += badges.svg;
    width = Math.max(width, badges.width);
    y = Math.max(y, badges.bottom);
    const height = y + 16;
    const label = `Memory after line ${step}: ${plural(table.length, "named place", "named places")}; the address table below lists them`;
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="${esc(label)}" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${head}${body}${others}</svg>`;
    return { svg, table };
  }

  function addressTable(table) {
    if (table.length === 0) {
      return '<p class="note">No block is held at this line, so no place has a name.</p>';
    }
    let html = '<table><thead><tr><th scope="col">Name</th><th scope="col">Address</th><th scope="col">Bytes</th><th scope="col">What</th></tr></thead><tbody>';
    for (const [name, address, bytes, what] of table) {
      html += `<tr><td class="mono">${esc(name)}</td><td class="mono">${esc(address === null ? "not shown" : address)}</td><td>${esc(bytes)}</td><td>${esc(what)}</td></tr>`;
    }
    return html + "</tbody></table>";
  }

  page.memory = { drawMemory, addressTable, ROW_WINDOW };
})((globalThis.gridPage = globalThis.gridPage || {}));
