// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_TRACE_NOTES_H
#define GRID_TESTS_TRACE_NOTES_H

#include "grid_demo/array1d.h"
#include "harness/trace_address.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// A child process under test writes notes ("=name value" lines) between the
// trace lines, to tell the test the addresses and values it saw.

inline void note(const char* name, const void* address)
{
    std::printf("=%s %" PRIxPTR "\n", name, trace_address(address));
}

inline void note_value(const char* name, long long value)
{
    std::printf("=%s %lld\n", name, value);
}

// The address a distance of offset bytes past the noted address.
inline std::string hex_plus(const std::string& noted, std::uintptr_t offset)
{
    return hex(static_cast<std::uintptr_t>(std::stoull(noted, nullptr, 16)) + offset);
}

// The notes among the lines, by name; the lines themselves stay as they are, so
// a test can compare them whole, notes included, to pin down the order.
inline std::map<std::string, std::string> notes_of(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> notes;
    for (const std::string& line : lines) {
        const std::size_t blank = line.find(' ');
        if (!line.empty() && line[0] == '=' && blank != std::string::npos) {
            notes[line.substr(1, blank - 1)] = line.substr(blank + 1);
        }
    }
    return notes;
}

#endif
