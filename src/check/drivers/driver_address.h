// SPDX-License-Identifier: MIT
// How a driver writes an address in its own lines: as the containers under
// check write theirs, so that the transcript keeps one form. grid_check
// learns the form from the grid's first line and names it here:
//   full   every hexadecimal digit, as %x of the address as an integer;
//   low32  the low 32 bits, as %x given a pointer writes it on a 64-bit run;
//   p      as %p writes it.
#ifndef GRID_CHECK_DRIVER_ADDRESS_H
#define GRID_CHECK_DRIVER_ADDRESS_H

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

inline const char* driver_address_form = "full";

// The address as the containers' lines write it.
struct DriverAddress {
    static constexpr std::size_t longest = 32; // "0x" and 16 digits, with room to spare
    std::array<char, longest> text{};
};

inline DriverAddress driver_address(const void* address)
{
    constexpr std::uintptr_t low_32_bits = 0xFFFFFFFFU;
    DriverAddress written;
    const auto value = reinterpret_cast<std::uintptr_t>(address); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    if (std::strcmp(driver_address_form, "p") == 0) {
        std::snprintf(written.text.data(), written.text.size(), "%p", address);
    } else if (std::strcmp(driver_address_form, "low32") == 0) {
        std::snprintf(written.text.data(), written.text.size(), "%" PRIxPTR, value & low_32_bits);
    } else {
        std::snprintf(written.text.data(), written.text.size(), "%" PRIxPTR, value);
    }
    return written;
}

#endif
