// SPDX-License-Identifier: MIT
// What the page says of the run as a whole: its ending (with the undo of a
// storage failure, in the order the records give it) and the notes that
// depend on the run, the count in front of row 0 above all.
"use strict";

(function (page) {
  const { esc, plural, faultText } = page.format;
  const model = page.model;
  const OWN_NAME = /^[ZE]\d+$/;

  // What could not be made, as the summary says: the failing row and the
  // cause. With nothing of the program written, a block taken is the block
  // of rows, as the allocator's line shows it: the request after its, row
  // 0's empty block, is the one that failed.
  function failedText(s) {
    const failed = {
      copy: `row ${s.failed_row}'s copy could not be made`,
      temporary: `row ${s.failed_row}'s temporary could not be made`,
      empty_row: `row ${s.failed_row}'s empty block could not be made`,
      nothing_written: "row 0's empty block could not be made",
    };
    return failed[s.failure] ? ": " + failed[s.failure] : "";
  }

  // How a storage failure was undone, in the order the records give it:
  // the lines the records mark as its undo, and the line that gives the
  // block of rows back, which may be an allocator's line that is not marked.
  function undoText(run) {
    const s = run.summary;
    if (s.blocks_taken === 0) {
      return "; nothing of the grid was written before the failure: no line shows a block taken, so none is given back";
    }
    const parts = [];
    const rows = [];
    let g = false;
    for (const record of run.records) {
      const names = record.given_back.map((entry) => entry.block);
      const temporary = record.undo === "temporary" ? names.find((name) => name.startsWith("T")) : undefined;
      if (temporary) {
        parts.push(`the temporary ${temporary} given back`);
      }
      if (record.undo === "row" && typeof record.row === "number") {
        const own = names.filter((name) => OWN_NAME.test(name));
        rows.push([record.row, own.length ? `${own.join(", ")} given back` : "holding no block: its empty one went back before the copy"]);
      }
      g = g || names.includes("G");
    }
    if (rows.length === 1) {
      parts.push(`row ${rows[0][0]} destroyed (${rows[0][1]})`);
    } else if (rows.length > 1) {
      parts.push(`the rows destroyed, the last first: ${rows.map(([row, how]) => `row ${row} (${how})`).join(", ")}`);
    }
    if (g) {
      parts.push(`the block of rows G given back${rows.length ? "" : " with no row in it"}`);
    }
    const given =
      s.blocks_given_back === s.blocks_taken
        ? s.blocks_taken === 1
          ? "the one block taken given back"
          : `all ${s.blocks_taken} blocks taken given back`
        : `${s.blocks_given_back} of the ${plural(s.blocks_taken, "block", "blocks")} taken given back`;
    return `${failedText(s)}${parts.length ? "; then " + parts.join("; ") : ""}; ${given}`;
  }

  function describeEnding(run) {
    const ending = document.getElementById("ending");
    const problem = document.getElementById("problem");
    if (run.problem) {
      const p = run.problem;
      problem.hidden = false;
      problem.innerHTML =
        `<p>The transcript is inconsistent at line ${p.line}${p.text === null ? " (the end of the input)" : ""}; the lines before it are shown.</p>` +
        `<p><code>${esc(p.message)}</code></p>`;
      ending.textContent = "Not explained to the end: the problem is below the last line.";
      ending.className = "ending problem-ending";
      return;
    }
    const s = run.summary;
    if (!s) {
      ending.textContent = "The model has no summary.";
      return;
    }
    const held = s.held_at_end || [];
    const size = s.rows !== null && s.length !== null ? `${s.rows} \u00d7 ${s.length} grid` : "grid";
    const failed = run.records.find((record) => record.kind === "failed_request" && typeof record.request === "number");
    const refused = failed ? ` (request ${failed.request}, for ${plural(failed.bytes, "byte", "bytes")}, failed)` : "";
    const error = run.records.find((record) => record.kind === "program_error");
    const texts = {
      normal: `Normal teardown of a ${size}: "Array2", then each row destroyed, the last first; every one of the ${s.blocks_given_back} blocks given back.`,
      invalid_index: `Invalid index: "Out of index range" ends the run; nothing is destroyed after it and ${plural(held.length, "block is", "blocks are")} still held: ${held.join(", ")}.`,
      storage_failure: `Storage failure: the ${size} could not be built${refused}${undoText(run)}` + (error ? `; the error line is line ${error.line}: "${error.text}".` : "."),
      stopped: `The transcript stops at line ${s.lines}: the run ended before its grid was torn down; ${plural(held.length, "block was", "blocks were")} still held there: ${held.join(", ") || "none"}.`,
    };
    const departs = s.departs ? ` It departs from the demonstration at line ${s.departs.line}: expected ${s.departs.expected}.` : "";
    const said = texts[s.ending] ? texts[s.ending] + departs : undefined;
    ending.textContent = said || `Ended: ${s.ending}`;
    ending.className = "ending " + s.ending;
    describeFaults(run, ending, said);
  }

  // A run with ownership faults is consistent, but its teardown is not what
  // the correct containers write: the banner says so and lists each fault
  // with the line that proves it, in the model's words. The summary's list
  // is the run's; the records' faults stand in for it where a summary has
  // none. Each of the summary's faults is told by its line's record.
  function describeFaults(run, ending, endingText) {
    const listed = run.summary.faults || run.faults;
    if (!listed || listed.length === 0) {
      return;
    }
    const stepOf = new Map(run.records.map((record, index) => [record.line, index + 1]));
    const used = new Set();
    const faults = listed.map((fault) => {
      const step = stepOf.has(fault.line) ? stepOf.get(fault.line) : 0;
      const block = model.faultSubject(fault);
      const told = model.faultsAt(run, step).find((f) => !used.has(f) && f.kind === fault.kind && f.block === block);
      if (told) {
        used.add(told);
      }
      return { kind: fault.kind, block, line: fault.line, step, text: told ? told.text : null };
    });
    const teardown = run.summary.ending === "normal" ? "" : ` ${endingText || ""}`;
    ending.textContent = `Consistent, with ${plural(faults.length, "ownership fault", "ownership faults")}, each on the line that proves it:${teardown}`;
    ending.className = "ending with-faults";
    const list = document.getElementById("faults");
    list.hidden = false;
    list.innerHTML = faults
      .map((fault) => `<li data-fault="${esc(fault.kind)}" data-fault-block="${esc(fault.block)}"><a href="#line=${fault.step}">line ${esc(fault.line)}</a>: ${esc(faultText(fault))}</li>`)
      .join("");
  }

  // Which of the C++ ABIs' rules gives the count's size, and why that one.
  function ruleText(count) {
    if (count.bytes === null) {
      return `the run does not show itself a 64-bit one, and the count takes 4 bytes on x86 and 8 on 32-bit ARM (which keeps the size of a row there too).`;
    }
    return `the run shows itself a 64-bit one, and the count takes ${plural(count.bytes, "byte", "bytes")} on x86-64 and on AArch64 Linux.`;
  }

  function describeNotes(run) {
    const g = run.blocks.get("G");
    const note = document.getElementById("count-note");
    const count = model.countOf(run);
    if (!g || !count) {
      note.hidden = true;
    } else if (model.countShown(count)) {
      note.innerHTML =
        `The ${count.bytes} bytes in front of row 0 hold the number of rows, which <code>new[]</code> keeps there for <code>delete[]</code>. ` +
        esc(`The allocator's line shows them: request ${g.request}: ${plural(g.bytesRequested, "byte", "bytes")} at ${g.starts}, `) +
        esc(`and row 0 is at ${g.address}, ${plural(count.bytes, "byte", "bytes")} in.`);
    } else {
      const bytes = count.bytes === null ? `${count.choices.join(" or ")} bytes` : plural(count.bytes, "byte", "bytes");
      const storage = g.starts === null ? "" : esc(`The block of rows is request ${g.request}: ${plural(g.bytesRequested, "byte", "bytes")} at ${g.starts}, as the allocator's line shows; no line shows row 0. `);
      note.innerHTML =
        storage +
        `The ${esc(bytes)} in front of row 0 hold the number of rows, which <code>new[]</code> keeps there for <code>delete[]</code>: ` +
        `that is the C++ ABIs' rule, not something the transcript shows: ${esc(ruleText(count))}`;
    }
    if (Array.from(run.blocks.values()).some((block) => block.kind === "Z" && block.address !== null)) {
      document.getElementById("z-address").textContent = "(its address shows only in the allocator's lines)";
    }
    if (run.requests.size > 0) {
      document.getElementById("lifetimes-note").textContent =
        "Each bar runs from the line that takes a block to the line that gives it back; the thin line behind it, " +
        "from the allocator's request for its storage to the give back of that storage. The marked column is the current line.";
    }
  }

  page.ending = { describeEnding, describeNotes };
})((globalThis.gridPage = globalThis.gridPage || {}));
