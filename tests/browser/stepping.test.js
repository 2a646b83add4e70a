// SPDX-License-Identifier: MIT
// Stepping through the page of the 4 x 2 run: every line against the model,
// the buttons, keys, slider, deep link, hash and a click on the transcript.
"use strict";

const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const path = require("node:path");
const h = require("./lib/harness");
const model = require(path.join(__dirname, "../../src/explain/page/model.js"));

const tools = h.programs();
let browser;
let file;
let jsonl;

before(async () => {
  const text = h.transcript(tools, 4, 2).stdout;
  const page = h.pageOf(tools, text);
  assert.equal(page.status, 0, page.stderr);
  file = h.writePage(page.html);
  jsonl = h.modelOf(tools, text).jsonl;
  browser = await h.launch();
});
after(() => browser && browser.close());

test("the model is embedded once, each line's record in the page's form of what grid_explain --json writes", async () => {
  const { page, context } = await h.open(browser, file);
  const embedded = await page.$$eval("#grid-model", (nodes) => nodes.map((n) => n.textContent));
  assert.equal(embedded.length, 1);
  const lines = embedded[0].split("\n").filter((l) => l !== "");
  assert.equal(lines.length, jsonl.split("\n").filter((l) => l !== "").length);
  assert.ok(lines.slice(0, -1).every((l) => Array.isArray(JSON.parse(l))), "every line's record is an array");
  assert.ok(embedded[0].length < jsonl.length, "the page's form is the smaller");
  // Read back, they are the records --json writes. The addresses differ
  // between the two runs; the records' shape does not.
  assert.deepEqual(strip(embedded[0]), strip(jsonl));
  await context.close();
});

// The records of a model read back, their addresses masked, without what the
// page keeps apart: each fault's words (text) and the explanation without
// them (said).
function strip(text) {
  const read = model.readModel(text);
  for (const record of read.records) {
    delete record.said;
    for (const fault of [...(record.faults || []), ...(record.possible_faults || [])]) {
      delete fault.text;
    }
  }
  return JSON.parse(JSON.stringify([read.records, read.summary, read.problem]).replace(/[0-9a-f]{6,}/g, "@"));
}

test("a mistaken run's records read back as --json writes them, each fault's words apart, the model's own", () => {
  // With the lab's lines the faults are proven; without them, a shallow
  // copy's consequences are only possible.
  const runs = [h.labStream(tools, 2, 2, undefined, ["shallow-copy", "scalar-delete"]), h.run(tools.lab, ["2", "2", "--mistake", "shallow-copy"]).stdout];
  const seen = { faults: 0, possible_faults: 0 };
  for (const text of runs) {
    const built = h.pageOf(tools, text);
    const open = built.html.indexOf('<script type="application/json" id="grid-model">');
    const start = built.html.indexOf("\n", open) + 1;
    const embedded = built.html.slice(start, built.html.indexOf("</script>", start));
    const json = h.modelOf(tools, text).jsonl;
    assert.deepEqual(strip(embedded), strip(json));
    const records = model.readModel(embedded).records;
    for (const record of records) {
      const faults = [...(record.faults || []), ...(record.possible_faults || [])];
      seen.faults += (record.faults || []).length;
      seen.possible_faults += (record.possible_faults || []).length;
      assert.equal(record.said === undefined, faults.length === 0, `line ${record.line}`);
      if (faults.length) {
        assert.ok(faults.every((fault) => typeof fault.text === "string" && record.explanation.includes(`fault: ${fault.text}`)), `line ${record.line}`);
        assert.ok(record.explanation.startsWith(record.said + "; "), `line ${record.line}`);
      }
    }
  }
  assert.ok(seen.faults > 0 && seen.possible_faults > 0, JSON.stringify(seen));
});

test("every line of the run draws the blocks live after it, and the address follows", async () => {
  const { page, context, requests, errors } = await h.open(browser, file);
  assert.equal(await h.statusText(page), "line 1 of 47");
  await h.checkEveryLine(page, jsonl);
  assert.deepEqual(requests, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test("buttons, keys and the slider move to the line they say", async () => {
  const { page, context } = await h.open(browser, file, "#line=10");
  // The transcript draws only the lines in view: scroll as a reader would.
  const scrollToTop = () => page.$eval("#transcript", (list) => list.scrollTo(0, 0));
  const moves = [
    ["ArrowRight", () => page.keyboard.press("ArrowRight"), 11],
    ["ArrowLeft", () => page.keyboard.press("ArrowLeft"), 10],
    ["End", () => page.keyboard.press("End"), 47],
    ["ArrowRight at the end", () => page.keyboard.press("ArrowRight"), 47],
    ["Home", () => page.keyboard.press("Home"), 1],
    ["ArrowLeft at the start", () => page.keyboard.press("ArrowLeft"), 1],
    ["Last", () => page.click("#last"), 47],
    ["Back", () => page.click("#back"), 46],
    ["First", () => page.click("#first"), 1],
    ["Forward", () => page.click("#forward"), 2],
    ["the slider", () => page.fill("#slider", "30"), 30],
    ["ArrowRight on the slider", () => page.focus("#slider").then(() => page.keyboard.press("ArrowRight")), 31],
    ["a transcript line", () => scrollToTop().then(() => page.click('.tline[data-step="9"]')), 9],
    ["ArrowRight from that line", () => page.keyboard.press("ArrowRight"), 10],
  ];
  const live = h.liveSets(jsonl);
  for (const [what, move, line] of moves) {
    await move();
    assert.equal(await h.statusText(page), `line ${line} of 47`, what);
    assert.equal(await page.inputValue("#slider"), String(line), what);
    assert.ok(page.url().endsWith(`#line=${line}`), what);
    assert.deepEqual(await h.liveOnPage(page), live[line - 1], what);
  }
  await context.close();
});

test("a link #line=K opens at line K; a changed hash moves the page", async () => {
  const cases = [
    ["#line=33", 33],
    ["#line=1", 1],
    ["#line=47", 47],
    ["#line=999", 47], // past the end: the last line
    ["#line=0", 1],
    ["#nothing", 1],
  ];
  const live = h.liveSets(jsonl);
  for (const [hash, line] of cases) {
    const { page, context } = await h.open(browser, file, hash);
    assert.equal(await h.statusText(page), `line ${line} of 47`, hash);
    assert.deepEqual(await h.liveOnPage(page), live[line - 1], hash);
    assert.ok(page.url().endsWith(`#line=${line}`), `${hash}: ${page.url()}`);
    await context.close();
  }
  const { page, context } = await h.open(browser, file, "#line=5");
  await page.evaluate(() => {
    location.hash = "#line=21";
  });
  await page.waitForFunction(() => document.querySelector("[role=status]").textContent === "line 21 of 47");
  assert.deepEqual(await h.liveOnPage(page), live[20]);
  await context.close();
});

// The 2 x 2 run with the allocator's lines, as `grid_lab 2 2 --requests 2>&1`
// writes it.
async function openLab() {
  const text = h.labStream(tools, 2, 2);
  const built = h.pageOf(tools, text);
  assert.equal(built.status, 0, built.stderr);
  const model = h.modelOf(tools, text).jsonl;
  return { model, ...(await h.open(browser, h.writePage(built.html, "lab-2x2.html"))) };
}

test("with the allocator's lines: every line against the model, request lines taking nothing", async () => {
  const { model, page, context, requests, errors } = await openLab();
  const records = h.parseModel(model).records;
  assert.ok(records.some((r) => /^grid_lab: request \d+: /.test(r.text)), "the stream has the allocator's lines");
  await h.checkEveryLine(page, model);
  // The chart: each bar from the line that takes the block to the one that
  // gives it back, and behind it the storage from its request line to the
  // line that gives that storage back.
  const bars = await page.$$eval("[data-bar]", (nodes) => nodes.map((n) => ({ name: n.dataset.bar, ...n.dataset })));
  const expected = [];
  for (const [name, span] of h.spansOf(model)) {
    const request = records.find((r) => r.text.startsWith(`grid_lab: request ${span.request}: `));
    const back = records.find((r) => r.line >= span.given && r.text === `grid_lab: give back ${span.starts}`);
    expected.push({ name, taken: String(span.taken), given: String(span.given), requested: String(request.line), returned: String(back.line) });
  }
  const byName = (a, b) => a.name.localeCompare(b.name);
  assert.deepEqual(bars.map(({ name, taken, given, requested, returned }) => ({ name, taken, given, requested, returned })).sort(byName), expected.sort(byName));
  assert.deepEqual(requests, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test("with the allocator's lines the count in front of row 0 is drawn at its address, as the allocator showed it", async () => {
  const { model, page, context } = await openLab();
  const g = h.parseModel(model).records.flatMap((r) => r.taken).find((e) => e.block === "G");
  const gap = Number(BigInt("0x" + g.address) - BigInt("0x" + g.starts));
  assert.equal(gap, 8);
  await page.evaluate(() => {
    location.hash = "#line=4";
  });
  await page.waitForFunction(() => document.querySelector("[role=status]").textContent.startsWith("line 4 "));
  assert.equal(await page.textContent("[data-count=shown]"), `count 2: ${gap} bytes at ${g.starts}the start of request ${g.request}'s ${g.bytes_requested} bytes`);
  const note = await page.textContent("#count-note");
  assert.ok(note.includes(`request ${g.request}: ${g.bytes_requested} bytes at ${g.starts}`) && !note.includes("ABI"), note);
  const rows = await page.$$eval("#addresses tbody tr", (trs) => trs.map((tr) => Array.from(tr.cells, (c) => c.textContent)));
  assert.deepEqual(rows.find((r) => r[0] === "G\u22128").slice(0, 3), ["G\u22128", g.starts, String(gap)]);
  // The empty row blocks have their addresses now.
  for (const name of ["Z0", "Z1"]) {
    const z = h.parseModel(model).records[3].taken.find((e) => e.block === name);
    assert.ok((await page.textContent(`[data-block=${name}]`)).includes(z.address), name);
  }
  await context.close();
  // Without them, the count stays the ABI's rule.
  const plain = await h.open(browser, file, "#line=4");
  assert.equal(await plain.page.$$eval("[data-count=shown]", (n) => n.length), 0);
  assert.match(await plain.page.textContent("[data-count=abi]"), /^count 4 \(8 bytes at G\u22128, by the ABI\)$/);
  assert.match(await plain.page.textContent("#count-note"), /the C\+\+ ABIs' rule, not something the transcript shows/);
  await plain.context.close();
});
