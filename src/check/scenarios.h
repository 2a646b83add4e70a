// SPDX-License-Identifier: MIT
#ifndef GRID_CHECK_SCENARIOS_H
#define GRID_CHECK_SCENARIOS_H

#include <cstdint>
#include <string>
#include <vector>

// One run grid_check makes of a submission's containers.
struct Scenario {
    std::string name;
    std::string description;
    std::string program;           // the driver: "demonstration" or "scenario"
    std::vector<std::string> args; // before the address form
    std::int64_t fail_request = 0; // 0: no request fails
    std::string hint;              // what a difference past the cells' lines means here
    // The hint is said where the line found, or the line expected, starts so.
    std::string hint_found;
    std::string hint_expected;
    std::string let_through; // an index outside, given back: the fault in words ("": none asked)
    // Whether the run is held to the project's own, line by line. A storage
    // failure is not: the project's containers undo what they built, where
    // the exercise's own let the failure end the run.
    bool held_to_reference = true;
};

// The lessons' grid sizes, the scenario drivers' own steps, and a failed
// request of each number of a 2 x 2 grid's run, which makes `requests`.
std::vector<Scenario> scenarios(std::int64_t requests);

// The most failing requests tried: a run that makes more is not the exercise's.
constexpr std::int64_t most_failing_requests = 32;

#endif
