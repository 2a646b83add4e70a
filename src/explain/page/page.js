// SPDX-License-Identifier: MIT
// The page of a run: draws the memory of the grid at each line of the
// transcript from the model that grid_explain embeds in #grid-model, and
// nothing else. The modules before this one each do one part.
"use strict";

(function (page) {
  const run = page.model.fold(page.model.readModel(document.getElementById("grid-model").textContent));
  page.ending.describeEnding(run);
  page.ending.describeNotes(run);
  page.controls.setUp(run);
})(globalThis.gridPage);
