// SPDX-License-Identifier: MIT
// Writes the fuzz target's dictionary, from the table of line forms, on
// standard output; tools/check-fuzz hands it to libFuzzer as -dict.
#include "transcript_dictionary.h"

#include <cstdio>

int main()
{
    const std::string text = transcript_dictionary();
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
