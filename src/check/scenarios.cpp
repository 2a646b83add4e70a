// SPDX-License-Identifier: MIT
#include "scenarios.h"

#include <algorithm>

namespace {

Scenario demonstration(const char* name, const char* description, const char* rows, const char* length)
{
    return Scenario{name, description, "demonstration", {rows, length}, 0, ""};
}

} // namespace

std::vector<Scenario> scenarios(std::int64_t requests)
{
    std::vector<Scenario> all = {
        demonstration("demonstration", "the demonstration: a 4 x 2 grid", "4", "2"),
        demonstration("two-by-two", "a 2 x 2 grid", "2", "2"),
        demonstration("one-row", "a 1 x 2 grid: reading row 1 asks for the index at the grid's length", "1", "2"),
        demonstration("one-element", "a 2 x 1 grid: reading Element 1 asks for the index at the row's length", "2",
                      "1"),
        demonstration("empty-rows", "a 4 x 0 grid: rows of no Elements", "4", "0"),
        Scenario{"negative-length",
                 "a 3 x -1 grid: a row length the storage cannot have",
                 "demonstration",
                 {"3", "-1"},
                 0,
                 "",
                 false},
        Scenario{"self-assignment",
                 "a 2 x 2 grid whose row 0 is assigned to itself once it is filled",
                 "scenario",
                 {"self-assignment"},
                 0,
                 "the row is assigned to itself: a copy here means that operator= does not check for "
                 "self-assignment, and the row copies itself, from a block it may have given back already"},
        Scenario{"row-minus-one",
                 "a 2 x 2 grid read at row -1",
                 "scenario",
                 {"row-minus-one"},
                 0,
                 "row -1 is outside the grid: the grid's operator[] must refuse it"},
        Scenario{"element-minus-one",
                 "a 2 x 2 grid read at Element -1 of row 1",
                 "scenario",
                 {"element-minus-one"},
                 0,
                 "Element -1 is outside the row: the row's operator[] must refuse it"},
    };
    for (std::int64_t n = 1; n <= std::min(requests, most_failing_requests); ++n) {
        const std::string number = std::to_string(n);
        all.push_back(Scenario{"fail-request-" + number,
                               "a 2 x 2 grid whose storage request " + number + " fails",
                               "demonstration",
                               {"2", "2"},
                               n,
                               "",
                               false});
    }
    return all;
}
