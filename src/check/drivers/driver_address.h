// SPDX-License-Identifier: MIT
// How a driver writes an address in its own lines: as the containers under
// check write theirs, so that the transcript keeps one form. grid_check
// learns the form from the grid's first line and names it here:
//   full   every hexadecimal digit, as %x of the address as an integer;
//   low32  the low 32 bits, as %x given a pointer writes it on a 64-bit run;
//   p      as %p writes it.
#ifndef GRID_CHECK_DRIVER_ADDRESS_H
#define GRID_CHECK_DRIVER_ADDRESS_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

inline const char* driver_address_form = "full";

// The address as the containers' lines write it, in text of at most 31 characters.
struct DriverAddress {
    char text[32];
};

inline DriverAddress driver_address(const void* address)
{
    DriverAddress written{};
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(address);
    if (std::strcmp(driver_address_form, "p") == 0) {
        std::snprintf(written.text, sizeof written.text, "%p", address);
    } else if (std::strcmp(driver_address_form, "low32") == 0) {
        std::snprintf(written.text, sizeof written.text, "%" PRIxPTR, value & 0xffffffffu);
    } else {
        std::snprintf(written.text, sizeof written.text, "%" PRIxPTR, value);
    }
    return written;
}

#endif
