// SPDX-License-Identifier: MIT
// The memory at one line, drawn: the model's state at that line, laid out
// (layout.js), as SVG, and the address table of every place drawn.
"use strict";

(function (page) {
  const { esc } = page.format;

  // The SVG of the layout's items, in order.
  function render(items) {
    let svg = "";
    for (const item of items) {
      if (item.group) {
        const attributes = Object.entries(item.group)
          .map(([name, value]) => ` ${name}="${esc(value)}"`)
          .join("");
        svg += `<g${attributes}>${render(item.items)}</g>`;
      } else if (item.rect !== undefined) {
        svg += `<rect class="${item.rect}" x="${item.x}" y="${item.y}" width="${item.width}" height="${item.height}"/>`;
      } else if (item.text !== undefined) {
        svg += `<text${item.class ? ` class="${item.class}"` : ""} x="${item.x}" y="${item.y}">${esc(item.text)}</text>`;
      } else {
        svg += `<path class="${item.path}" d="${item.d}"/>`;
      }
    }
    return svg;
  }

  function drawMemory(run, step) {
    const laid = page.layout.memory(page.model.at(run, step, page.layout.WINDOWS));
    const { width, height } = laid;
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="${esc(laid.label)}" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${render(laid.items)}</svg>`;
    return { svg, table: laid.table };
  }

  function addressTable(table) {
    if (table.length === 0) {
      return '<p class="note">No block is held at this line, so no place has a name.</p>';
    }
    let html = '<table><thead><tr><th scope="col">Name</th><th scope="col">Address</th><th scope="col">Bytes</th><th scope="col">What</th></tr></thead><tbody>';
    for (const [name, address, bytes, what] of table) {
      html += `<tr><td class="mono">${esc(name)}</td><td class="mono">${esc(address === null ? "not shown" : address)}</td><td>${esc(bytes)}</td><td>${esc(what)}</td></tr>`;
    }
    return html + "</tbody></table>";
  }

  page.memory = { drawMemory, addressTable };
})((globalThis.gridPage = globalThis.gridPage || {}));
