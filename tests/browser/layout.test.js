// SPDX-License-Identifier: MIT
// The layout of the memory without a browser: states written by hand as the
// model gives them at a line (model.at), laid out into plain values, checked
// for what is drawn where and what the address table lists.
"use strict";

const assert = require("node:assert/strict");
const { test } = require("node:test");
const path = require("node:path");
const layout = require(path.join(__dirname, "../../src/explain/page/layout.js"));
const { textWidth } = require(path.join(__dirname, "../../src/explain/page/format.js"));

// A block as the state draws it, its Elements all drawn and none shown.
function block(name, state, more = {}) {
  const bytes = more.bytes === undefined ? 8 : more.bytes;
  const count = name.startsWith("Z") || !bytes ? 0 : bytes / 4;
  const elements = Array.from({ length: count }, (_, index) => ({ index, address: null, value: null, written: false }));
  return { name, kind: name[0], row: name === "G" ? -1 : Number(name.slice(1)), state, address: "3000", bytes, request: null, held: false, given: null, unheld: false, elements, ...more };
}

function row(number, more = {}) {
  return { row: number, address: (0x1000 + 16 * number).toString(16), destroyed: false, arr1: null, len: 0, own: null, temporary: null, dangling: false, shared: false, neverDestroyed: false, block: null, ...more };
}

const abiCount = { bytes: 8, choices: null, shown: false, address: "ff8", starts: null, request: null, bytesRequested: null };

function state(more = {}) {
  return {
    step: 5,
    lab: false,
    elementSize: 4,
    grid: { state: "live", address: "1000", rows: 2, held: false, rowSize: 16, count: abiCount },
    empty: null,
    rows: [],
    others: [],
    faults: [],
    ...more,
  };
}

// Every item, each with the groups it stands in.
function flatten(items, groups = []) {
  return items.flatMap((item) => (item.group ? flatten(item.items, [...groups, item.group]) : [{ ...item, groups }]));
}

function groupsOf(laid, attribute) {
  const found = [];
  const walk = (items) => {
    for (const item of items) {
      if (item.group) {
        if (item.group[attribute] !== undefined) {
          found.push(item);
        }
        walk(item.items);
      }
    }
  };
  walk(laid.items);
  return found;
}

const texts = (laid) => flatten(laid.items).filter((item) => item.text !== undefined);

// The font size each class of text is drawn at (page.css).
function fontSize(item) {
  const classes = (item.class || "").split(" ");
  return classes.includes("big") ? 15 : classes.includes("small") ? 10.5 : 12;
}

// Every rect, path and text lies inside the picture, and every text of a
// block or the count inside its first rect (but G's header, which stands
// above it).
function outside(laid) {
  const out = [];
  const inside = (x0, y0, x1, y1, frame) => x0 >= frame.x0 - 4 && y0 >= frame.y0 - 4 && x1 <= frame.x1 + 4 && y1 <= frame.y1 + 4;
  const picture = { x0: 0, y0: 0, x1: laid.width, y1: laid.height };
  const textBox = (item) => [item.x, item.y - fontSize(item), item.x + textWidth(item.text, fontSize(item)), item.y + 3];
  for (const item of flatten(laid.items)) {
    if (item.rect !== undefined && !inside(item.x, item.y, item.x + item.width, item.y + item.height, picture)) {
      out.push(`rect ${item.rect} out of the picture`);
    }
    if (item.text !== undefined && !inside(...textBox(item), picture)) {
      out.push(`"${item.text}" out of the picture`);
    }
    if (item.path !== undefined) {
      for (const [, x, y] of item.d.matchAll(/[ML](-?[\d.]+),(-?[\d.]+)/g)) {
        if (!inside(Number(x), Number(y), Number(x), Number(y), picture)) {
          out.push(`path ${item.d} out of the picture`);
        }
      }
    }
  }
  for (const group of [...groupsOf(laid, "data-block"), ...groupsOf(laid, "data-count")]) {
    const edge = group.items.find((item) => item.rect !== undefined);
    const frame = { x0: edge.x, y0: edge.y, x1: edge.x + edge.width, y1: edge.y + edge.height };
    for (const item of group.items.filter((i) => i.text !== undefined)) {
      const [x0, y0, x1, y1] = textBox(item);
      if (group.group["data-block"] === "G" && y1 <= frame.y0) {
        continue;
      }
      if (!inside(x0, y0, x1, y1, frame)) {
        out.push(`"${item.text}" out of ${group.group["data-block"] || "the count"}`);
      }
    }
  }
  return out;
}

test("a grid of two rows: the count, a lane for each row with its block and the arrow to it, and the table in drawing order", () => {
  const laid = layout.memory(
    state({
      rows: [row(0, { arr1: "E0", len: 2, own: "E0", block: block("E0", "live") }), row(1, { arr1: null })],
    })
  );
  const g = groupsOf(laid, "data-block").find((item) => item.group["data-block"] === "G");
  assert.deepEqual(g.group, { "data-block": "G", "data-state": "live" });
  // The count (30 high, by the ABI) from y = 40, then a lane of 62 for each row.
  const [count] = groupsOf(laid, "data-count");
  assert.deepEqual([count.group, count.items[0]], [{ "data-count": "abi" }, { rect: "count-cell", x: 14, y: 40, width: 360, height: 30 }]);
  assert.deepEqual(g.items[0], { rect: "kind-G", x: 14, y: 40, width: 360, height: 30 + 2 * 62 });
  assert.equal(g.items.find((i) => i.text !== undefined).text, "G: block of rows at 1000 (row 0), 2 rows");
  const rows = flatten(laid.items).filter((item) => item.rect && item.rect.startsWith("row-object"));
  assert.deepEqual(rows.map((r) => r.y), [74, 136]);
  const e0 = groupsOf(laid, "data-block").find((item) => item.group["data-block"] === "E0");
  assert.deepEqual(e0.items[0], { rect: "kind-E", x: 444, y: 74, width: 150 + 2 * 62, height: 54 });
  assert.deepEqual(flatten(laid.items).filter((item) => item.path), [{ path: "pointer", d: "M366,101 L442,101", groups: [] }]);
  assert.deepEqual(texts(laid).map((t) => t.text).filter((t) => t.startsWith("G1") || t.startsWith("arr1")), ["arr1 \u2192 E0   len 2", "G1 = G+16", "arr1 \u2192 nothing yet   len 0"]);
  assert.deepEqual(laid.table, [
    ["G", "1000", "not shown", "live"],
    ["G\u22128", "ff8", 8, "the number of rows new[] keeps (by the C++ ABI; not in the transcript)"],
    ["G0", "1000", 16, "row object: arr1 \u2192 E0, len 2"],
    ["E0", "3000", 8, "live"],
    ["E0", null, 4, "Element 0, value not shown"],
    ["E0+4", null, 4, "Element 1, value not shown"],
    ["G1", "1010", 16, "row object: arr1 \u2192 nothing yet, len 0"],
  ]);
  assert.equal(laid.label, "Memory after line 5: 7 named places; the address table below lists them");
  assert.deepEqual(outside(laid), []);
});

test("the count where the allocator's line shows it: as a fact once row 0 is shown, else by the ABI's rule", () => {
  const shown = { bytes: 8, choices: null, shown: true, address: "ff8", starts: "ff8", request: 1, bytesRequested: 40 };
  const cases = [
    [shown, "shown", ["count 2: 8 bytes at ff8", "the start of request 1's 40 bytes"], ["G\u22128", "ff8", 8]],
    [{ ...shown, bytes: null, choices: [4, 8], shown: false, address: null }, "abi", ["count 2: 4 or 8 bytes at ff8 (ABI)", "the start of request 1's 40 bytes"], ["start of G", "ff8", "not shown"]],
  ];
  for (const [count, how, words, entry] of cases) {
    const laid = layout.memory(state({ grid: { state: "live", address: "1000", rows: 2, held: false, rowSize: 16, count } }));
    const [cell] = groupsOf(laid, "data-count");
    assert.equal(cell.group["data-count"], how);
    assert.equal(cell.items[0].height, 40);
    assert.deepEqual(cell.items.filter((i) => i.text !== undefined).map((i) => i.text), words);
    assert.deepEqual(laid.table[1].slice(0, 3), entry);
    assert.deepEqual(laid.table[0][2], count.shown ? "32 of request 1's 40" : "not shown");
    assert.deepEqual(outside(laid), []);
  }
  // Without the rows, no count is said.
  const open = layout.memory(state({ grid: { state: "live", address: null, rows: null, held: false, rowSize: null, count: { ...abiCount, bytes: null, choices: [4, 8], address: null } } }));
  assert.ok(texts(open).some((t) => t.text === "count not shown (4 or 8 bytes before G, by the ABI)"));
  assert.ok(texts(open).some((t) => t.text === "G: block of rows (row 0's address not shown), number of rows not shown"));
});

test("a temporary: on the stack under the rows, its block beside it, or the row's own lane's where a shallow copy shares it", () => {
  const t0 = block("T0", "live");
  const apart = layout.memory(state({ rows: [row(0, { arr1: null, temporary: { name: "T0", length: 2, state: "live", block: t0 } })] }));
  const object = flatten(apart.items).find((item) => item.rect === "temporary-object");
  // Below the block of rows (40 + 30 + 62), 14 apart.
  assert.equal(object.y, 40 + 30 + 62 + 14 + 4);
  assert.ok(texts(apart).some((t) => t.text === "arr1 \u2192 T0   len 2"));
  assert.equal(groupsOf(apart, "data-block").find((g) => g.group["data-block"] === "T0").items[0].y, object.y);
  assert.deepEqual(outside(apart), []);
  // Shared: the block is drawn once, in the row's lane; the temporary's
  // arrow bends into it, dashed once the block is given back.
  const shared = layout.memory(
    state({
      rows: [row(0, { arr1: "T0", len: 2, own: "T0", shared: true, block: t0, temporary: { name: "T0", length: 2, state: "given-back", block: block("T0", "given-back") } })],
    })
  );
  assert.equal(groupsOf(shared, "data-block").filter((g) => g.group["data-block"] === "T0").length, 1);
  assert.ok(texts(shared).some((t) => t.text === "arr1 \u2192 T0 (row 0's too)   len 2"));
  assert.ok(texts(shared).some((t) => t.text === "arr1 \u2192 T0 (shared)   len 2"));
  const paths = flatten(shared.items).filter((item) => item.path);
  assert.deepEqual(paths.map((p) => p.path), ["pointer", "pointer dangling"]);
  assert.match(paths[1].d, /^M366,\d+ L420,\d+ L420,111 L442,111$/);
  assert.deepEqual(outside(shared), []);
});

test("a block given back and still pointed to dangles: hatched, its arrow dashed, and the table says since when", () => {
  const t0 = block("T0", "dangling", { given: 5 });
  t0.elements[0] = { ...t0.elements[0], value: 3, written: true };
  const laid = layout.memory(state({ step: 7, rows: [row(0, { arr1: "T0", len: 2, own: "T0", dangling: true, shared: true, block: t0 })], faults: [{ kind: "use_after_give_back", block: "T0" }] }));
  const group = groupsOf(laid, "data-block").find((g) => g.group["data-block"] === "T0");
  assert.deepEqual([group.group["data-state"], group.items[0].rect], ["dangling", "gone"]);
  assert.equal(group.items.find((i) => i.text !== undefined).text, "T0 given back");
  assert.deepEqual(flatten(laid.items).filter((item) => item.path).map((p) => p.path), ["pointer dangling"]);
  assert.ok(texts(laid).some((t) => t.text === "arr1 \u2192 T0 (given back)   len 2"));
  // The cell the line writes into it is marked, its value drawn after the mark.
  const cells = group.items.filter((i) => i.rect && i.rect.startsWith("cell"));
  assert.deepEqual(cells.map((c) => c.rect), ["cell fault-cell", "cell"]);
  assert.deepEqual(group.items[group.items.indexOf(cells[0]) + 1], { text: "3", x: 444 + 150 + 10, y: 74 + 28, class: "big" });
  assert.ok(laid.table.some((entry) => entry[0] === "T0" && entry[3] === "given back on line 5; still pointed to"));
  assert.ok(laid.table.some((entry) => entry[0] === "T0" && entry[3] === "Element 0 = 3"));
  // The badge stands beside the block, and the picture is wide enough for it.
  const [badge] = groupsOf(laid, "data-fault");
  assert.deepEqual(badge.group, { "data-fault": "use_after_give_back", "data-fault-block": "T0" });
  const [rect, words] = badge.items;
  assert.deepEqual([rect.x, rect.y, words.text], [444 + group.items[0].width + 10, 74 + 4, "fault: a use after give-back"]);
  assert.ok(laid.width >= rect.x + rect.width);
  assert.deepEqual(outside(laid), []);
});

test("the badge of a fault whose block has no lane stands in a strip below the drawing, naming the block", () => {
  const faults = [{ kind: "not_the_start", block: "G" }, { kind: "never_destroyed", block: "E1" }, { kind: "leak", block: "G" }];
  const laid = layout.memory(state({ rows: [row(0, { destroyed: true, len: null }), row(1, { arr1: "E1", len: 1, own: "E1", neverDestroyed: true, block: block("E1", "live", { bytes: 4 }) })], faults }));
  const badges = groupsOf(laid, "data-fault");
  assert.deepEqual(badges.map((b) => b.items[1].text), [
    "fault: storage given back from a place that is not its start (G)",
    "fault: a row never destroyed",
    "fault: a leak (G)",
  ]);
  const [first, second, third] = badges.map((b) => b.items[0]);
  assert.deepEqual([first.x, third.x, third.y - first.y], [14, 14, 28]);
  assert.ok(first.y > 40 + 30 + 2 * 62, "below the block of rows");
  assert.equal(second.x, 444 + 150 + 62 + 10, "beside E1");
  assert.ok(laid.height >= third.y + third.height);
  assert.ok(texts(laid).some((t) => t.text === "arr1 \u2192 E1   len 1   never destroyed"));
  assert.ok(texts(laid).some((t) => t.text === "destroyed"));
  assert.deepEqual(outside(laid), []);
});

test("the blocks no row points to: in lanes of their own, said so, and said not yet where a row holds them later", () => {
  const laid = layout.memory(
    state({
      rows: [row(0, { destroyed: true, len: null })],
      // A block of no row's (a name the page does not know) is drawn too, and said nothing of.
      others: [block("E0", "live"), block("E1", "live", { unheld: true }), block("Q", "live", { row: -1, kind: "?" })],
    })
  );
  const words = texts(laid).map((t) => t.text).filter((t) => t.includes("points to"));
  assert.deepEqual(words, ["E0: no row or temporary points to it", "E1: no row or temporary points to it yet"]);
  const lanes = groupsOf(laid, "data-block").filter((g) => g.group["data-block"] !== "G");
  assert.deepEqual(lanes.map((g) => [g.group["data-block"], g.items[0].x, g.items[0].y]), [
    ["E0", 444, 40 + 30 + 62 + 8],
    ["E1", 444, 40 + 30 + 2 * 62 + 8],
    ["Q", 444, 40 + 30 + 3 * 62 + 8],
  ]);
  assert.deepEqual(outside(laid), []);
});

test("without the block of rows: a lane only for the rows whose block or temporary is drawn, and the words of why", () => {
  const rows = [row(0, { destroyed: true, len: null, arr1: null, block: block("E0", "given-back") }), row(1, { destroyed: true, len: null })];
  const laid = layout.memory(state({ grid: null, empty: { why: "no-grid" }, rows }));
  assert.equal(flatten(laid.items).filter((item) => item.rect && item.rect.startsWith("row-object")).length, 0);
  assert.deepEqual(groupsOf(laid, "data-block").map((g) => [g.group["data-block"], g.items[0].y]), [["E0", 44]]);
  assert.deepEqual(flatten(laid.items).filter((item) => item.path), [], "no row object to point from");
  assert.equal(texts(laid)[0].text, "No block of rows is held.");
  const words = [
    [{ why: "nothing-yet" }, false, "Nothing yet."],
    [{ why: "nothing-yet" }, true, "No block yet: storage becomes a block on the line that uses it."],
    [{ why: "all-given-back", line: 37 }, true, "No block is held: the block of rows went back on line 37."],
  ];
  for (const [empty, lab, said] of words) {
    const none = layout.memory(state({ grid: null, empty, lab, rows: [row(0), row(1)] }));
    assert.deepEqual(texts(none).map((t) => t.text), [said]);
    assert.deepEqual(none.table, []);
    assert.ok(none.height < 80 && none.width >= 14 + textWidth(said, 12));
  }
});

test("a big grid and a long row: the rows and Elements not drawn are counted, each count on paper, the cells as wide as their names", () => {
  const long = block("E0", "live", { bytes: 200000 });
  long.elements = [{ gap: 49990, from: 0, to: 49989 }, ...[49990, 49991, 49992, 49993, 49994, 49995].map((index) => ({ index, address: null, value: index === 49995 ? 1 : null, written: false })), { gap: 2, from: 49996, to: 49997 }];
  const laid = layout.memory(
    state({
      grid: { state: "live", address: "1000", rows: 30, held: false, rowSize: 16, count: abiCount },
      rows: [{ gap: 13, from: 0, to: 12 }, row(13), row(14, { arr1: "E0", len: 49998, own: "E0", block: long }), row(15), { gap: 14, from: 16, to: 29 }],
    })
  );
  const elided = flatten(laid.items).filter((item) => item.class === "small elided");
  assert.deepEqual(elided.map((t) => t.text), ["\u22ee 13 rows not drawn (rows 0\u201312)", "\u202649990", "\u20262", "\u22ee 14 rows not drawn (rows 16\u201329)"]);
  // Each count of Elements stands on its paper, drawn just before it.
  const group = groupsOf(laid, "data-block").find((g) => g.group["data-block"] === "E0");
  for (const count of group.items.filter((i) => i.class === "small elided")) {
    const paper = group.items[group.items.indexOf(count) - 1];
    assert.equal(paper.rect, "label-bg");
    assert.ok(paper.x <= count.x && count.x + textWidth(count.text, 10.5) <= paper.x + paper.width, count.text);
  }
  const cell = group.items.find((i) => i.rect === "cell");
  assert.ok(cell.width >= textWidth("E0+199980", 10.5), `a cell ${cell.width} wide`);
  assert.deepEqual(outside(laid), []);
});

test("what is still held at the end is marked; a grid of no rows has no row 0", () => {
  const laid = layout.memory(
    state({
      grid: { state: "live", address: "1000", rows: 1, held: true, rowSize: null, count: abiCount },
      rows: [row(0, { arr1: "E0", len: 2, own: "E0", block: block("E0", "live", { held: true }) })],
    })
  );
  assert.equal(flatten(laid.items).filter((item) => item.rect === "held-edge").length, 2);
  assert.ok(texts(laid).some((t) => t.text === "G: block of rows at 1000 (row 0), 1 row, still held"));
  assert.ok(texts(laid).some((t) => t.text === "E0 still held"));
  assert.deepEqual(laid.table.filter((entry) => entry[3] === "still held at the end").map((entry) => entry[0]), ["G", "E0"]);
  assert.deepEqual(outside(laid), []);
  const none = layout.memory(state({ grid: { state: "live", address: "1000", rows: 0, held: false, rowSize: null, count: abiCount } }));
  assert.equal(texts(none)[0].text, "G: block of rows at 1000, 0 rows");
});

test("a row's field says its arr1 and len", () => {
  const cases = [
    [{ destroyed: true, len: null }, "destroyed"],
    [{ arr1: "nullptr", len: 2 }, "arr1 = nullptr   len 2"],
    [{ arr1: "nullptr", len: null }, "arr1 = nullptr   len not shown"],
    [{ arr1: null }, "arr1 \u2192 nothing yet   len 0"],
    [{ arr1: "Z0", len: 0 }, "arr1 \u2192 Z0   len 0"],
    [{ arr1: "T0", len: 2, shared: true }, "arr1 \u2192 T0 (shared)   len 2"],
    [{ arr1: "T0", len: 2, shared: true, dangling: true }, "arr1 \u2192 T0 (given back)   len 2"],
    [{ arr1: "E1", len: 2, neverDestroyed: true }, "arr1 \u2192 E1   len 2   never destroyed"],
  ];
  for (const [more, field] of cases) {
    assert.equal(layout.rowField(row(0, more)), field);
  }
});
