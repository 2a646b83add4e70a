// SPDX-License-Identifier: MIT
#ifndef GRID_LAB_ARGUMENTS_H
#define GRID_LAB_ARGUMENTS_H

#include "mistake.h"

#include <cstdint>
#include <string>
#include <vector>

// What grid_lab is asked to do.
struct LabRun {
    std::int32_t rows = 0;
    std::int32_t length = 0;
    std::uint64_t fail_request = 0; // the request to fail, from 1; 0 fails none
    bool requests = false;          // write the allocator's view on standard error
    Mistakes mistakes;              // the ownership mistakes the containers make
};

struct LabArguments {
    enum class Outcome { run, help, version, usage_error };
    Outcome outcome = Outcome::usage_error;
    LabRun run;
    std::string problem; // for a usage error, what was wrong
};

// The usage and what each option does, as --help shows it.
extern const char* const lab_help;

// The words after the program's name. Options and operands come in any order;
// an option's value follows it as the next word or after "="; "--" ends the
// options. A word that begins with "-" and a digit is a number, not an option.
// -h and --help, or --version, anywhere before "--" answer alone.
LabArguments parse_lab_arguments(const std::vector<std::string>& words);

#endif
