// SPDX-License-Identifier: MIT
// What the browser tests share: the programs, the page of a run, Chromium,
// and the live blocks at each line computed straight from the model.
"use strict";

const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { chromium } = require("playwright-core");

// node TEST.js --demo PATH --explain PATH --lab PATH
function programs(argv = process.argv.slice(2)) {
  const found = {};
  for (let i = 0; i + 1 < argv.length; i += 2) {
    found[argv[i].replace(/^--/, "")] = argv[i + 1];
  }
  for (const needed of ["demo", "explain"]) {
    assert.ok(found[needed], `--${needed} PATH is missing`);
  }
  return found;
}

function run(program, args, input) {
  const result = spawnSync(program, args, { input, maxBuffer: 1 << 30, encoding: "utf8" });
  if (result.error) {
    throw result.error;
  }
  return result;
}

// The transcript of a ROWS x LENGTH run (grid_lab), failing the N-th storage
// request if failRequest is given.
function transcript(tools, rows, length, failRequest) {
  assert.ok(tools.lab, "--lab is needed for a grid of another size or a failing request");
  const args = [String(rows), String(length)];
  if (failRequest !== undefined) {
    args.push("--fail-request", String(failRequest));
  }
  const result = run(tools.lab, args);
  return { stdout: result.stdout, stderr: result.stderr, status: result.status };
}

// The same run with the allocator's lines, as `grid_lab ... --requests 2>&1`
// gives it: both streams into one file, so that the lines keep their order.
// MISTAKES names the containers' mistakes to run with (--mistake NAME each).
function labStream(tools, rows, length, failRequest, mistakes = []) {
  assert.ok(tools.lab, "--lab is needed for the allocator's lines");
  const args = [String(rows), String(length), "--requests"];
  if (failRequest !== undefined) {
    args.push("--fail-request", String(failRequest));
  }
  for (const mistake of mistakes) {
    args.push("--mistake", mistake);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "grid-lab-"));
  const file = path.join(dir, "stream");
  const fd = fs.openSync(file, "w");
  try {
    const result = spawnSync(tools.lab, args, { stdio: ["ignore", fd, fd] });
    if (result.error) {
      throw result.error;
    }
  } finally {
    fs.closeSync(fd);
  }
  const text = fs.readFileSync(file, "utf8");
  fs.rmSync(dir, { recursive: true, force: true });
  return text;
}

// The model of a transcript as JSON Lines (grid_explain --json), and its
// status.
function modelOf(tools, text) {
  const result = run(tools.explain, ["--json"], text);
  return { jsonl: result.stdout, status: result.status, stderr: result.stderr };
}

// The page of a transcript: grid_explain --html.
function pageOf(tools, text) {
  const result = run(tools.explain, ["--html"], text);
  return { html: result.stdout, status: result.status, stderr: result.stderr };
}

function parseModel(jsonl) {
  const all = jsonl.split("\n").filter((l) => l.trim() !== "").map((l) => JSON.parse(l));
  return { records: all.filter((r) => "line" in r), closing: all[all.length - 1] };
}

// For each line K (1..N), the names of the blocks given back on line K.
function givenBackSets(jsonl) {
  return parseModel(jsonl).records.map((r) => r.given_back.map((e) => e.block).sort());
}

// Each block's span, straight from the model: the line that takes it, the
// line that gives it back (Infinity while held), and its storage request.
function spansOf(jsonl) {
  const spans = new Map();
  const spanOf = (entry) => {
    const span = spans.get(entry.block) || { taken: Infinity, given: Infinity };
    if (entry.request !== undefined) {
      span.request = entry.request;
      span.starts = entry.starts;
    }
    spans.set(entry.block, span);
    return span;
  };
  for (const record of parseModel(jsonl).records) {
    for (const entry of record.taken) {
      const span = spanOf(entry);
      span.taken = Math.min(span.taken, entry.line !== undefined ? entry.line : record.line);
    }
    for (const entry of record.given_back) {
      spanOf(entry).given = record.line;
    }
  }
  return spans;
}

// For each line K (1..N), the names of the blocks alive after line K.
function liveSets(jsonl) {
  const records = parseModel(jsonl).records;
  const spans = spansOf(jsonl);
  return records.map((record) =>
    Array.from(spans)
      .filter(([, s]) => s.taken <= record.line && s.given > record.line)
      .map(([name]) => name)
      .sort()
  );
}

// For each line K, the blocks a row still points to after they were given
// back: a shallow copy makes row R hold block B on its line; B given back on
// an earlier line than K dangles while row R lives (no line has destroyed
// it, and G is not given back).
function danglingSets(jsonl) {
  const records = parseModel(jsonl).records;
  const spans = spansOf(jsonl);
  const shared = [];
  const rowGone = new Map();
  for (const record of records) {
    for (const fault of record.faults || []) {
      if (fault.kind === "shallow_copy") {
        shared.push({ row: record.row, block: fault.block, line: record.line });
      }
    }
    if (record.kind === "row_released" && !rowGone.has(record.row)) {
      rowGone.set(record.row, record.line);
    }
  }
  const g = spans.get("G");
  return records.map(({ line }) => {
    const alive = (row) => !(rowGone.get(row) <= line) && !(g && g.given <= line);
    // A row's last shallow copy up to the line is what it holds.
    const held = new Map();
    for (const s of shared) {
      if (s.line <= line) {
        held.set(s.row, s.block);
      }
    }
    return Array.from(held)
      .filter(([row, block]) => alive(row) && spans.has(block) && spans.get(block).given < line)
      .map(([, block]) => block)
      .sort();
  });
}

let scratch = null;
function writePage(html, name = "run.html") {
  if (scratch === null) {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), "grid-page-"));
    process.on("exit", () => fs.rmSync(scratch, { recursive: true, force: true }));
  }
  const file = path.join(scratch, name);
  fs.writeFileSync(file, html);
  return file;
}

function chromiumPath() {
  if (process.env.CHROMIUM_PATH) {
    return process.env.CHROMIUM_PATH;
  }
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) {
        return candidate;
      }
    }
  }
  throw new Error("Chromium not found: install it (tools/install-deps) or set CHROMIUM_PATH");
}

// A fresh profile that makes no connection of its own.
function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
      "--disable-sync",
      "--disable-quic",
      "--disable-default-apps",
      "--disable-extensions",
    ],
  });
}

// Opens FILE (with HASH) in a new context that lets no request but the page
// itself through; requests lists every other one.
async function open(browser, file, hash = "", options = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, ...options });
  const url = "file://" + file;
  const requests = [];
  await context.route("**/*", (route) => {
    const asked = route.request().url();
    if (asked.split("#")[0] === url) {
      return route.continue();
    }
    requests.push(asked);
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(url + hash);
  return { page, context, requests, errors };
}

const LIVE = "[data-block][data-state=live]";
// What the page writes itself, apart from the transcript's own lines: a
// value the model lacks is said to be not shown, never printed as null.
const DRAWN_TEXT = "#memory, #addresses, #lifetimes, #ending, #count-note, #current > p:not(:first-child)";

async function liveOnPage(page) {
  return (await page.$$eval(LIVE, (nodes) => nodes.map((n) => n.dataset.block))).sort();
}

async function danglingOnPage(page) {
  return (await page.$$eval("[data-block][data-state=dangling]", (nodes) => nodes.map((n) => n.dataset.block))).sort();
}

async function givenBackOnPage(page) {
  return (await page.$$eval("[data-block][data-state=given-back]", (nodes) => nodes.map((n) => n.dataset.block))).sort();
}

// How each kind of fault is named: as the model's words of a fault of that
// kind begin.
const FAULT_WORDS = {
  shallow_copy: "a shallow copy",
  use_after_give_back: "a use after give-back",
  double_give_back: "a double give-back",
  leak: "a leak",
  not_the_start: "storage given back from a place that is not its start",
  never_destroyed: "a row never destroyed",
};

// Whether WORDS are a fault's own, as the model tells it: its text where
// the record carries one (records written by hand), else the words after
// "fault: " in the line's explanation.
function toldByModel(record, fault, words) {
  if (typeof fault.text === "string") {
    return words === fault.text;
  }
  const told = record.explanation.split("; fault: ").slice(1);
  return told.map((piece) => piece.split("; possible fault: ")[0]).includes(words);
}

// The faults the page shows at the current line: told in #current, marked
// on the transcript's line and labelled in the drawing, each with its kind
// in data-fault, its block and visible words.
async function faultsOnPage(page) {
  return page.evaluate(() => {
    const shown = (selector) =>
      Array.from(document.querySelectorAll(selector), (n) => ({ kind: n.dataset.fault, block: n.dataset.faultBlock || null, text: n.textContent.trim() }));
    return {
      told: shown("#current [data-fault]"),
      drawn: shown("#memory [data-fault]"),
      marked: shown('[aria-current="true"] [data-fault]'),
      anywhere: document.querySelectorAll("[data-fault]").length,
    };
  });
}

// Steps through every line with the Forward button and checks, at each, the
// status, the address, the highlighted line, the blocks drawn live, given
// back and dangling, and the faults the line proves against the model; a
// model with no fault has no data-fault anywhere on the page.
async function checkEveryLine(page, jsonl) {
  const live = liveSets(jsonl);
  const given = givenBackSets(jsonl);
  const dangling = danglingSets(jsonl);
  const records = parseModel(jsonl).records;
  const anyFault = records.some((r) => (r.faults || []).length > 0);
  const n = live.length;
  await page.keyboard.press("Home");
  for (let k = 1; k <= n; ++k) {
    if (k > 1) {
      await page.click("#forward");
    }
    assert.equal(await statusText(page), `line ${k} of ${n}`);
    assert.ok(page.url().endsWith(`#line=${k}`), `the address follows line ${k}: ${page.url()}`);
    assert.equal(await page.getAttribute('[aria-current="true"]', "data-step"), String(k));
    assert.deepEqual(await liveOnPage(page), live[k - 1], `live blocks after line ${k}`);
    assert.deepEqual(await givenBackOnPage(page), given[k - 1], `blocks given back on line ${k}`);
    const drawn = await page.$$eval(DRAWN_TEXT, (nodes) => nodes.map((n) => n.textContent).join("\n"));
    assert.doesNotMatch(drawn, /\b(null|undefined|NaN)\b/, `what the page writes after line ${k}`);
    assert.deepEqual(await danglingOnPage(page), dangling[k - 1], `blocks dangling after line ${k}`);
    const faults = (records[k - 1].faults || []).map((f) => `${f.kind} ${f.block}`);
    const onPage = await faultsOnPage(page);
    if (!anyFault) {
      assert.equal(onPage.anywhere, 0, `a run with no fault marks none, line ${k}`);
      continue;
    }
    assert.deepEqual(onPage.told.map((f) => `${f.kind} ${f.block}`), faults, `the faults told at line ${k}`);
    assert.deepEqual(onPage.drawn.map((f) => `${f.kind} ${f.block}`), faults, `the faults labelled in the drawing at line ${k}`);
    // Never by colour alone: each mark says its fault in words, and the
    // line's own words, the model's, name the block.
    for (const f of [...onPage.told, ...onPage.drawn]) {
      assert.ok(f.text.startsWith(`fault: ${FAULT_WORDS[f.kind]}`), `words for ${f.kind} at line ${k}: ${f.text}`);
    }
    onPage.told.forEach((f, i) => {
      const words = f.text.slice("fault: ".length);
      assert.ok(toldByModel(records[k - 1], records[k - 1].faults[i], words), `the model's words for ${f.kind} at line ${k}: ${f.text}`);
      assert.match(f.text, new RegExp(`\\b${f.block}\\b`), `the block of ${f.kind} named at line ${k}: ${f.text}`);
    });
    assert.equal(onPage.marked.length, faults.length ? 1 : 0, `the transcript marks line ${k}`);
  }
  assert.ok(await page.isDisabled("#forward"), "no line past the last");
}

// Every text and shape of the memory and the chart lies inside its picture;
// every text of a block inside that block, and the count inside its cell.
async function spills(page) {
  return page.evaluate(() => {
    const out = [];
    const inside = (box, frame, slack) =>
      box.x >= frame.x - slack && box.y >= frame.y - slack && box.x + box.width <= frame.x + frame.width + slack && box.y + box.height <= frame.y + frame.height + slack;
    const name = (node) => `${node.tagName} "${node.textContent}"`;
    for (const svg of document.querySelectorAll("#memory svg, #lifetimes svg")) {
      const frame = { x: 0, y: 0, width: svg.width.baseVal.value, height: svg.height.baseVal.value };
      for (const node of svg.querySelectorAll("text, rect, path, line")) {
        if (!inside(node.getBBox(), frame, 4)) {
          out.push(`${svg.parentNode.id}: ${name(node)} out of the picture`);
        }
      }
      for (const group of svg.querySelectorAll("[data-block], [data-count]")) {
        const edge = group.querySelector("rect").getBBox();
        for (const text of group.querySelectorAll("text")) {
          if (group.dataset.block === "G" && text.getBBox().y + text.getBBox().height <= edge.y) {
            continue; // G's header stands above it
          }
          if (!inside(text.getBBox(), edge, 0)) {
            out.push(`${name(text)} out of ${group.dataset.block || "the count"}`);
          }
        }
      }
    }
    return out;
  });
}

// Every label that does not fit its box: a text of the memory or the chart
// against the smallest cell, paper, row, count or badge it starts in, and
// each line number of the transcript drawn whole in its column.
async function unfitted(page) {
  return page.evaluate(() => {
    const out = [];
    const BOXES = "rect.cell, rect.label-bg, rect.row-object, rect.temporary-object, rect.count-cell, rect.fault-badge";
    for (const svg of document.querySelectorAll("#memory svg, #lifetimes svg")) {
      const boxes = Array.from(svg.querySelectorAll(BOXES), (rect) => rect.getBBox());
      for (const text of svg.querySelectorAll("text")) {
        const b = text.getBBox();
        // Where the text starts, just above its baseline.
        const x = text.x.baseVal[0].value + 1;
        const y = text.y.baseVal[0].value - 3;
        const around = boxes.filter((r) => r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height);
        if (around.length === 0) {
          continue; // a header or a note on the picture itself
        }
        const r = around.reduce((a, c) => (c.width * c.height < a.width * a.height ? c : a));
        if (b.x < r.x || b.y < r.y || b.x + b.width > r.x + r.width || b.y + b.height > r.y + r.height) {
          out.push(`"${text.textContent}" (${Math.round(b.x)}..${Math.round(b.x + b.width)}) out of its box (${Math.round(r.x)}..${Math.round(r.x + r.width)})`);
        }
      }
    }
    for (const num of document.querySelectorAll("#transcript-rows > * > .num:first-child")) {
      if (num.scrollWidth > num.clientWidth) {
        out.push(`line number "${num.textContent}" cut: ${num.scrollWidth} px in ${num.clientWidth}`);
      }
    }
    return out;
  });
}

async function statusText(page) {
  return page.textContent("[role=status]");
}

module.exports = {
  programs,
  run,
  transcript,
  labStream,
  modelOf,
  pageOf,
  parseModel,
  spansOf,
  liveSets,
  givenBackSets,
  danglingSets,
  faultsOnPage,
  FAULT_WORDS,
  toldByModel,
  writePage,
  launch,
  open,
  liveOnPage,
  givenBackOnPage,
  checkEveryLine,
  statusText,
  spills,
  unfitted,
  LIVE,
};
