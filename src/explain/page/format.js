// SPDX-License-Identifier: MIT
// How the page writes what it draws: escaped for HTML, counted, named by a
// block and an offset into it, and each fault told in the model's words.
// It touches no page, so that Node's test runner loads it with the layout.
"use strict";

(function (exports) {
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

  // Each kind of ownership fault, named as the model's words of a fault of
  // that kind begin: the label of a mark that has no room for the words.
  const FAULT_NAMES = {
    shallow_copy: "a shallow copy",
    use_after_give_back: "a use after give-back",
    double_give_back: "a double give-back",
    leak: "a leak",
    not_the_start: "storage given back from a place that is not its start",
    never_destroyed: "a row never destroyed",
    write_past_block: "a write past the block",
    delete_for_array: "delete for delete[]",
    not_requested: "storage given back that no request took",
  };

  function faultName(kind) {
    return FAULT_NAMES[kind] || kind.replace(/_/g, " ");
  }

  // A fault told: in the model's words where the records carry them, else
  // by the name of its kind.
  function faultText(fault) {
    return typeof fault.text === "string" ? fault.text : faultName(fault.kind);
  }

  exports.esc = esc;
  exports.plural = plural;
  exports.named = named;
  exports.textWidth = textWidth;
  exports.faultName = faultName;
  exports.faultText = faultText;
})(typeof module === "object" && module.exports ? module.exports : ((globalThis.gridPage = globalThis.gridPage || {}).format = {}));
