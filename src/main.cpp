// SPDX-License-Identifier: MIT
#include "demo.h"

#include <cstdint>

// Defines two mutable globals and returns run_demo's result as the exit status.
std::int32_t MAX_X = 4;
std::int32_t MAX_Y = 2;

int main()
{
    return run_demo();
}
