// SPDX-License-Identifier: MIT
// The layout of the memory at one line: from the state the model gives at
// that line (model.at), plain values that say what to draw and where, and
// what the address table lists. It reads nothing but that state and touches
// no page, so that Node's test runner checks it as it is; memory.js draws
// what it says.
//
// What it gives: {width, height, label, items, table}. Each item is one of
//   {rect: CLASS, x, y, width, height}
//   {text: WORDS, x, y, class: CLASS or null}
//   {path: CLASS, d}
//   {group: {ATTRIBUTE: VALUE, ...}, items: [...]}
// in the order they are drawn, a group's attributes those of the page's
// contract (data-block and data-state, data-count, data-fault and
// data-fault-block). Each row of the table is [name, address or null,
// bytes, what].
"use strict";

(function (exports, format) {
  const { plural, named, textWidth, faultName } = format;

  // The rows drawn around the current one in a big grid, and the Elements
  // around the current one in a long row.
  const WINDOWS = { rows: 5, elements: 6 };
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

  function rect(name, x, y, width, height) {
    return { rect: name, x, y, width, height };
  }

  function text(words, x, y, name = null) {
    return { text: String(words), x, y, class: name };
  }

  function path(name, d) {
    return { path: name, d };
  }

  function isGap(item) {
    return item.gap !== undefined;
  }

  // What an Element shows: its value, or "?" where no line has shown one.
  function shownValue(element) {
    return element.value === null ? "?" : element.value;
  }

  // How wide a block's cells and counts are drawn: wide enough for the
  // longest name and count shown (E0+199988 in a row of 49998 Elements).
  function cellsWidth(block, elementSize) {
    let cell = CELL;
    let gap = GAP_CELL;
    for (const item of block.elements) {
      if (isGap(item)) {
        gap = Math.max(gap, textWidth("\u2026" + item.gap, 10.5) + 12);
      } else {
        const name = named(block.name, item.index * elementSize);
        cell = Math.max(cell, textWidth(name, 10.5) + 16, textWidth(shownValue(item), 15) + 20);
      }
    }
    const width = block.elements.reduce((sum, item) => sum + (isGap(item) ? gap : cell), BLOCK_LABEL);
    return { cell, gap, width };
  }

  // The first line of a block's label and what the address table says of
  // it, by how it is drawn.
  function blockStatus(block) {
    const statuses = {
      "given-back": [" given back", "given back on this line"],
      "given-back-again": [" given twice", "given back a second time on this line"],
      dangling: [" given back", `given back on line ${block.given}; still pointed to`],
    };
    if (statuses[block.state]) {
      return statuses[block.state];
    }
    return block.held ? [" still held", "still held at the end"] : ["", "live"];
  }

  // One block of Elements at (x, y), HEIGHT high: its group, its width, and
  // its places added to the table.
  function layBlock(block, x, y, height, elementSize, table) {
    const [status, what] = blockStatus(block);
    const { cell, gap, width } = cellsWidth(block, elementSize);
    const items = [rect(block.state === "live" ? "kind-" + block.kind : "gone", x, y, width, height), rect("block-edge", x, y, width, height)];
    if (block.held) {
      items.push(rect("held-edge", x - 4, y - 4, width + 8, height + 8));
    }
    const bytes = block.bytes === null ? "size not shown" : plural(block.bytes, "byte", "bytes");
    const lines = [block.name + status, block.address === null ? "address not shown" : block.address, block.kind === "Z" ? "0 Elements, " + bytes : bytes];
    items.push(rect("label-bg", x + 3, y + 3, BLOCK_LABEL - 6, height - 6));
    lines.forEach((words, i) => items.push(text(words, x + 8, y + 16 + i * 14, i === 0 ? "strong" : "small")));
    const request = block.request === null ? "" : `; request ${block.request}`;
    table.push([block.name, block.address, block.bytes === null ? "not shown" : block.bytes, what + request]);
    let cx = x + BLOCK_LABEL;
    for (const item of block.elements) {
      if (isGap(item)) {
        // On paper, so that the count reads over the hatching.
        items.push(rect("label-bg", cx + 3, y + height / 2 - 10, gap - 6, 18));
        items.push(text("\u2026" + item.gap, cx + 6, y + height / 2 + 3, "small elided"));
        cx += gap;
        continue;
      }
      const name = named(block.name, item.index * elementSize);
      const value = shownValue(item);
      items.push(rect(item.written ? "cell fault-cell" : "cell", cx + 3, y + 6, cell - 6, height - 12));
      items.push(text(value, cx + 10, y + 28, "big"));
      items.push(text(name, cx + 8, y + height - 12, "small"));
      table.push([name, item.address, elementSize, "Element " + item.index + (item.value === null ? ", value not shown" : " = " + value)]);
      cx += cell;
    }
    return { item: { group: { "data-block": block.name, "data-state": block.state }, items }, width };
  }

  // The count new[] keeps in front of row 0, as the state knows it: what
  // the allocator's line measured, or the ABI's rule, said as such.
  function layCount(grid, y, table) {
    const count = grid.count;
    const value = grid.rows === null ? "count not shown" : `count ${grid.rows}`;
    const bytes = count.bytes === null ? `${(count.choices || [4, 8]).join(" or ")} bytes` : plural(count.bytes, "byte", "bytes");
    const name = count.bytes === null ? "count" : named("G", -count.bytes);
    if (count.starts !== null) {
      // The allocator's line shows where the storage starts.
      const where = count.shown ? `${bytes} at ${count.starts}` : `${bytes} at ${count.starts} (ABI)`;
      const items = [
        rect("count-cell", ROW_X, y, ROW_W, 40),
        text(`${value}: ${where}`, ROW_X + 8, y + 16),
        text(`the start of request ${count.request}'s ${plural(count.bytesRequested, "byte", "bytes")}`, ROW_X + 8, y + 32, "small"),
      ];
      table.push([
        count.shown ? name : "start of G",
        count.starts,
        count.shown ? count.bytes : "not shown",
        count.shown
          ? `the number of rows new[] keeps: request ${count.request} starts here, row 0 ${bytes} in`
          : `request ${count.request}'s storage; no line shows row 0 (by the C++ ABI it is ${bytes} in, after the count)`,
      ]);
      return { item: { group: { "data-count": count.shown ? "shown" : "abi" }, items }, height: 40 };
    }
    const at = count.bytes === null ? `${bytes} before G, by the ABI` : `${bytes} at ${name}, by the ABI`;
    const items = [rect("count-cell", ROW_X, y, ROW_W, 30), text(`${value} (${at})`, ROW_X + 8, y + 19)];
    table.push([name, count.address, count.bytes === null ? bytes : count.bytes, "the number of rows new[] keeps (by the C++ ABI; not in the transcript)"]);
    return { item: { group: { "data-count": "abi" }, items }, height: 30 };
  }

  // A row object's arr1 and len, as its field says them.
  function rowField(row) {
    if (row.destroyed) {
      return "destroyed";
    }
    const len = row.len === null ? "not shown" : row.len;
    if (row.arr1 === "nullptr") {
      return `arr1 = nullptr   len ${len}`;
    }
    if (row.arr1 === null) {
      return "arr1 \u2192 nothing yet   len 0";
    }
    const how = row.dangling ? " (given back)" : row.shared ? " (shared)" : "";
    return `arr1 \u2192 ${row.arr1}${how}   len ${len}` + (row.neverDestroyed ? "   never destroyed" : "");
  }

  // Each fault the line proves, as a labelled badge: beside its block where
  // that is drawn in a lane (BOXES), else in a strip below the drawing, from Y.
  function layBadges(faults, boxes, y) {
    const items = [];
    let width = 0;
    let bottom = y;
    const stacked = new Map();
    for (const fault of faults) {
      const words = `fault: ${faultName(fault.kind)}` + (boxes.has(fault.block) ? "" : ` (${fault.block})`);
      const w = textWidth(words, 12) + 14;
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
      items.push({
        group: { "data-fault": fault.kind, "data-fault-block": fault.block },
        items: [rect("fault-badge", bx, by, w, BADGE_H), text(words, bx + 7, by + 14, "fault-text")],
      });
      width = Math.max(width, bx + w + MARGIN);
      bottom = Math.max(bottom, by + BADGE_H);
    }
    return { items, width, bottom };
  }

  // The memory at one line, from STATE (model.at): the block of rows with
  // the count in front of it and a lane for each row drawn (its row object
  // and the block its arr1 points to), the temporaries under it, the blocks
  // no lane holds, and the faults' badges.
  function memory(state) {
    const table = [];
    const grid = state.grid;
    const elementSize = state.elementSize;
    // Without the block of rows only the rows' blocks still drawn take a lane.
    const lanes = state.rows.filter((item) => grid || (!isGap(item) && (item.block !== null || item.temporary !== null)));
    const boxes = new Map(); // block name -> where it is drawn
    let width = OWN_X + BLOCK_LABEL + MARGIN;
    const body = [];
    let y = 40;
    const top = y;
    const draw = (block, at, cy) => {
      const laid = layBlock(block, at.x, at.y, LANE - 8, elementSize, table);
      boxes.set(block.name, { x: at.x, y: at.y, width: laid.width, height: LANE - 8, cy });
      width = Math.max(width, at.x + laid.width + MARGIN);
      return laid.item;
    };
    if (grid) {
      const count = layCount(grid, y, table);
      body.push(count.item);
      y += count.height;
    }
    const temporaries = [];
    for (const item of lanes) {
      if (isGap(item)) {
        body.push(text(`\u22ee ${plural(item.gap, "row", "rows")} not drawn (rows ${item.from}\u2013${item.to})`, ROW_X + 12, y + 17, "small elided"));
        y += GAP_LANE;
        continue;
      }
      const rowName = "G" + item.row;
      const cy = y + LANE / 2;
      if (grid) {
        body.push(rect(item.destroyed ? "row-object destroyed" : "row-object", ROW_X + 8, y + 4, ROW_W - 16, LANE - 8));
        const title = item.row === 0 || grid.rowSize === null ? rowName : `${rowName} = ${named("G", item.row * grid.rowSize)}`;
        body.push(text(title, ROW_X + 16, y + 20, "strong"));
        body.push(text(item.address || "address not shown", ROW_X + 150, y + 20, "small"));
        const field = rowField(item);
        body.push(text(field, ROW_X + 16, y + 42));
        table.push([rowName, item.address, grid.rowSize === null ? "not shown" : grid.rowSize, item.destroyed ? "row object, destroyed" : `row object: ${field.replace("   ", ", ")}`]);
      }
      if (item.block) {
        body.push(draw(item.block, { x: OWN_X, y: y + 4 }, cy));
        if (grid) {
          body.push(path(item.block.state === "live" ? "pointer" : "pointer dangling", `M${ROW_X + ROW_W - 8},${cy} L${OWN_X - 2},${cy}`));
        }
      }
      if (item.temporary) {
        temporaries.push(item);
      }
      y += LANE;
    }
    const gBottom = y;
    // The temporary lives on the stack, outside the block of rows.
    for (const { row, temporary } of temporaries) {
      y += 14;
      const cy = y + LANE / 2;
      const shared = boxes.get(temporary.name);
      body.push(rect("temporary-object", ROW_X + 8, y + 4, ROW_W - 16, LANE - 8));
      body.push(text(`temporary of row ${row} (on the stack)`, ROW_X + 16, y + 20, "strong"));
      body.push(text(`arr1 \u2192 ${temporary.name}${shared ? ` (row ${row}'s too)` : ""}   len ${temporary.length}`, ROW_X + 16, y + 42));
      const pointer = temporary.state === "live" ? "pointer" : "pointer dangling";
      if (shared) {
        // The block is drawn once, in the row's lane; both point to it.
        const x = OWN_X - 24;
        body.push(path(pointer, `M${ROW_X + ROW_W - 8},${cy} L${x},${cy} L${x},${shared.cy + 10} L${OWN_X - 2},${shared.cy + 10}`));
      } else if (temporary.block) {
        body.push(draw(temporary.block, { x: OWN_X, y: y + 4 }, cy));
        body.push(path(pointer, `M${ROW_X + ROW_W - 8},${cy} L${OWN_X - 2},${cy}`));
      }
      y += LANE;
    }
    const head = [];
    let headText;
    if (grid) {
      const rows = grid.rows === null ? "number of rows not shown" : plural(grid.rows, "row", "rows");
      // A grid of no rows has no row 0 for the address to be.
      const at = grid.address === null ? "(row 0's address not shown)" : grid.rows === 0 ? `at ${grid.address}` : `at ${grid.address} (row 0)`;
      const gone = grid.state === "given-back";
      headText = `G: block of rows ${at}, ${rows}` + (gone ? ", given back" : grid.held ? ", still held" : "");
      const items = [rect(gone ? "gone" : "kind-G", ROW_X, top, ROW_W, gBottom - top), rect("block-edge", ROW_X, top, ROW_W, gBottom - top)];
      if (grid.held) {
        items.push(rect("held-edge", ROW_X - 4, top - 4, ROW_W + 8, gBottom - top + 8));
      }
      items.push(text(headText, ROW_X, top - 10, "strong"));
      head.push({ group: { "data-block": "G", "data-state": grid.state }, items });
      const count = grid.count;
      const rowBytes = count.shown ? `${count.bytesRequested - count.bytes} of request ${count.request}'s ${count.bytesRequested}` : "not shown";
      table.unshift(["G", grid.address, rowBytes, gone ? "given back on this line" : grid.held ? "still held at the end" : "live"]);
    } else {
      const words = {
        "nothing-yet": state.lab ? "No block yet: storage becomes a block on the line that uses it." : "Nothing yet.",
        "all-given-back": `No block is held: the block of rows went back on line ${state.empty.line}.`,
        "no-grid": "No block of rows is held.",
      };
      headText = words[state.empty.why];
      head.push(text(headText, ROW_X, top - 10));
    }
    width = Math.max(width, ROW_X + textWidth(headText, 12) + MARGIN);
    // Blocks the drawing does not know where to put still count, and so do
    // the blocks of the rows drawn that no row or temporary points to.
    const others = [];
    for (const block of state.others) {
      const item = draw(block, { x: OWN_X, y: y + 8 }, y + 8 + LANE / 2);
      if (block.row >= 0) {
        others.push(text(`${block.name}: no row or temporary points to it${block.unheld ? " yet" : ""}`, ROW_X + 16, y + 8 + LANE / 2, "small"));
      }
      others.push(item);
      y += LANE;
    }
    const badges = layBadges(state.faults, boxes, y);
    width = Math.max(width, badges.width);
    y = Math.max(y, badges.bottom);
    const height = y + 16;
    const label = `Memory after line ${state.step}: ${plural(table.length, "named place", "named places")}; the address table below lists them`;
    return { width, height, label, items: [...head, ...body, ...others, ...badges.items], table };
  }

  exports.WINDOWS = WINDOWS;
  exports.memory = memory;
  exports.rowField = rowField;
})(
  typeof module === "object" && module.exports ? module.exports : ((globalThis.gridPage = globalThis.gridPage || {}).layout = {}),
  typeof module === "object" && module.exports ? require("./format.js") : globalThis.gridPage.format
);
