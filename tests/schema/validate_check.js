// SPDX-License-Identifier: MIT
// Validates grid_check's JSON reports against docs/check-report.schema.json:
// the report of each folder named, one object a line.
//   node validate_check.js --schema FILE --check PROGRAM FOLDER...
"use strict";
const fs = require("fs");
const { spawnSync } = require("child_process");
const Ajv2020 = require("ajv/dist/2020");

const args = process.argv.slice(2);
const schemaAt = args.indexOf("--schema");
const checkAt = args.indexOf("--check");
if (schemaAt < 0 || checkAt < 0 || args.length <= Math.max(schemaAt, checkAt) + 1) {
    console.error("validate_check.js: --schema FILE --check PROGRAM FOLDER...");
    process.exit(2);
}
const schema = JSON.parse(fs.readFileSync(args[schemaAt + 1], "utf8"));
const program = args[checkAt + 1];
const folders = args.filter((_, k) => k !== schemaAt && k !== schemaAt + 1 && k !== checkAt && k !== checkAt + 1);

const ajv = new Ajv2020({ allErrors: true, strict: true, strictRequired: false, allowUnionTypes: true });
const validate = ajv.compile(schema);

const run = spawnSync(program, ["--json", "--timeout", "2", ...folders], { encoding: "utf8", maxBuffer: 1 << 26 });
if (run.status !== 0 && run.status !== 1) {
    console.error(`validate_check.js: ${program} ended with ${run.status}: ${run.stderr}`);
    process.exit(1);
}
const lines = run.stdout.split("\n").filter((line) => line !== "");
let failures = 0;
if (lines.length !== folders.length) {
    console.error(`validate_check.js: ${lines.length} reports for ${folders.length} folders`);
    failures += 1;
}
for (const line of lines) {
    const report = JSON.parse(line);
    if (!validate(report)) {
        failures += 1;
        console.error(`${report.submission}: ${ajv.errorsText(validate.errors)}`);
    }
}
console.log(`${lines.length} reports checked, ${failures} failing`);
process.exit(failures === 0 ? 0 : 1);
