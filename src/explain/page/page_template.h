// SPDX-License-Identifier: MIT
#ifndef GRID_PAGE_TEMPLATE_H
#define GRID_PAGE_TEMPLATE_H

#include <string_view>
#include <vector>

// The page of a run, split where the model goes: write head, then the model's
// JSON records (each ending in "\n"), then tail. Each is kept in pieces, to be
// written in order: no compiler need accept a string literal as long as the
// page's scripts.
namespace page {
// Everything up to and including the opening tag of the grid-model script and
// its "\n".
extern const std::vector<std::string_view> head;
// From the closing tag of the grid-model script to the end of the page.
extern const std::vector<std::string_view> tail;
} // namespace page

#endif
