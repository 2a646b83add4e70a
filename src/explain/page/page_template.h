#ifndef GRID_PAGE_TEMPLATE_H
#define GRID_PAGE_TEMPLATE_H

#include <string_view>

// The page of a run, split where the model goes: write head, then the model's
// JSON records (each ending in "\n"), then tail.
namespace page {
// Everything up to and including the opening tag of the grid-model script and
// its "\n".
extern const std::string_view head;
// From the closing tag of the grid-model script to the end of the page.
extern const std::string_view tail;
} // namespace page

#endif
