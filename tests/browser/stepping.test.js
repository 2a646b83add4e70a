// Stepping through the page of the 4 x 2 run: every line against the model,
// the buttons, keys, slider, deep link, hash and a click on the transcript.
"use strict";

const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const h = require("./lib/harness");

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

test("the model is embedded once, as grid_explain --json writes it", async () => {
  const { page, context } = await h.open(browser, file);
  const embedded = await page.$$eval("#grid-model", (nodes) => nodes.map((n) => n.textContent));
  assert.equal(embedded.length, 1);
  const norm = (text) => text.split("\n").filter((l) => l !== "").map((l) => JSON.parse(l));
  // The addresses differ between the two runs; the records' shape does not.
  const strip = (records) => JSON.stringify(records).replace(/[0-9a-f]{6,}/g, "@");
  assert.equal(strip(norm(embedded[0])), strip(norm(jsonl)));
  await context.close();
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
