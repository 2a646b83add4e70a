// SPDX-License-Identifier: MIT
// A run's transcript read as grid_explain reads it, and held to the same
// scenario's run with the project's own containers.
#ifndef GRID_CHECK_RUN_READING_H
#define GRID_CHECK_RUN_READING_H

#include "report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RunReading {
    bool read = true;       // false: the transcript's file could not be read
    bool consistent = true; // false: no run of the containers can write it
    std::string problem;    // why not, in grid_explain's words
    std::vector<FoundFault> faults;
    std::vector<FoundFault> possible;
};

// grid_explain's reading of the transcript in the file at path.
RunReading read_transcript(const std::string& path);

// The first line where the program's own lines of run differ from those of
// reference, each address in either masked; the requests library's lines
// are not the program's. Lines are numbered as in run.
Difference first_difference(std::string_view run, std::string_view reference);

// How the containers write an address, from the grid's first line of a run
// whose driver wrote its own in full: "p" with a 0x prefix, "low32" when
// only the low 32 bits of the driver's wider addresses are shown, else "full".
std::string address_form(std::string_view run);

// The run with the address of each requests library's line cut to its low
// 32 bits, as the program's own lines write theirs when they give %x a
// pointer, so that both tell the same block by the same number.
std::string library_lines_in_low32(std::string_view run);

// How many lines run has, the last one whether it ends or not.
std::int64_t line_count(std::string_view run);

// How many storage requests the requests library's lines of run show.
std::int64_t requests_made(std::string_view run);

#endif
