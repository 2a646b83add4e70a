// SPDX-License-Identifier: MIT
// The page of each mistaken run: every fault shown at the line that proves
// it, against grid_explain's own model, nothing drawn out of its frame, and
// the banner telling a run with faults as such.
"use strict";

const assert = require("node:assert/strict");
const path = require("node:path");
const { test, before, after } = require("node:test");
const h = require("./lib/harness");
const hand = require("./lib/records");

const tools = h.programs();
assert.ok(tools.lab, "--lab PATH (grid_lab) is needed for the mistaken runs");

// Each mistake of a 2 x 2 run with the allocator's lines, and the kinds of
// fault its page must show at least.
const runs = [
  [["shallow-copy"], ["shallow_copy", "use_after_give_back", "double_give_back"]],
  [["leak"], ["leak"]],
  [["keep-old-block"], ["leak"]],
  [["scalar-delete"], ["not_the_start", "never_destroyed"]],
  [["shallow-copy", "scalar-delete"], ["shallow_copy", "use_after_give_back", "double_give_back", "not_the_start", "never_destroyed"]],
];

// A grid_explain that rejects a mistaken run (status 1) fails here, with its
// reason, rather than leaving the cases below to pass unrun.
test("grid_explain reads a mistaken run as consistent, with faults", () => {
  const probe = h.modelOf(tools, h.labStream(tools, 2, 2, undefined, ["shallow-copy"]));
  assert.equal(probe.status, 3, `grid_explain ends a shallow-copy run with status ${probe.status}: ${probe.stderr.trim()}`);
});

let browser;
before(async () => {
  browser = await h.launch();
});
after(() => browser && browser.close());

async function goTo(page, step) {
  await page.evaluate((k) => {
    location.hash = `#line=${k}`;
  }, step);
  await page.waitForFunction((k) => document.querySelector("[role=status]").textContent.startsWith(`line ${k} `), step);
}

for (const [mistakes, kinds] of runs) {
  const what = `grid_lab 2 2 ${mistakes.map((m) => `--mistake ${m}`).join(" ")} --requests`;
  test(`${what}: every line's faults against the model, nothing out of its frame, and the ending`, async () => {
    const text = h.labStream(tools, 2, 2, undefined, mistakes);
    const built = h.pageOf(tools, text);
    const model = h.modelOf(tools, text);
    assert.equal(built.status, 3, built.stderr);
    assert.equal(model.status, 3, model.stderr);
    const { records, closing } = h.parseModel(model.jsonl);
    const faults = closing.summary.faults;
    const seen = new Set(records.flatMap((r) => (r.faults || []).map((f) => f.kind)));
    for (const kind of kinds) {
      assert.ok(seen.has(kind), `${what}: the model names a ${kind}`);
    }
    const { page, context, requests, errors } = await h.open(browser, h.writePage(built.html, `fault-${mistakes.join("+")}.html`));
    await h.checkEveryLine(page, model.jsonl);
    if (mistakes.includes("shallow-copy")) {
      assert.ok(h.danglingSets(model.jsonl).some((set) => set.length > 0), "a row's arr1 dangles on some line");
    }
    // The banner: consistent, with the faults listed in the summary's order.
    assert.match(await page.textContent("#ending"), new RegExp(`^Consistent, with ${faults.length} ownership faults?, each on the line that proves it:`));
    const listed = await page.$$eval("#faults li", (items) => items.map((li) => `${li.dataset.fault} ${li.dataset.faultBlock} ${li.textContent}`));
    assert.deepEqual(
      listed.map((item) => item.split(":")[0]),
      faults.map((f) => `${f.kind} ${f.block} line ${f.line}`)
    );
    // Each told once, in the model's words: those its line's explanation gives.
    listed.forEach((item, i) => {
      const words = item.slice(item.indexOf(": ") + 2);
      const record = records.find((r) => r.line === faults[i].line);
      assert.ok(h.toldByModel(record, faults[i], words), `the banner's words for line ${faults[i].line}: ${words}`);
    });
    // Nothing spills at the start, the middle, the end and each fault's line.
    const steps = [1, Math.ceil(records.length / 2), records.length, ...records.flatMap((r, i) => ((r.faults || []).length ? [i + 1] : []))];
    for (const step of steps) {
      await goTo(page, step);
      assert.deepEqual(await h.spills(page), [], `${what} at line ${step}`);
    }
    assert.deepEqual(requests, []);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// The page of a model written by hand: a correct run's page with its
// records replaced.
function pageWith(jsonl) {
  const html = h.pageOf(tools, h.transcript(tools, 1, 2).stdout).html;
  const open = html.indexOf('<script type="application/json" id="grid-model">');
  const start = html.indexOf("\n", open) + 1;
  const end = html.indexOf("</script>", start);
  return html.slice(0, start) + jsonl + html.slice(end);
}

// The JSON Lines of a mistake's records written by hand, with the summary
// listing their faults.
function handJsonl(name) {
  const records = hand.mistakes[name];
  const faults = records.flatMap((r) => (r.faults || []).map((f) => ({ ...f, line: r.line })));
  const rows = name === "scalar-delete" ? 2 : 1;
  return hand.jsonlOf(records, { ...hand.mistakeSummary, rows, lines: records.length, faults });
}

test("records written by hand for each mistake: every line's faults shown, dangling rows drawn, nothing out of its frame", async () => {
  for (const [name, records] of Object.entries(hand.mistakes)) {
    const jsonl = handJsonl(name);
    const faults = h.parseModel(jsonl).closing.summary.faults;
    const { page, context, errors } = await h.open(browser, h.writePage(pageWith(jsonl), `hand-${name}.html`));
    await h.checkEveryLine(page, jsonl);
    assert.match(await page.textContent("#ending"), new RegExp(`^Consistent, with ${faults.length} ownership faults?, each on the line that proves it:`), name);
    assert.equal(await page.$$eval("#faults li[data-fault]", (items) => items.length), faults.length, name);
    for (let step = 1; step <= records.length; ++step) {
      await goTo(page, step);
      assert.deepEqual(await h.spills(page), [], `${name} at line ${step}`);
    }
    assert.deepEqual(errors, [], name);
    await context.close();
  }
  // The shallow copy: after the temporary gives T0 back, row 0 still points
  // to it, and the cell written into it is marked.
  const { page, context } = await h.open(browser, h.writePage(pageWith(handJsonl("shallow-copy")), "hand-shallow.html"), "#line=7");
  assert.match(await page.textContent("#memory"), /arr1 \u2192 T0 \(given back\)\s+len 2/);
  assert.deepEqual(await page.$$eval("[data-block=T0][data-state=dangling] .fault-cell", (cells) => cells.length), 1);
  assert.equal(await page.textContent("[data-block=T0] .fault-cell + text"), "3");
  // The marks keep to what every page keeps to: axe-core finds nothing serious.
  await page.addScriptTag({ path: path.join(__dirname, "node_modules/axe-core/axe.min.js") });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  const serious = result.violations.filter((v) => v.impact === "serious" || v.impact === "critical").map((v) => v.id);
  assert.deepEqual(serious, []);
  await context.close();
});

test("a correct run shows no fault: no data-fault on any line, no list under the banner", async () => {
  const text = h.labStream(tools, 2, 2);
  const built = h.pageOf(tools, text);
  assert.equal(built.status, 0, built.stderr);
  const { page, context } = await h.open(browser, h.writePage(built.html, "correct.html"));
  await h.checkEveryLine(page, h.modelOf(tools, text).jsonl);
  assert.equal(await page.isHidden("#faults"), true);
  assert.doesNotMatch(await page.textContent("#ending"), /fault/);
  await context.close();
});
