#ifndef GRID_LAB_STORAGE_REQUESTS_H
#define GRID_LAB_STORAGE_REQUESTS_H

#include <cstdint>

// grid_lab's array allocation (operator new[] and delete[]): it counts the
// storage requests of the run, can fail one of them as exhausted memory does,
// and can tell every request and give-back on standard error.
namespace storage_requests {

// From now on, counts every request; request fail_at (from 1; 0: none) throws
// std::bad_alloc. With tell, writes one line on standard error for each
// request and each block given back, after flushing standard output so that
// the lines stand in their true place among the transcript's.
void start(std::uint64_t fail_at, bool tell);

struct Tally {
    std::uint64_t made = 0; // requests since start()
    bool any_failed = false;
};

Tally tally();

} // namespace storage_requests

#endif
