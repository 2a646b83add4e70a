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

  page.format = { esc, plural, named, textWidth };
})((globalThis.gridPage = globalThis.gridPage || {}));
