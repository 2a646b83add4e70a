// SPDX-License-Identifier: MIT
// Validates grid_explain's JSON records against docs/records.schema.json:
// every line of the golden JSON explanations, and the records of fresh runs
// of grid_lab and of the learners' programs piped through grid_explain --json.
//   node validate.js --schema FILE --golden DIR --explain PROGRAM --lab PROGRAM [--learners DIR]
"use strict";
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const Ajv2020 = require("ajv/dist/2020");
const addFormats = require("ajv-formats");

function option(name) {
    const at = process.argv.indexOf(name);
    if (at < 0 || at + 1 >= process.argv.length) {
        console.error(`validate.js: ${name} is missing`);
        process.exit(2);
    }
    return process.argv[at + 1];
}

const schema = JSON.parse(fs.readFileSync(option("--schema"), "utf8"));
const goldenDir = option("--golden");
const explainProgram = option("--explain");
const labProgram = option("--lab");

const ajv = new Ajv2020({ allErrors: true, strict: true, strictRequired: false, allowUnionTypes: true });
addFormats(ajv);
const validate = ajv.compile(schema);

let failures = 0;
let checked = 0;

function check(where, line) {
    checked += 1;
    let record;
    try {
        record = JSON.parse(line);
    } catch (error) {
        failures += 1;
        console.error(`${where}: not JSON: ${error.message}`);
        return;
    }
    if (!validate(record)) {
        failures += 1;
        console.error(`${where}: ${line}\n  ${ajv.errorsText(validate.errors, { separator: "\n  " })}`);
    }
}

function checkLines(where, text) {
    const lines = text.split("\n");
    if (lines.pop() !== "") {
        failures += 1;
        console.error(`${where}: the last record does not end its line`);
    }
    lines.forEach((line, k) => check(`${where}:${k + 1}`, line));
    return lines;
}

// The goldens name each address @N or @N+OFFSET; a hexadecimal stand-in puts
// the address back where the schema wants one.
function unmasked(text) {
    return text.replace(/"@(\d+)(?:\+(\d+))?"/g, (_, name, offset) =>
        `"${(Number(name) * 0x10000 + Number(offset || 0)).toString(16)}"`);
}

const goldens = fs.readdirSync(goldenDir).filter((name) => /^explain_.*\.jsonl$/.test(name));
if (goldens.length === 0) {
    console.error(`validate.js: no golden JSON explanations in ${goldenDir}`);
    process.exit(1);
}
for (const name of goldens) {
    checkLines(name, unmasked(fs.readFileSync(path.join(goldenDir, name), "utf8")));
}

function explain(transcript) {
    const run = spawnSync(explainProgram, ["--json"], { input: transcript, encoding: "utf8" });
    return { out: run.stdout, status: run.status };
}

// Real runs, the lab's standard error joined to the transcript as 2>&1 does.
const runs = [
    ["3", "3"],
    ["2", "2", "--requests"],
    ["2", "0", "--requests"],
    ["1", "2", "--requests"],
    ["-1", "2", "--requests"],
    ["2", "2", "--fail-request", "8"],
    ...[1, 2, 3, 4, 5, 6, 7].map((n) => ["2", "2", "--fail-request", String(n), "--requests"]),
];
// The ownership mistakes, alone and in pairs, with and without the lab's
// lines, and with a failing request: consistent, with faults (status 3) or
// none to show (0).
const mistakes = [["shallow-copy"], ["leak"], ["keep-old-block"], ["scalar-delete"],
    ["shallow-copy", "scalar-delete"], ["leak", "keep-old-block"]];
const mistaken = [];
for (const names of mistakes) {
    const words = names.flatMap((name) => ["--mistake", name]);
    mistaken.push(["2", "2", ...words], ["2", "2", ...words, "--requests"], ["3", "2", ...words, "--requests"]);
    mistaken.push(["2", "2", ...words, "--fail-request", "5", "--requests"]);
}
for (const [args, statuses] of [...runs.map((args) => [args, [0]]), ...mistaken.map((args) => [args, [0, 3]])]) {
    const lab = spawnSync("/bin/sh", ["-c", '"$0" "$@" 2>&1', labProgram, ...args], { encoding: "utf8" });
    const where = `grid_lab ${args.join(" ")}`;
    const result = explain(lab.stdout);
    if (!statuses.includes(result.status)) {
        failures += 1;
        console.error(`${where}: grid_explain ends with status ${result.status}`);
    }
    checkLines(where, result.out);
}

// The learners' programs, as built, with and without the requests library:
// whatever their mistakes make of a run, what is read of it is of the schema.
// Their folder is there only where they are built.
if (process.argv.includes("--learners") && fs.existsSync(option("--learners"))) {
    const dir = option("--learners");
    const programs = fs.readdirSync(dir).filter((name) => /^learner_[a-z0-9_]+$/.test(name) && !name.endsWith("_asan"));
    if (programs.length === 0) {
        failures += 1;
        console.error(`validate.js: no learners' programs in ${dir}`);
    }
    for (const name of programs) {
        const run = spawnSync("/bin/sh", ["-c", '"$0" 2>&1', path.join(dir, name)], { encoding: "utf8" });
        checkLines(name, explain(run.stdout).out);
    }
}

// A run of over 10,000 lines, so that line numbers of every width up to five
// digits are written: each record is JSON and carries its own line's number,
// and the summary counts them all.
{
    const where = "grid_lab 100 100";
    const lab = spawnSync(labProgram, ["100", "100"], { encoding: "utf8", maxBuffer: 1 << 28 });
    const run = spawnSync(explainProgram, ["--json"], { input: lab.stdout, encoding: "utf8", maxBuffer: 1 << 28 });
    const lines = checkLines(where, run.stdout);
    const records = lines.map((line) => {
        try {
            return JSON.parse(line);
        } catch {
            return null;
        }
    });
    const summary = records.pop();
    const misnumbered = records.findIndex((record, k) => record === null || record.line !== k + 1);
    if (run.status !== 0 || records.length <= 10000 || misnumbered >= 0 ||
        summary === null || summary.summary === undefined || summary.summary.lines !== records.length) {
        failures += 1;
        console.error(`${where}: expected ${records.length} > 10000 records numbered from 1 and a summary ` +
            `counting them, status 0; found status ${run.status}` +
            (misnumbered >= 0 ? `, record ${misnumbered + 1}: ${lines[misnumbered].slice(0, 80)}` : ""));
    }
}

// A transcript that cannot be right ends in a problem record.
const damaged = explain("arr2 new   1000\nnot a line of any transcript\n");
const problem = checkLines("a damaged transcript", damaged.out);
if (damaged.status !== 1 || !problem[problem.length - 1].startsWith('{"problem":')) {
    failures += 1;
    console.error(`a damaged transcript: expected a problem record and status 1, found status ${damaged.status}`);
}

// The schema itself must refuse what no record may hold. Every record keeps
// kind, row and element; the other facts appear only where they apply,
// never as null.
const good = '{"line":1,"text":"Array2","explanation":"","taken":[],"given_back":[],"kind":"grid_released",' +
    '"row":null,"element":null}';
const request = '{"line":1,"text":"?","explanation":"","taken":[],"given_back":[],"kind":"request",' +
    '"row":null,"element":null,"request":1,"bytes":40,"block":"G"}';
const refused = [
    good.replace('"grid_released"', '"grid_freed"'),
    good.replace('"element":null', '"element":null,"role":"row"'),
    good.replace('"row":null', '"row":0'),
    good.replace(',"element":null', ""),
    good.replace('"element":null', '"element":null,"block":null'),
    good.replace('"element":null', '"element":null,"undo":null'),
    good.replace('"element":null}', '"element":null,"extra":1}'),
    request.replace('"request":1,', ""),
    request.replace(',"block":"G"', ""),
    request.replace('"bytes":40', '"bytes":null'),
    // Faults only where there are some, each of a known kind.
    good.replace('"element":null', '"element":null,"faults":[]'),
    good.replace('"element":null', '"element":null,"faults":[{"kind":"dangling","block":"T0","lines":[3]}]'),
    good.replace('"element":null', '"element":null,"faults":[{"kind":"leak","block":"T0","lines":[]}]'),
];
// A fault about an address, not a block, has the address and no block.
const stray = (fields) => good.replace('"element":null', `"element":null,"faults":[{"kind":"not_requested",${fields},"lines":[3]}]`);
refused.push(stray('"block":"G"'), stray('"address":"41","block":"G"'),
    good.replace('"element":null', '"element":null,"faults":[{"kind":"leak","address":"41","lines":[3]}]'));
const faulty = good.replace('"element":null', '"element":null,"faults":[{"kind":"leak","block":"T0","lines":[3,1]}]');
// A summary's faults and leaks_shown come together or not at all.
const summary = '{"summary":{"lines":39,"rows":2,"length":2,"row_size":16,"element_size":4,"blocks_taken":7,' +
    '"blocks_given_back":5,"held_at_end":["G"],"ending":"normal","count":{"bytes":8,"by":"request"}}}';
const summaryFaults = ',"faults":[{"kind":"leak","block":"G","lines":[38,1],"line":38}]';
const withFaults = (facts) => summary.replace('"by":"request"}', `"by":"request"}${facts}`);
refused.push(withFaults(summaryFaults), withFaults(',"leaks_shown":true'), withFaults(',"leaks_shown":false'));
for (const record of [good, request, faulty, stray('"address":"41"'), summary, withFaults(`${summaryFaults},"leaks_shown":true`)]) {
    if (!validate(JSON.parse(record))) {
        failures += 1;
        console.error(`the schema refuses a good record: ${ajv.errorsText(validate.errors)}`);
    }
}
for (const record of refused) {
    if (validate(JSON.parse(record))) {
        failures += 1;
        console.error(`the schema accepts a record it must refuse: ${record}`);
    }
}

console.log(`${checked} records checked against the schema, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
