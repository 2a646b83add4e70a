// SPDX-License-Identifier: MIT
// How the page writes what it draws: escaped for HTML, counted, and named by
// a block and an offset into it.
"use strict";

(function (page) {
  function esc(text) {
    return String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  }

  function plural(n, one, many) {
    return n + " " + (n === 1 ? one : many);
  }

  function named(base, offset) {
    return offset === 0 ? base : base + (offset > 0 ? "+" : "\u2212") + Math.abs(offset);
  }

  // The width the drawing's monospace text takes, in pixels, at a font size
  // (each character advances 0.602 of it), so that a frame is made to hold
  // what it says.
  function textWidth(text, size) {
    return Math.ceil(String(text).length * size * 0.61);
  }

  // Each ownership fault's name, as the page labels it.
  const FAULT_NAMES = {
    shallow_copy: "shallow copy",
    use_after_give_back: "use after give-back",
    double_give_back: "double give-back",
    leak: "leak",
    not_the_start: "give-back not from the start",
    never_destroyed: "never destroyed",
    write_past_block: "write past the block",
  };

  function faultName(kind) {
    return FAULT_NAMES[kind] || kind.replace(/_/g, " ");
  }

  // A fault in words, from its facts alone: the block, the row, the lines,
  // and the line that gave the block back where the model knows it.
  function faultWords(run, fault) {
    const block = run.blocks.get(fault.block);
    const given = block && block.given !== Infinity ? run.records[block.given - 1].line : null;
    const row = fault.row === null ? "a row" : `row ${fault.row}`;
    const words = {
      shallow_copy: `${row} now shares block ${fault.block}: operator= copied its pointer and length, not its Elements`,
      use_after_give_back: `this line uses block ${fault.block}, ${given === null ? "already given back" : `given back on line ${given}`}`,
      double_give_back: `block ${fault.block} is given back a second time${given === null ? "" : ` (first on line ${given})`}`,
      leak: `block ${fault.block} is still held at the end: no line gives it back`,
      not_the_start: `the storage of block ${fault.block} is given back from an address that is not where it starts`,
      never_destroyed: `${row} is never destroyed, and block ${fault.block} stays behind`,
      write_past_block: `this line names an Element past the end of block ${fault.block}`,
    };
    const what = words[fault.kind] || `block ${fault.block}`;
    const lines = fault.lines.length ? ` (${fault.lines.length === 1 ? "line" : "lines"} ${fault.lines.join(", ")})` : "";
    return `Fault: ${faultName(fault.kind)}: ${what}${lines}`;
  }

  page.format = { esc, plural, named, textWidth, faultName, faultWords };
})((globalThis.gridPage = globalThis.gridPage || {}));
