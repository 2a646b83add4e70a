// SPDX-License-Identifier: MIT
// What every page must keep to: axe-core finds nothing serious, printing
// shows the memory and the chart without the controls, and a big run is
// drawn and listed a window at a time.
"use strict";

const assert = require("node:assert/strict");
const path = require("node:path");
const { test, before, after } = require("node:test");
const h = require("./lib/harness");

const tools = h.programs();
const axePath = path.join(__dirname, "node_modules/axe-core/axe.min.js");
let browser;

before(async () => {
  browser = await h.launch();
});
after(() => browser && browser.close());

function pageFile(text) {
  return h.writePage(h.pageOf(tools, text).html, `run-${Math.random().toString(36).slice(2)}.html`);
}

test("axe-core finds no serious or critical violation", async () => {
  const normal = h.transcript(tools, 4, 2).stdout;
  const pages = [
    ["the 4 x 2 run at a temporary's line", normal, "#line=4"],
    ["the 4 x 2 run at the last line", normal, "#line=47"],
    ["an inconsistent transcript", normal.split("\n").slice(0, 12).join("\n") + "\n", ""],
  ];
  if (tools.lab) {
    pages.push(["an invalid index", h.transcript(tools, 1, 2).stdout, "#line=12"]);
    pages.push(["the allocator's lines, at the count they show", h.labStream(tools, 2, 2), "#line=11"]);
  }
  for (const [what, text, hash] of pages) {
    const { page, context, requests } = await h.open(browser, pageFile(text), hash);
    await page.addScriptTag({ path: axePath });
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
    const serious = result.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
    assert.deepEqual(serious, [], what);
    assert.deepEqual(requests, [], what);
    await context.close();
  }
});

test("every control is a button or an input with a name; the status reads line K of N", async () => {
  const { page, context } = await h.open(browser, pageFile(h.transcript(tools, 4, 2).stdout), "#line=7");
  const controls = await page.$$eval(".controls button, .controls input", (nodes) =>
    nodes.map((n) => ({ tag: n.tagName, name: n.getAttribute("aria-label") || (n.labels && n.labels[0] && n.labels[0].textContent) }))
  );
  assert.equal(controls.length, 5);
  for (const control of controls) {
    assert.ok(control.name && control.name.trim() !== "", JSON.stringify(control));
  }
  assert.equal(await page.textContent("[role=status]"), "line 7 of 47");
  await context.close();
});

test("printing shows the memory and the lifetime chart, not the controls", async () => {
  const { page, context } = await h.open(browser, pageFile(h.transcript(tools, 4, 2).stdout), "#line=13");
  await page.emulateMedia({ media: "print" });
  for (const hidden of [".controls", "#first", "#slider", "#transcript"]) {
    assert.equal(await page.isVisible(hidden), false, `${hidden} is printed`);
  }
  for (const shown of ["#memory svg", "#lifetimes svg", "#current"]) {
    assert.equal(await page.isVisible(shown), true, `${shown} is not printed`);
  }
  assert.equal(await page.textContent("#memory-line"), "13");
  // The memory printed is the current line's: E1 is taken on line 13.
  assert.ok((await h.liveOnPage(page)).includes("E1"));
  await page.emulateMedia({ media: "screen" });
  assert.equal(await page.isVisible(".controls"), true);
  await context.close();
});

test("a big run is drawn around the current line and listed a window at a time", async () => {
  assert.ok(tools.lab, "--lab is needed for a grid of another size");
  const text = h.transcript(tools, 60, 50).stdout;
  const lines = text.split("\n").length - 1;
  const { page, context } = await h.open(browser, pageFile(text), "#line=3000");
  assert.equal(await h.statusText(page), `line 3000 of ${lines}`);
  const counts = await page.evaluate(() => ({
    lines: document.querySelectorAll(".tline").length,
    blocks: document.querySelectorAll("[data-block]").length,
    elided: Array.from(document.querySelectorAll("#memory .elided")).map((n) => n.textContent),
    all: document.getElementsByTagName("*").length,
  }));
  assert.ok(counts.lines > 5 && counts.lines < 100, `transcript lines in the DOM: ${counts.lines}`);
  assert.ok(counts.blocks < 20, `blocks drawn: ${counts.blocks}`);
  assert.ok(counts.elided.some((t) => /rows not drawn/.test(t)), counts.elided.join(" | "));
  assert.ok(counts.all < 3000, `elements in the page: ${counts.all}`);
  // The line is in the transcript's window and is the current one.
  assert.equal(await page.getAttribute('[aria-current="true"]', "data-step"), "3000");
  await page.keyboard.press("End");
  assert.equal(await page.getAttribute('[aria-current="true"]', "data-step"), String(lines));
  await context.close();
});
