// SPDX-License-Identifier: MIT
#include "scenarios.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// What is not set here keeps Scenario's defaults: no failing request, no hint, and held to the
// reference. Callers that need another driver replace program and args afterwards.
Scenario demonstration(const std::string& name, const std::string& description, const char* rows, const char* length)
{
    Scenario scenario;
    scenario.name = name;
    scenario.description = description;
    scenario.program = "demonstration";
    scenario.args = {rows, length};
    return scenario;
}

} // namespace

std::vector<Scenario> scenarios(std::int64_t requests)
{
    // The order matters: learn_the_run takes the first scenario to learn the address form and the
    // second, the 2 x 2 grid, to count requests. New sizes belong after these two.
    std::vector<Scenario> all = {
        demonstration("demonstration", "the demonstration: a 4 x 2 grid", "4", "2"),
        demonstration("two-by-two", "a 2 x 2 grid", "2", "2"),
        demonstration("one-row", "a 1 x 2 grid: reading row 1 asks for the index at the grid's length", "1", "2"),
        demonstration("one-element", "a 2 x 1 grid: reading Element 1 asks for the index at the row's length", "2",
                      "1"),
        demonstration("empty-rows", "a 4 x 0 grid: rows of no Elements", "4", "0"),
    };
    Scenario negative =
        demonstration("negative-length", "a 3 x -1 grid: a row length the storage cannot have", "3", "-1");
    // No line difference is looked for here; the verdict rests on the faults read from the
    // transcript and on whether the run crashed.
    negative.held_to_reference = false;
    all.push_back(negative);

    Scenario self =
        demonstration("self-assignment", "a 2 x 2 grid whose row 0 is assigned to itself once it is filled", "", "");
    self.program = "scenario";
    // This replaces the two sizes given above, which the scenario driver is not passed.
    self.args = {"self-assignment"};
    self.hint = "the row is assigned to itself: a copy here means that operator= does not check for "
                "self-assignment, and the row copies itself onto a block of its own";
    // The hint is shown only when the first differing line lies after the cells and begins with
    // this tag.
    self.hint_found = "[deep_copy]";
    all.push_back(self);

    struct Index {
        const char* name;
        const char* description;
        // Reported as a fault when the driver leaves a note that it was given something back.
        const char* let_through;
    };
    const std::array<Index, 4> indices = {{
        {"row-minus-one", "a 2 x 2 grid asked for row -1",
         "the grid's operator[] gives back row -1 of a grid of 2 rows: its index check lets it through"},
        {"row-at-length", "a 2 x 2 grid asked for row 2, at its length",
         "the grid's operator[] gives back row 2 of a grid of 2 rows: its index check lets it through"},
        {"element-minus-one", "a 2 x 2 grid asked for Element -1 of row 1",
         "the row's operator[] gives back Element -1 of a row of 2 Elements: its index check lets it through"},
        {"element-at-length", "a 2 x 2 grid asked for Element 2 of row 1, at the row's length",
         "the row's operator[] gives back Element 2 of a row of 2 Elements: its index check lets it through"},
    }};
    for (const Index& index : indices) {
        Scenario asked = demonstration(index.name, index.description, "", "");
        asked.program = "scenario";
        // The name is also the driver's argument, so renaming an entry changes what the driver is
        // asked to do.
        asked.args = {index.name};
        asked.let_through = index.let_through;
        // The first letter chooses the container: "row-at-length" blames the grid's operator[],
        // "element-at-length" the row's. A new entry's name must keep to this.
        asked.hint = std::string("the index is outside: ") + (index.name[0] == 'r' ? "the grid's" : "the row's") +
                     " operator[] must say \"Out of index range\" and end the run";
        asked.hint_expected = "Out of index range";
        all.push_back(asked);
    }
    // Numbers start at 1 because 0 means that no request fails. With 5 requests this adds
    // fail-request-1 to fail-request-5, with 40 it stops at 32, and with 0 it adds none, which is
    // how learn_the_run asks for the sizes alone.
    for (std::int64_t n = 1; n <= std::min(requests, most_failing_requests); ++n) {
        const std::string number = std::to_string(n);
        Scenario failing = demonstration("fail-request-" + number,
                                         "a 2 x 2 grid whose storage request " + number + " fails", "2", "2");
        failing.fail_request = n;
        failing.held_to_reference = false;
        all.push_back(failing);
    }
    return all;
}
