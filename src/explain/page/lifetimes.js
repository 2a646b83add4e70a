// SPDX-License-Identifier: MIT
// The lifetime chart: a bar for each block from the line that takes it to
// the line that gives it back, the storage behind it where the allocator's
// lines show it, and the current line marked.
"use strict";

(function (page) {
  const { esc, plural, textWidth } = page.format;
  const model = page.model;

  const FULL_CHART_BLOCKS = 60; // up to this many blocks the chart shows every one
  const LABEL_W = 190;
  const PLOT_W = 760;
  const LANE_H = 18;
  const TOP = 26;
  const NOTE_SIZE = 10.5;

  // The blocks in the order the chart lists them: by the line that takes
  // them, then G, Z, T, E, then by row; made once for a run.
  const orders = new WeakMap();
  function orderedOf(run) {
    if (!orders.has(run)) {
      const ordered = Array.from(run.blocks.values()).sort(
        (a, b) => a.taken - b.taken || "GZTE?".indexOf(a.kind) - "GZTE?".indexOf(b.kind) || a.row - b.row
      );
      orders.set(run, ordered);
    }
    return orders.get(run);
  }

  function noteOf(block) {
    let note = block.given === Infinity ? `held \u2192 (taken line ${block.taken})` : `${block.taken}\u2013${block.given}`;
    if (block.requestStep !== null) {
      note += `; storage ${block.requestStep}\u2013${block.returnStep === null ? "" : block.returnStep}`;
    }
    return note;
  }

  function drawLifetimes(run, step) {
    const ordered = orderedOf(run);
    let blocks = ordered;
    let hidden = 0;
    if (blocks.length > FULL_CHART_BLOCKS) {
      const focusRow = step > 0 ? run.focus.rows[step - 1] : 0;
      const rows = new Set(model.windowOf(model.rowCountOf(run), focusRow, page.layout.WINDOWS.rows).filter((item) => typeof item === "number"));
      blocks = ordered.filter((b) => b.row < 0 || rows.has(b.row));
      hidden = ordered.length - blocks.length;
    }
    const steps = Math.max(run.steps, 1);
    const x = (s) => LABEL_W + ((s - 1) / steps) * PLOT_W;
    const hiddenText = hidden ? `\u22ee ${plural(hidden, "block", "blocks")} of the rows not drawn` : "";
    const height = TOP + blocks.length * LANE_H + (hidden ? 24 : 8) + 8;
    // Each note stands right of its bar; the chart is as wide as the
    // widest one needs.
    let width = LABEL_W + PLOT_W + 20;
    const lanes = blocks.map((block) => {
      const end = block.given === Infinity ? steps + 1 : block.given + 1;
      let noteX = LABEL_W;
      if (block.requestStep !== null) {
        noteX = x((block.returnStep === null ? steps : block.returnStep) + 1);
      }
      const note = block.taken === Infinity ? null : noteOf(block);
      if (note !== null) {
        noteX = Math.max(x(block.taken) + Math.max(2, x(end) - x(block.taken)), noteX) + 4;
        width = Math.max(width, Math.ceil(noteX + textWidth(note, NOTE_SIZE) + 8));
      }
      return { block, end, note, noteX };
    });
    width = Math.max(width, 4 + textWidth(hiddenText, NOTE_SIZE) + 8);
    const label = `Lifetimes of ${plural(blocks.length, "block", "blocks")}${hidden ? ` (${hidden} more not shown)` : ""} over ${plural(run.steps, "line", "lines")}`;
    let svg = `<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="${esc(label)}" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`;
    // The current line first, so that every bar, label and note stands over it.
    svg += `<rect class="cursor" x="${x(step)}" y="${TOP - 4}" width="${Math.max(2, PLOT_W / steps)}" height="${height - TOP - 4}"/>`;
    // Ticks at 1 and at multiples of a round step, about ten of them.
    const magnitude = Math.pow(10, Math.floor(Math.log10(Math.max(1, steps / 10))));
    const tick = [1, 2, 5, 10].map((m) => m * magnitude).find((t) => steps / t <= 12);
    const ticks = [1];
    for (let s = tick; s <= steps; s += tick) {
      if (s > 1) {
        ticks.push(s);
      }
    }
    for (const s of ticks) {
      svg += `<line class="axis" x1="${x(s)}" y1="${TOP - 6}" x2="${x(s)}" y2="${height - 8}"/>`;
      svg += `<text class="small" x="${x(s) + 2}" y="${TOP - 10}">${s}</text>`;
    }
    const lineOf = (at) => (at === null || at === Infinity ? null : run.records[at - 1].line);
    lanes.forEach(({ block, end, note, noteX }, i) => {
      const y = TOP + i * LANE_H;
      // The lines of the bar and of the storage behind it, for a reader that
      // cannot see them.
      const spans = { taken: lineOf(block.taken), given: lineOf(block.given), requested: lineOf(block.requestStep), returned: lineOf(block.returnStep) };
      let attributes = "";
      for (const [key, value] of Object.entries(spans)) {
        attributes += value === null ? "" : ` data-${key}="${value}"`;
      }
      svg += `<g data-bar="${esc(block.name)}"${attributes}>`;
      svg += `<text x="4" y="${y + 13}"${model.stateAt(block, step) === "live" ? ' class="strong"' : ""}>${esc(`${block.name} ${block.address === null ? "" : block.address}`)}</text>`;
      if (block.requestStep !== null) {
        // The storage's life as the allocator tells it, behind the block's.
        const from = x(block.requestStep);
        const to = x((block.returnStep === null ? steps : block.returnStep) + 1);
        svg += `<line class="storage" x1="${from}" y1="${y + LANE_H / 2}" x2="${to}" y2="${y + LANE_H / 2}"/>`;
        svg += `<line class="storage-end" x1="${from}" y1="${y + 4}" x2="${from}" y2="${y + LANE_H - 4}"/>`;
        if (block.returnStep !== null) {
          svg += `<line class="storage-end" x1="${to}" y1="${y + 4}" x2="${to}" y2="${y + LANE_H - 4}"/>`;
        }
      }
      if (block.taken !== Infinity) {
        const x0 = x(block.taken);
        const w = Math.max(2, x(end) - x0);
        svg += `<rect class="kind-${block.kind === "?" ? "G" : block.kind}" x="${x0}" y="${y + 3}" width="${w}" height="${LANE_H - 6}"/>`;
        svg += `<rect class="bar-edge" x="${x0}" y="${y + 3}" width="${w}" height="${LANE_H - 6}"/>`;
        svg += `<rect class="label-bg" x="${noteX - 2}" y="${y + 3}" width="${textWidth(note, NOTE_SIZE) + 4}" height="${LANE_H - 4}"/>`;
        svg += `<text class="small" x="${noteX}" y="${y + 13}">${esc(note)}</text>`;
      }
      svg += "</g>";
    });
    if (hidden) {
      svg += `<text class="small elided" x="4" y="${TOP + blocks.length * LANE_H + 16}">${esc(hiddenText)}</text>`;
    }
    return svg + "</svg>";
  }

  page.lifetimes = { drawLifetimes };
})((globalThis.gridPage = globalThis.gridPage || {}));
