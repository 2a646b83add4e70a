// SPDX-License-Identifier: MIT
#ifndef GRID_REQUESTS_REQUEST_CONTROL_H
#define GRID_REQUESTS_REQUEST_CONTROL_H

#include <cstdint>

// The storage requests' account, for a program that runs it itself, as
// grid_lab does. A program that only links the library never calls these:
// the library then tells every array request and give-back from before main
// to the end, keeps every block given back in quarantine, fails the request
// GRID_FAIL_REQUEST names and, at exit, tells every block still held.
namespace grid_requests {

// From now on, counts every array request from 1; request fail_at (0: none)
// throws std::bad_alloc. With tell, writes one line on standard error for
// each request and each block given back, after flushing standard output so
// that the lines stand in their true place among the transcript's.
// With quarantine, keeps every block given back until finish(), so that no
// block is handed out twice and a row that still points into one touches
// nothing else, and passes on no give-back of storage not held or not at the
// start of a request, saying so with tell. The program's own exit then tells
// nothing: that is finish()'s.
void start(std::uint64_t fail_at, bool tell, bool quarantine);

// The run has returned: with quarantine, tells every block still held (with
// tell) and frees every block the quarantine kept and every block of the
// run's requests still held; blocks taken before start() are left to their
// owners.
void finish();

struct Tally {
    std::uint64_t made = 0; // requests since start()
    bool any_failed = false;
};

Tally tally();

} // namespace grid_requests

#endif
