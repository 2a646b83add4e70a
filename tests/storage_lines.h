// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_STORAGE_LINES_H
#define GRID_TESTS_STORAGE_LINES_H

#include "form_regex.h"
#include "trace_forms.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

// The lines grid_lab --requests writes on standard error among the
// transcript's: "grid_lab: request N: B bytes at ADDRESS", "grid_lab: request
// N: B bytes: fails" and "grid_lab: give back ADDRESS", read by the table's
// forms of them.
struct StorageLine {
    enum class Kind { none, request, failed_request, give_back };
    Kind kind = Kind::none; // none: a line of the transcript or another message
    std::uint64_t number = 0;
    std::uint64_t bytes = 0;
    std::string address;
};

inline StorageLine storage_line(const std::string& line)
{
    static const std::regex request(form_regex(trace_forms::request));
    static const std::regex failed_request(form_regex(trace_forms::request_fails));
    static const std::regex give_back(form_regex(trace_forms::give_back));
    std::smatch match;
    StorageLine parsed;
    const bool handed_out = std::regex_match(line, match, request);
    if (handed_out || std::regex_match(line, match, failed_request)) {
        parsed.kind = handed_out ? StorageLine::Kind::request : StorageLine::Kind::failed_request;
        parsed.number = std::stoull(match[1]);
        parsed.bytes = std::stoull(match[2]);
        if (handed_out) {
            parsed.address = match[3];
        }
    } else if (std::regex_match(line, match, give_back)) {
        parsed.kind = StorageLine::Kind::give_back;
        parsed.address = match[1];
    }
    return parsed;
}

// The requests among the lines, failed ones included, in order.
inline std::vector<StorageLine> requests_of(const std::vector<std::string>& lines)
{
    std::vector<StorageLine> requests;
    for (const std::string& line : lines) {
        const StorageLine parsed = storage_line(line);
        if (parsed.kind == StorageLine::Kind::request || parsed.kind == StorageLine::Kind::failed_request) {
            requests.push_back(parsed);
        }
    }
    return requests;
}

// The lines that are not the allocator's.
inline std::vector<std::string> without_storage_lines(const std::vector<std::string>& lines)
{
    std::vector<std::string> rest;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(rest), [](const std::string& line) {
        return storage_line(line).kind == StorageLine::Kind::none;
    });
    return rest;
}

// The first fault in the account of the blocks, or "" when every block handed
// out was given back exactly once and nothing else was given back. An address
// may be handed out again once it has been given back.
inline std::string storage_fault(const std::vector<std::string>& lines)
{
    std::set<std::string> held;
    for (const std::string& line : lines) {
        const StorageLine parsed = storage_line(line);
        if (parsed.kind == StorageLine::Kind::request && !held.insert(parsed.address).second) {
            return parsed.address + " handed out while still held";
        }
        if (parsed.kind == StorageLine::Kind::give_back && held.erase(parsed.address) == 0) {
            return parsed.address + " given back but not held";
        }
    }
    return held.empty() ? "" : *held.begin() + " never given back";
}

#endif
