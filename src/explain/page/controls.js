// SPDX-License-Identifier: MIT
// The controls: buttons, slider, keys, a click on a line of the transcript
// and the address's #line=K, each moving the page to a line and drawing it.
"use strict";

(function (page) {
  function lineHeight() {
    const value = getComputedStyle(document.documentElement).getPropertyValue("--line-height");
    return parseFloat(value) || 24;
  }

  function setUp(run) {
    const el = (id) => document.getElementById(id);
    const slider = el("slider");
    const status = el("status");
    const list = el("transcript");
    const rowsBox = el("transcript-rows");
    const steps = run.steps;
    const rowH = lineHeight();
    rowsBox.style.height = (steps + (run.problem ? 1 : 0)) * rowH + "px";
    const lastLine = run.problem ? run.problem.line : steps > 0 ? run.records[steps - 1].line : 0;
    rowsBox.style.setProperty("--line-digits", String(lastLine).length);
    slider.min = steps > 0 ? "1" : "0";
    slider.max = String(steps);
    slider.setAttribute("aria-valuetext", "");
    let current = 0;
    let shown = [-1, -1];

    function renderList(force) {
      const range = page.transcript.inView(run, list, rowH);
      if (!force && range[0] === shown[0] && range[1] === shown[1]) {
        return;
      }
      shown = range;
      page.transcript.renderList(run, rowsBox, rowH, current, range);
    }

    function show(step, how) {
      step = Math.max(steps > 0 ? 1 : 0, Math.min(steps, step));
      current = step;
      slider.value = String(step);
      slider.setAttribute("aria-valuetext", `line ${step} of ${steps}`);
      status.textContent = `line ${step} of ${steps}`;
      el("memory-line").textContent = String(step > 0 ? run.records[step - 1].line : 0);
      el("first").disabled = el("back").disabled = step <= 1;
      el("forward").disabled = el("last").disabled = step >= steps;
      const memory = page.memory.drawMemory(run, step);
      el("memory").innerHTML = memory.svg;
      el("addresses").innerHTML = page.memory.addressTable(memory.table);
      el("lifetimes").innerHTML = page.lifetimes.drawLifetimes(run, step);
      el("current").innerHTML = page.transcript.describe(run, step);
      const top = (step - 1) * rowH;
      if (top < list.scrollTop || top + rowH > list.scrollTop + list.clientHeight) {
        list.scrollTop = Math.max(0, top - list.clientHeight / 2);
      }
      renderList(true);
      if (how !== "hash" && steps > 0) {
        history.replaceState(null, "", "#line=" + step);
      }
      if (how === "click") {
        const button = rowsBox.querySelector(`[data-step="${step}"]`);
        if (button) {
          button.focus();
        }
      }
    }

    function fromHash() {
      const match = /^#line=(\d+)$/.exec(location.hash);
      return match ? Number(match[1]) : null;
    }

    el("first").addEventListener("click", () => show(1));
    el("back").addEventListener("click", () => show(current - 1));
    el("forward").addEventListener("click", () => show(current + 1));
    el("last").addEventListener("click", () => show(steps));
    slider.addEventListener("input", () => show(Number(slider.value)));
    list.addEventListener("scroll", () => renderList(false));
    rowsBox.addEventListener("click", (event) => {
      const button = event.target.closest("[data-step]");
      if (button) {
        show(Number(button.dataset.step), "click");
      }
    });
    document.addEventListener("keydown", (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) {
        return;
      }
      // The slider moves itself with these keys and says so with "input".
      if (event.target === slider) {
        return;
      }
      const moves = { ArrowLeft: current - 1, ArrowRight: current + 1, Home: 1, End: steps };
      if (event.key in moves) {
        event.preventDefault();
        show(moves[event.key], event.target.closest && event.target.closest("[data-step]") ? "click" : "key");
      }
    });
    window.addEventListener("hashchange", () => {
      const step = fromHash();
      if (step !== null && step !== current) {
        show(step, "hash");
      }
    });
    const start = fromHash();
    show(start === null ? 1 : start, start === null ? "start" : "hash");
    if (start !== null && String(start) !== String(current)) {
      history.replaceState(null, "", "#line=" + current);
    }
  }

  page.controls = { setUp };
})((globalThis.gridPage = globalThis.gridPage || {}));
