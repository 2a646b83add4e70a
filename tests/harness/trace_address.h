// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_HARNESS_TRACE_ADDRESS_H
#define GRID_TESTS_HARNESS_TRACE_ADDRESS_H

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

// An address as the trace lines write it. The containers and the programs
// write it with printf's PRIxPTR; grid_explain writes it with number_text.h's
// hex. The tests of the containers and the programs make the text they
// expect here, from printf, so that it does not come from grid_explain's code;
// the tests of grid_explain's parts use number_text.h's hex, which its own
// test holds to every width.
inline std::string hex(std::uintptr_t address)
{
    std::array<char, 2 * sizeof address + 1> text{};
    std::snprintf(text.data(), text.size(), "%" PRIxPTR, address);
    return text.data();
}

#endif
