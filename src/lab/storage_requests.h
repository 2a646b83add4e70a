// SPDX-License-Identifier: MIT
#ifndef GRID_LAB_STORAGE_REQUESTS_H
#define GRID_LAB_STORAGE_REQUESTS_H

#include <cstdint>

// grid_lab's allocation (operator new[] and delete[], and the scalar forms,
// which a mistaken delete reaches): it counts the array storage requests of
// the run, can fail one of them as exhausted memory does, and can tell every
// request and give-back on standard error.
namespace storage_requests {

// From now on, counts every array request; request fail_at (from 1; 0: none)
// throws std::bad_alloc. With tell, writes one line on standard error for
// each request and each block given back, after flushing standard output so
// that the lines stand in their true place among the transcript's.
// With quarantine, keeps every block given back until finish(), so that no
// block is handed out twice and a row that still points into one touches
// nothing else, and passes on no give-back of storage not held or not at the
// start of a request, saying so with tell.
void start(std::uint64_t fail_at, bool tell, bool quarantine);

// The run has returned: with quarantine, tells every block still held (with
// tell) and frees every block the quarantine kept.
void finish();

struct Tally {
    std::uint64_t made = 0; // requests since start()
    bool any_failed = false;
};

Tally tally();

} // namespace storage_requests

#endif
