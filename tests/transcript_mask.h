// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_TRANSCRIPT_MASK_H
#define GRID_TESTS_TRANSCRIPT_MASK_H

#include <string>

// Replaces each address in a transcript by a symbolic name, so that two runs
// compare equal exactly when their addresses relate to each other in the same
// way. A line that reports a new block ("arr2 new", "[deep_copy] arr1 new", the
// line of Element 0 of a new row, and the lab's "grid_lab: request") names its
// address afresh: @1, @2, ...
// Every other address is written as the nearest named address at or below it
// plus the distance, in bytes: @1, @1+16, @3+4. An address is a run of six or
// more lowercase hexadecimal digits standing between blanks or quotes (as
// in JSON), or before a colon.
std::string mask_addresses(const std::string& transcript);

#endif
