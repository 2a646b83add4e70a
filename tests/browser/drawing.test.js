// SPDX-License-Identifier: MIT
// What the page draws, checked where it went wrong: the records' text never
// read, nothing drawn out of its frame or its box (on a page at the limit of
// 150,000 lines too), long rows and big grids windowed around the current
// line, and the words the drawing says at the edges of a run (a grid of no
// rows, a row 0 whose address only G's header gives, the end of a run with
// the allocator's lines).
"use strict";

const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const h = require("./lib/harness");

const tools = h.programs();
let browser;

before(async () => {
  assert.ok(tools.lab, "--lab PATH (grid_lab) is needed for the drawing");
  browser = await h.launch();
});
after(() => browser && browser.close());

const withErrorLine = (run) => run.stdout + run.stderr;

async function openText(text, hash = "") {
  const built = h.pageOf(tools, text);
  const file = h.writePage(built.html, `draw-${Math.random().toString(36).slice(2)}.html`);
  return h.open(browser, file, hash);
}

async function goTo(page, line) {
  await page.evaluate((k) => {
    location.hash = `#line=${k}`;
  }, line);
  await page.waitForFunction((k) => document.querySelector("[role=status]").textContent.startsWith(`line ${k} `), line);
}

// What the page draws at every line, stepped with the keys in the page.
function drawnAtEveryLine(page) {
  return page.evaluate(() => {
    const key = (k) => document.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true }));
    const n = Number(document.getElementById("slider").max);
    const seen = [];
    key("Home");
    for (let k = 1; k <= n; ++k) {
      if (k > 1) {
        key("ArrowRight");
      }
      seen.push({
        blocks: Array.from(document.querySelectorAll("[data-block]"), (b) => `${b.dataset.block}:${b.dataset.state}`).join(" "),
        memory: document.getElementById("memory").innerHTML,
        addresses: document.getElementById("addresses").innerHTML,
        chart: document.getElementById("lifetimes").innerHTML,
        count: document.getElementById("count-note").textContent,
      });
    }
    return seen;
  });
}

test("every line's text and explanation replaced by placeholders draws the same memory, rows, count and chart", async () => {
  const runs = [
    ["the 4 x 2 run", h.transcript(tools, 4, 2).stdout],
    ["a run with the allocator's lines", h.labStream(tools, 2, 2)],
    ["a storage failure", withErrorLine(h.transcript(tools, 2, 2, 5))],
    ["a storage failure with the allocator's lines", h.labStream(tools, 2, 2, 5)],
  ];
  // A mistaken run, once grid_explain reads it (faults.test.js says when it does not).
  const mistaken = h.labStream(tools, 2, 2, undefined, ["shallow-copy", "scalar-delete"]);
  if (h.modelOf(tools, mistaken).status !== 1) {
    runs.push(["a shallow copy and a scalar delete", mistaken]);
  }
  for (const [what, text] of runs) {
    const html = h.pageOf(tools, text).html;
    const open = html.indexOf('<script type="application/json" id="grid-model">');
    const start = html.indexOf("\n", open) + 1;
    const end = html.indexOf("</script>", start);
    let n = 0;
    const placeheld = html
      .slice(start, end)
      .split("\n")
      .map((line) => {
        if (line.trim() === "") {
          return line;
        }
        // A line's record in the page's form: [line, text, explanation, ...].
        const record = JSON.parse(line);
        if (!Array.isArray(record)) {
          return line;
        }
        n += 1;
        const [number, , , ...facts] = record;
        return JSON.stringify([number, `placeholder ${n}`, `placeholder ${n}`, ...facts]);
      })
      .join("\n");
    assert.ok(n > 5, `${what}: the records are found`);
    const pages = [html, html.slice(0, start) + placeheld + html.slice(end)];
    const drawn = [];
    for (const [i, variant] of pages.entries()) {
      const { page, context, errors } = await h.open(browser, h.writePage(variant, `placeheld-${i}.html`));
      drawn.push(await drawnAtEveryLine(page));
      assert.deepEqual(errors, [], what);
      await context.close();
    }
    assert.equal(drawn[0].length, n, what);
    drawn[0].forEach((original, k) => assert.deepEqual(drawn[1][k], original, `${what}, line ${k + 1}`));
  }
});

test("no drawn text or shape spills out of its frame, at the start, middle and end of each lesson and of a big run", async () => {
  const runs = [
    ["grid_demo", h.run(tools.demo, []).stdout],
    ["grid_lab 30 30", h.transcript(tools, 30, 30).stdout, [2150]],
    ["grid_lab 1 2", h.transcript(tools, 1, 2).stdout],
    ["grid_lab 1 2 --requests", h.labStream(tools, 1, 2)],
    ["grid_lab 2 2 --fail-request 5", withErrorLine(h.transcript(tools, 2, 2, 5))],
    ["grid_lab 2 2 --fail-request 5 --requests", h.labStream(tools, 2, 2, 5)],
    ["grid_lab 3 -1", withErrorLine(h.transcript(tools, 3, -1))],
    ["grid_lab 3 -1 --requests", h.labStream(tools, 3, -1)],
    ["grid_lab 4 0", h.transcript(tools, 4, 0).stdout],
    ["grid_lab 0 2", h.transcript(tools, 0, 2).stdout],
    ["grid_lab 0 2 --requests", h.labStream(tools, 0, 2)],
  ];
  for (const [what, text, more = []] of runs) {
    const n = text.split("\n").length - 1;
    const { page, context } = await openText(text);
    for (const line of [1, Math.ceil(n / 2), n, ...more]) {
      await goTo(page, line);
      assert.deepEqual(await h.spills(page), [], `${what} at line ${line}`);
      assert.deepEqual(await h.unfitted(page), [], `${what} at line ${line}`);
    }
    await context.close();
  }
});

test("a page at the limit: each line number whole and every label in its box, at the start, line 100,000 and the end", async () => {
  // 1 x 49998 is the longest transcript a page takes, and its one long row
  // has the widest names of Elements and counts of those not drawn.
  const text = h.transcript(tools, 1, 49998).stdout;
  const n = text.split("\n").length - 1;
  assert.equal(n, 150000);
  const { page, context, errors } = await openText(text);
  const steps = [
    [1, () => {}],
    [100000, () => goTo(page, 100000)],
    [n, () => page.keyboard.press("End")],
  ];
  for (const [line, step] of steps) {
    await step();
    assert.equal(await h.statusText(page), `line ${line} of ${n}`);
    assert.equal(await page.textContent('[aria-current="true"] .num'), String(line));
    assert.deepEqual(await h.unfitted(page), [], `line ${line}`);
    assert.deepEqual(await h.spills(page), [], `line ${line}`);
  }
  await goTo(page, 100000);
  const memory = await page.textContent("#memory");
  assert.match(memory, /E0\+\d{6}/, "the widest names are drawn");
  assert.match(memory, /\u2026\d{5}/, "the widest counts are drawn");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a row is drawn around the current Element, both its ends elided and counted, on paper", async () => {
  const { page, context } = await openText(h.transcript(tools, 30, 30).stdout, "#line=2150");
  const cell = await page.textContent("#current");
  assert.match(cell, /cell \(7, 18\)/);
  const e7 = await page.$$eval("[data-block=E7] text", (nodes) => nodes.map((n) => n.textContent));
  assert.deepEqual(e7.filter((t) => t.startsWith("\u2026")), ["\u202615", "\u20269"]);
  assert.ok(e7.includes("E7+72"), e7.join(" | "));
  // Each count stands on its own paper, not on the hatching.
  const backed = await page.$$eval("#memory .elided", (nodes) =>
    nodes
      .filter((n) => n.closest("[data-block]"))
      .map((n) => {
        const bg = n.previousElementSibling;
        const b = n.getBBox();
        const r = bg && bg.classList.contains("label-bg") ? bg.getBBox() : null;
        return r !== null && r.x <= b.x && r.y <= b.y && r.x + r.width >= b.x + b.width && r.y + r.height >= b.y + b.height;
      })
  );
  assert.ok(backed.length >= 10 && backed.every(Boolean), JSON.stringify(backed));
  await context.close();
});

test("small grids and rows are drawn whole, bigger ones around the current row", async () => {
  const rowsDrawn = (page) => page.$$eval("#addresses tbody tr td:first-child", (tds) => tds.map((td) => td.textContent).filter((t) => /^G\d+$/.test(t)));
  const elided = (page) => page.$$eval("#memory .elided", (nodes) => nodes.map((n) => n.textContent));
  // 7 rows of 8 Elements, at row 6's last cell: all drawn.
  const whole = h.transcript(tools, 7, 8).stdout.split("\n");
  const last = whole.findIndex((l, i) => l.startsWith("main") && !whole[i + 1].startsWith("main")) + 1;
  let opened = await openText(whole.join("\n"), `#line=${last}`);
  assert.deepEqual(await rowsDrawn(opened.page), ["G0", "G1", "G2", "G3", "G4", "G5", "G6"]);
  assert.deepEqual(await elided(opened.page), []);
  assert.equal(await opened.page.$$eval("[data-block=E6] .cell", (n) => n.length), 8);
  await opened.context.close();
  // 8 rows of 9 Elements: five rows and six Elements drawn, the rest counted.
  opened = await openText(h.transcript(tools, 8, 9).stdout, "#line=40");
  assert.equal((await rowsDrawn(opened.page)).length, 5);
  assert.ok((await elided(opened.page)).some((t) => /rows not drawn/.test(t)));
  await opened.context.close();
  // A 30 x 30 grid at row 15's cell: rows 13 to 17.
  const lines = h.transcript(tools, 30, 30).stdout.split("\n");
  const model = h.parseModel(h.modelOf(tools, lines.join("\n")).jsonl).records;
  const at = model.find((r) => r.cell && r.cell[0] === 15 && r.cell[1] === 3).line;
  opened = await openText(lines.join("\n"), `#line=${at}`);
  assert.deepEqual(await rowsDrawn(opened.page), ["G13", "G14", "G15", "G16", "G17"]);
  await opened.context.close();
});

test("the words of the drawing: row 0's address, a grid of no rows, a block shown late, the end of a lab run", async () => {
  // Lesson 4: row 0 is where G's address points, though no line names it.
  let opened = await openText(withErrorLine(h.transcript(tools, 3, -1)), "#line=1");
  const g = await opened.page.textContent("[data-block=G] > text");
  const table = await opened.page.$$eval("#addresses tbody tr", (trs) => trs.map((tr) => Array.from(tr.cells, (c) => c.textContent)));
  const gAddress = table.find((r) => r[0] === "G")[1];
  assert.ok(g.includes(gAddress), g);
  assert.equal(table.find((r) => r[0] === "G0")[1], gAddress);
  const memory = await opened.page.textContent("#memory");
  assert.equal(memory.split(gAddress).length - 1, 2, `G's header and row 0 give G's address: ${memory}`);
  await opened.context.close();
  // A grid of no rows has no row 0.
  opened = await openText(h.transcript(tools, 0, 2).stdout, "#line=1");
  const label = await opened.page.textContent("[data-block=G] > text");
  assert.match(label, /, 0 rows$/);
  assert.doesNotMatch(label, /row 0/);
  await opened.context.close();
  // Z0 is taken on line 1 and first shown on operator='s line.
  opened = await openText(h.transcript(tools, 4, 2).stdout, "#line=4");
  const current = await opened.page.textContent("#current");
  assert.match(current, /Shows, first on this line, what an earlier line took: Z0 \(taken on line 1\)/);
  assert.doesNotMatch(current, /Takes: Z0|shown here/);
  await opened.context.close();
  // After the block of rows, the allocator's last lines: said, and no
  // table of nothing.
  const text = h.labStream(tools, 2, 2);
  opened = await openText(text, "#line=999");
  assert.match(await opened.page.textContent("#memory"), /^No block is held: the block of rows went back on line 37\.$/);
  assert.equal(await opened.page.$$eval("#addresses table", (n) => n.length), 0);
  assert.match(await opened.page.textContent("#addresses"), /no place has a name/);
  const height = await opened.page.$eval("#memory svg", (svg) => svg.height.baseVal.value);
  assert.ok(height < 80, `an empty frame ${height} px high`);
  await opened.context.close();
});

test("the current line's marker covers no label or note of the chart", async () => {
  const cases = [
    ["the end of a run with the allocator's lines", h.labStream(tools, 2, 2), "#line=39"],
    ["the middle of the 4 x 2 run", h.transcript(tools, 4, 2).stdout, "#line=24"],
    ["the end of the 4 x 2 run", h.transcript(tools, 4, 2).stdout, "#line=47"],
  ];
  for (const [what, text, hash] of cases) {
    const { page, context } = await openText(text, hash);
    await page.$eval("#lifetimes", (chart) => chart.scrollIntoView());
    const covered = await page.$$eval("#lifetimes text", (nodes) =>
      nodes
        .filter((n) => {
          const box = n.getBoundingClientRect();
          // Under the text, its paper or the picture itself, and nothing else.
          const [top, under] = document.elementsFromPoint(box.x + box.width / 2, box.y + box.height / 2);
          return top !== n || !(under.tagName === "svg" || under.classList.contains("label-bg"));
        })
        .map((n) => n.textContent)
    );
    assert.deepEqual(covered, [], what);
    await context.close();
  }
});

test("an Element's value is drawn only once a cell line shows it, and \"?\" until then", async () => {
  // grid_lab 1 2: the temporary's Elements (lines 2-3), the copy's (5-7),
  // then cell (0, 0) written on line 10 and cell (0, 1) on line 11.
  const { page, context, errors } = await openText(h.transcript(tools, 1, 2).stdout);
  const values = (name) => page.$$eval(`[data-block=${name}] text.big`, (cells) => cells.map((c) => c.textContent).join(" "));
  const cases = [
    // line, the temporary's values, the copy's
    [3, "? ?", ""],
    [7, "? ?", "? ?"],
    [9, "", "? ?"],
    [10, "", "1 ?"],
    [11, "", "1 1"],
  ];
  for (const [line, temporary, copy] of cases) {
    await goTo(page, line);
    assert.deepEqual([await values("T0"), await values("E0")], [temporary, copy], `line ${line}`);
  }
  assert.match(await page.textContent("#addresses"), /Element 0 = 1/);
  assert.deepEqual(errors, []);
  await context.close();
});
