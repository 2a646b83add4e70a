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

const endings = [
  {
    what: "an invalid index in a 1-row grid",
    text: () => h.transcript(tools, 1, 2).stdout,
    ending: "invalid_index",
    says: /Invalid index: "Out of index range" ends the run; nothing is destroyed after it and 2 blocks are still held: G, E0/,
  },
  {
    what: "a storage failure on the copy of row 0 (request 5 of a 2 x 2 grid)",
    text: () => withErrorLine(h.transcript(tools, 2, 2, 5)),
    ending: "storage_failure",
    says: /Storage failure: .*destroyed, the last first.*grid_demo: the grid could not be built: std::bad_alloc/,
  },
  {
    what: "a storage failure on the temporary of row 1 (request 7 of a 3 x 2 grid)",
    text: () => withErrorLine(h.transcript(tools, 3, 2, 7)),
    ending: "storage_failure",
    says: /Storage failure: /,
  },
  {
    what: "a storage failure on the copy of row 0 with the allocator's lines (request 5 of a 2 x 2 grid)",
    text: () => h.labStream(tools, 2, 2, 5),
    ending: "storage_failure",
    says: /^Storage failure: the 2 \u00d7 2 grid could not be built \(request 5, for 8 bytes, failed\); the rows were destroyed, the last first, and the block of rows given back; the error line is line 17: /,
    count: [4, "shown"],
  },
  {
    what: "the block of rows given back on the allocator's line, before any line of the transcript (request 2 of a 1 x 2 grid)",
    text: () => h.labStream(tools, 1, 2, 2),
    ending: "storage_failure",
    says: /^Storage failure: the grid could not be built \(request 2, for 0 bytes, failed\); the block of rows was given back with no row in it; /,
    count: [3, "abi"],
  },
];

for (const ending of endings) {
  test(`${ending.what}: every line against the model, and the ending said`, async () => {
    const { built, model, page, context, requests, errors } = await opened(ending.text());
    assert.equal(built.status, 0, built.stderr);
    const closing = h.parseModel(model.jsonl).closing.summary;
    assert.equal(closing.ending, ending.ending);
    await h.checkEveryLine(page, model.jsonl);
    assert.match(await page.textContent("#ending"), ending.says);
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
      const [line, how] = ending.count;
      const g = h.parseModel(model.jsonl).records.flatMap((r) => r.taken).find((e) => e.block === "G");
      await page.evaluate((k) => {
        location.hash = `#line=${k}`;
      }, line);
      await page.waitForFunction((k) => document.querySelector("[role=status]").textContent.startsWith(`line ${k} `), line);
      assert.ok((await page.textContent(`[data-count=${how}]`)).includes(g.starts), ending.what);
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
  // Row 1 said to be finished one byte off its address.
  const wrong = lines.slice();
  wrong[16] = wrong[16].replace(/[0-9a-f]$/, (d) => (d === "9" ? "8" : "9"));
  const cases = [
    { what: "a wrong address on line 17", text: wrong.join("\n"), line: 17, shown: wrong[16] },
    { what: "a transcript cut after line 20", text: lines.slice(0, 20).join("\n") + "\n", line: 21, shown: "(end of input)" },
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
