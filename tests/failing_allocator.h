#ifndef GRID_TESTS_FAILING_ALLOCATOR_H
#define GRID_TESTS_FAILING_ALLOCATOR_H

#include <vector>

// This test program's array allocation can be armed to fail its n-th request
// with std::bad_alloc, and keeps account of the blocks it hands out while
// armed.
namespace failing_allocator {

struct Account {
    int requests = 0;                  // array allocations asked for while armed
    int live = 0;                      // of the blocks handed out, those not given back
    int double_releases = 0;           // blocks given back more than once
    std::vector<const void*> released; // the blocks given back, in order
};

// From now on, request number fail_at_request (counting from 1) fails; 0
// fails none.
void arm(int fail_at_request);

// Stops failing and counting, and tells what happened since arm().
Account disarm();

} // namespace failing_allocator

#endif
