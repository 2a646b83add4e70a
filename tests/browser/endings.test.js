// SPDX-License-Identifier: MIT
// How the page shows each ending: an invalid index, a storage failure with
// its undo, and a transcript that is not consistent.
"use strict";

const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const h = require("./lib/harness");

const tools = h.programs();
let browser;

before(async () => {
  assert.ok(tools.lab, "--lab PATH (grid_lab) is needed for the endings");
  browser = await h.launch();
});
after(() => browser && browser.close());

// The page and the model of a transcript, opened at line K.
async function opened(text, hash = "") {
  const built = h.pageOf(tools, text);
  const model = h.modelOf(tools, text);
  const file = h.writePage(built.html, `run-${Math.random().toString(36).slice(2)}.html`);
  return { built, model, ...(await h.open(browser, file, hash)) };
}

// A run's transcript with its error line, as the shell's 2>&1 puts it.
function withErrorLine(run) {
  return run.stdout + run.stderr;
}

// Each shape of storage failure, said as its records give it: nothing
// written; the empty rows (those made so far destroyed, the last first); a
// temporary that failed; a copy that failed. "never" is what the records do
// not say and the banner must not claim.
const endings = [
  {
    what: "an invalid index in a 1-row grid",
    text: () => h.transcript(tools, 1, 2).stdout,
    ending: "invalid_index",
    says: /Invalid index: "Out of index range" ends the run; nothing is destroyed after it and 2 blocks are still held: G, E0/,
  },
  {
    what: "a storage failure before any line (request 1 of a 2 x 2 grid)",
    text: () => withErrorLine(h.transcript(tools, 2, 2, 1)),
    ending: "storage_failure",
    says: /^Storage failure: the grid could not be built; nothing of the grid was written before the failure: no line shows a block taken, so none is given back; the error line is line 1: /,
    never: /destroyed|block of rows/,
  },
  {
    what: "a storage failure on the first empty row, unseen by the transcript (request 2 of a 2 x 2 grid)",
    text: () => withErrorLine(h.transcript(tools, 2, 2, 2)),
    ending: "storage_failure",
    says: /^Storage failure: the grid could not be built; nothing of the grid was written before the failure: /,
    never: /destroyed|block of rows/,
  },
  {
    what: "a storage failure on the copy of row 0 (request 5 of a 2 x 2 grid)",
    text: () => withErrorLine(h.transcript(tools, 2, 2, 5)),
    ending: "storage_failure",
    says: /^Storage failure: the 2 \u00d7 2 grid could not be built: row 0's copy could not be made; then the temporary T0 given back; the rows destroyed, the last first: row 1 \(Z1 given back\), row 0 \(holding no block: its empty one went back before the copy\); the block of rows G given back; all 4 blocks taken given back; the error line is line 8: "grid_demo: the grid could not be built: std::bad_alloc"\.$/,
  },
  {
    what: "a storage failure on the temporary of row 1 (request 7 of a 3 x 2 grid)",
    text: () => withErrorLine(h.transcript(tools, 3, 2, 7)),
    ending: "storage_failure",
    says: /^Storage failure: the 3 \u00d7 2 grid could not be built: row 1's temporary could not be made; then the rows destroyed, the last first: row 2 \(Z2 given back\), row 1 \(Z1 given back\), row 0 \(E0 given back\); the block of rows G given back; all 6 blocks taken given back; /,
    never: /temporary T/,
  },
  {
    what: "a storage failure on the copy of row 0 with the allocator's lines (request 5 of a 2 x 2 grid)",
    text: () => h.labStream(tools, 2, 2, 5),
    ending: "storage_failure",
    says: /^Storage failure: the 2 \u00d7 2 grid could not be built \(request 5, for 8 bytes, failed\): row 0's copy could not be made; then the temporary T0 given back; the rows destroyed, the last first: row 1 \(Z1 given back\), row 0 \(holding no block: [^)]*\); the block of rows G given back; all 4 blocks taken given back; the error line is line 17: /,
    count: [4, "shown", "count 2: "],
  },
  {
    what: "the block of rows given back on the allocator's line, before any line of the transcript (request 2 of a 1 x 2 grid)",
    text: () => h.labStream(tools, 1, 2, 2),
    ending: "storage_failure",
    says: /^Storage failure: the grid could not be built \(request 2, for 0 bytes, failed\): row 0's empty block could not be made; then the block of rows G given back with no row in it; the one block taken given back; /,
    never: /destroyed/,
    count: [3, "abi", "count not shown: "],
  },
  {
    // 56 = 8 + 3 x 16 bytes, but no line shows the row size: the count is
    // not known, and row 0 seen is no count of 1.
    what: "a storage failure on row 1's empty block with the allocator's lines (request 3 of a 3 x 2 grid)",
    text: () => h.labStream(tools, 3, 2, 3),
    ending: "storage_failure",
    says: /^Storage failure: the grid could not be built \(request 3, for 0 bytes, failed\): row 1's empty block could not be made; then row 0 destroyed \(Z0 given back\); the block of rows G given back; all 2 blocks taken given back; /,
    never: /last first/,
    count: [4, "abi", "count not shown: "],
    label: "G: block of rows (row 0's address not shown), number of rows not shown, given back",
  },
  {
    // Row 0 named before its temporary's release, as a grid writes it whose
    // temporary lives to the end of the loop's body.
    what: "a run that departs from the demonstration's order (a 4 x 2 grid, row 0 named before its temporary dies)",
    text: () => {
      const lines = h.transcript(tools, 4, 2).stdout.split("\n");
      [lines[7], lines[8]] = [lines[8], lines[7]];
      return lines.join("\n");
    },
    ending: "normal",
    says: /^Normal teardown of a 4 \u00d7 2 grid: .* It departs from the demonstration at line 8: expected the temporary's release \("Array1"\)\.$/,
  },
  {
    what: "a run that stops in its teardown (a 4 x 2 grid cut after its first row's release)",
    text: () => h.transcript(tools, 4, 2).stdout.split("\n").slice(0, 44).join("\n") + "\n",
    ending: "stopped",
    says: /^The transcript stops at line 44: the run ended before its grid was torn down; 4 blocks were still held there: G, E0, E1, E2\.$/,
  },
];

for (const ending of endings) {
  test(`${ending.what}: every line against the model, and the ending said`, async () => {
    const { built, model, page, context, requests, errors } = await opened(ending.text());
    assert.equal(built.status, 0, built.stderr);
    const closing = h.parseModel(model.jsonl).closing.summary;
    assert.equal(closing.ending, ending.ending);
    await h.checkEveryLine(page, model.jsonl);
    const said = await page.textContent("#ending");
    assert.match(said, ending.says);
    if (ending.never) {
      assert.doesNotMatch(said, ending.never);
    }
    // At the end, what is still held is drawn live and marked as held.
    assert.deepEqual(await h.liveOnPage(page), [...closing.held_at_end].sort());
    const held = await page.$$eval("[data-block][data-state=live]", (nodes) =>
      nodes.filter((n) => n.querySelector(":scope > .held-edge")).map((n) => n.dataset.block)
    );
    assert.deepEqual(held.sort(), ending.ending === "invalid_index" ? [...closing.held_at_end].sort() : []);
    assert.equal(await page.isHidden("#problem"), true);
    if (ending.count) {
      // Where the allocator's line shows G's storage, the count is drawn
      // there: as fact once row 0 is shown too, else by the ABI's rule.
      const [line, how, count] = ending.count;
      const g = h.parseModel(model.jsonl).records.flatMap((r) => r.taken).find((e) => e.block === "G");
      await page.evaluate((k) => {
        location.hash = `#line=${k}`;
      }, line);
      await page.waitForFunction((k) => document.querySelector("[role=status]").textContent.startsWith(`line ${k} `), line);
      const cell = await page.textContent(`[data-count=${how}]`);
      assert.ok(cell.includes(g.starts), ending.what);
      assert.ok(cell.startsWith(count), `${ending.what}: ${cell}`);
      if (ending.label) {
        assert.equal(await page.textContent("[data-block=G] > text"), ending.label);
      }
      assert.equal(await page.$$eval("[data-count]", (nodes) => nodes.length), 1, ending.what);
    }
    assert.deepEqual(requests, []);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("the undo of a storage failure gives the rows back last row first, then the block of rows", async () => {
  const { model, page, context } = await opened(withErrorLine(h.transcript(tools, 3, 2, 7)));
  const records = h.parseModel(model.jsonl).records;
  const undo = records
    .map((r, i) => [i + 1, r])
    .filter(([, r]) => r.text === "Array1" && r.given_back.some((e) => /^[EZG]/.test(e.block)));
  assert.ok(undo.length >= 3, "one Array1 line for each row");
  const order = [];
  for (const [line, record] of undo) {
    await page.evaluate((k) => {
      location.hash = `#line=${k}`;
    }, line);
    await page.waitForFunction((k) => document.querySelector("[role=status]").textContent.startsWith(`line ${k} `), line);
    const gone = await h.givenBackOnPage(page);
    assert.deepEqual(gone, record.given_back.map((e) => e.block).sort());
    order.push(...gone.filter((name) => name !== "G").map((name) => Number(name.slice(1))));
    if (gone.includes("G")) {
      assert.equal(line, undo[undo.length - 1][0], "the block of rows goes last");
    }
  }
  assert.deepEqual(order, [...order].sort((a, b) => b - a), "last row first");
  await context.close();
});

test("an inconsistent transcript: the lines up to the problem, and the problem, with status 1", async () => {
  const lines = h.transcript(tools, 4, 2).stdout.split("\n");
  const lab = h.labStream(tools, 2, 2).split("\n");
  // Row 1 said to be finished one byte off its address.
  const wrong = lines.slice();
  wrong[16] = wrong[16].replace(/[0-9a-f]$/, (d) => (d === "9" ? "8" : "9"));
  const cases = [
    { what: "a wrong address on line 17", text: wrong.join("\n"), line: 17, shown: wrong[16] },
    // A run that returned owes the lab's give-back of its block of rows.
    { what: "the lab's last line cut", text: lab.slice(0, 38).join("\n") + "\n", line: 39, shown: "(end of input)" },
  ];
  for (const c of cases) {
    const { built, model, page, context } = await opened(c.text, "#line=999");
    assert.equal(built.status, 1, c.what);
    const problem = h.parseModel(model.jsonl).closing.problem;
    assert.equal(problem.line, c.line, c.what);
    assert.equal(await h.statusText(page), `line ${c.line - 1} of ${c.line - 1}`, c.what);
    assert.equal(await page.isVisible("#problem[role=alert]"), true, c.what);
    assert.ok((await page.textContent("#problem")).includes(problem.message), c.what);
    const entry = await page.textContent(".tproblem");
    assert.ok(entry.includes(c.shown) && entry.includes(problem.message), `${c.what}: ${entry}`);
    assert.deepEqual(await h.liveOnPage(page), h.liveSets(model.jsonl)[c.line - 2], c.what);
    await context.close();
  }
});

// The row whose copy failed: operator= gave its empty block back and set arr1
// to nullptr, and len took the temporary's length before the request failed;
// it is destroyed on the "Array1" line that gives back no block of a row.
test("the row whose copy failed holds arr1 = nullptr and the temporary's len until its own Array1 line", async () => {
  const cases = [
    {
      what: "row 0 of a 2 x 2 grid (request 5)",
      text: withErrorLine(h.transcript(tools, 2, 2, 5)),
      rows: {
        4: { G0: "row object: arr1 \u2192 Z0, len 0" },
        5: { G0: "row object: arr1 = nullptr, len 2" },
        6: { G0: "row object: arr1 = nullptr, len 2", G1: "row object, destroyed" },
        7: { G0: "row object, destroyed" },
      },
    },
    {
      // Row 1 goes first, while row 0 and the block of rows live on.
      what: "row 1 of a 2 x 2 grid (request 7)",
      text: withErrorLine(h.transcript(tools, 2, 2, 7)),
      rows: {
        13: { G0: "row object: arr1 \u2192 E0, len 2", G1: "row object: arr1 = nullptr, len 2" },
        14: { G0: "row object: arr1 \u2192 E0, len 2", G1: "row object, destroyed" },
      },
    },
    {
      // With the allocator's lines, len is the temporary's from the refused
      // request on, not yet while Z0's storage goes back.
      what: "row 0 of a 2 x 2 grid with the allocator's lines (request 5)",
      text: h.labStream(tools, 2, 2, 5),
      rows: {
        10: { G0: "row object: arr1 = nullptr, len 2" },
        13: { G0: "row object: arr1 = nullptr, len 2", G1: "row object, destroyed" },
        15: { G0: "row object, destroyed" },
      },
    },
  ];
  for (const c of cases) {
    const { page, context } = await opened(c.text);
    for (const [line, rows] of Object.entries(c.rows)) {
      await page.evaluate((k) => {
        location.hash = `#line=${k}`;
      }, line);
      await page.waitForFunction((k) => document.querySelector("[role=status]").textContent.startsWith(`line ${k} `), line);
      const table = await page.$$eval("#addresses tbody tr", (trs) => trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)));
      for (const [name, what] of Object.entries(rows)) {
        const entry = table.find((cells) => cells[0] === name);
        assert.equal(entry && entry[3], what, `${c.what}: ${name} after line ${line}`);
      }
    }
    await context.close();
  }
});
