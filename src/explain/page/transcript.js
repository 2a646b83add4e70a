// SPDX-License-Identifier: MIT
// The transcript: the list of its lines, drawn a window at a time, and the
// current line told with what it takes and gives back.
"use strict";

(function (page) {
  const { esc, plural, faultName, faultText } = page.format;

  // The entries in view of LIST, and a few either side: [from, to).
  function inView(run, list, rowH) {
    const entries = run.steps + (run.problem ? 1 : 0);
    const from = Math.max(0, Math.floor(list.scrollTop / rowH) - 10);
    const to = Math.min(entries, Math.ceil((list.scrollTop + list.clientHeight) / rowH) + 10);
    return [from, to];
  }

  // Entries FROM to TO as buttons, the current one marked; the problem, if
  // any, after the last line.
  function renderList(run, box, rowH, current, [from, to]) {
    let html = "";
    for (let i = from; i < to; ++i) {
      const top = i * rowH;
      if (i < run.steps) {
        const record = run.records[i];
        const here = i + 1 === current;
        // A line that proves a fault says so under its number.
        const marks = (record.faults || []).map((fault) => `<span class="fault-mark" data-fault="${esc(fault.kind)}" title="fault: ${esc(faultName(fault.kind))}">fault</span>`);
        html += `<button type="button" class="tline" data-step="${i + 1}" style="top:${top}px"${here ? ' aria-current="true"' : ""}><span class="num">${record.line}</span><span class="text">${esc(record.text)}</span><span class="num">${marks.slice(0, 1).join("")}</span><span class="why">${esc(record.explanation)}</span></button>`;
      } else {
        const p = run.problem;
        html += `<div class="tproblem" style="top:${top}px"><span class="num">&#10007; ${p.line}</span><span class="text">${esc(p.text === null ? "(end of input)" : p.text)}</span><span></span><span class="why">${esc(p.message)}</span></div>`;
      }
    }
    box.innerHTML = html;
  }

  function describeEntry(entry, withLine) {
    const parts = [entry.block];
    if (withLine) {
      parts.push(`(taken on line ${entry.line})`);
    }
    parts.push(entry.address === null ? "address not shown" : entry.address);
    if (entry.bytes !== null) {
      parts.push(plural(entry.bytes, "byte", "bytes"));
    }
    if (typeof entry.request === "number") {
      parts.push(`(request ${entry.request}: ${plural(entry.bytes_requested, "byte", "bytes")} at ${entry.starts})`);
    }
    return esc(parts.join(" "));
  }

  // The current line, its explanation, and the blocks it concerns: those it
  // takes, those taken on an earlier line that it is the first to show, and
  // those it gives back.
  function describe(run, step) {
    if (step === 0) {
      return "<p>No line of the transcript could be explained.</p>";
    }
    const record = run.records[step - 1];
    let html = `<p><b>Line ${record.line}</b> <span class="text">${esc(record.text)}</span></p>`;
    // What the line does, then each fault it proves or leaves open, told
    // once, in the model's words.
    const said = typeof record.said === "string" ? record.said : record.explanation;
    html += `<p>${esc(said)}</p>`;
    const asked = record.kind === "request" ? run.requests.get(record.request) : null;
    if (asked && asked.block) {
      // A request line takes no block itself: the line that uses it does.
      const block = asked.block;
      html += `<p>This storage becomes block ${esc(block.name)} on line ${run.records[block.taken - 1].line}; until then no block of the transcript holds it.</p>`;
    }
    const earlier = (entry) => typeof entry.line === "number" && entry.line !== record.line;
    const taken = record.taken.filter((entry) => !earlier(entry));
    const shown = record.taken.filter(earlier);
    if (taken.length) {
      html += `<p>Takes: ${taken.map((entry) => describeEntry(entry, false)).join("; ")}</p>`;
    }
    if (shown.length) {
      html += `<p>Shows, first on this line, what an earlier line took: ${shown.map((entry) => describeEntry(entry, true)).join("; ")}</p>`;
    }
    if (record.given_back.length) {
      html += `<p>Gives back: ${record.given_back.map((entry) => describeEntry(entry, false)).join("; ")}</p>`;
    }
    for (const fault of record.faults || []) {
      html += `<p class="fault" data-fault="${esc(fault.kind)}" data-fault-block="${esc(page.model.faultSubject(fault))}">${esc("fault: " + faultText(fault))}</p>`;
    }
    for (const fault of record.possible_faults || []) {
      html += `<p class="possible-fault">${esc("possible fault: " + faultText(fault))}</p>`;
    }
    return html;
  }

  page.transcript = { inView, renderList, describe };
})((globalThis.gridPage = globalThis.gridPage || {}));
