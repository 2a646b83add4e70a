// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_SANITIZER_H
#define GRID_TESTS_SANITIZER_H

// Whether this test program runs under AddressSanitizer, whose allocator
// aborts on an impossible size (a negative row count) instead of throwing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif
#else
constexpr bool under_address_sanitizer = false;
#endif

#endif
