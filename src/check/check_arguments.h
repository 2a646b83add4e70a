// SPDX-License-Identifier: MIT
#ifndef GRID_CHECK_ARGUMENTS_H
#define GRID_CHECK_ARGUMENTS_H

#include "submission_check.h"

#include <string>
#include <vector>

// The time each run may take unless --timeout says.
constexpr int default_seconds = 10;

struct CheckArguments {
    enum class Outcome { check, help, version, usage_error };
    Outcome outcome = Outcome::usage_error;
    bool json = false;
    int seconds = default_seconds;
    std::vector<Submission> submissions;
    std::string problem; // for a usage error, what was wrong
};

// The usage and what each option does, as --help shows it.
extern const char* const check_help;

// The words after the program's name: options, then either folders, each
// holding array1d.h and array2d.h, or the two headers themselves.
CheckArguments parse_check_arguments(const std::vector<std::string>& words);

// $CXX split into its words, or c++ when it is unset or blank.
std::vector<std::string> compiler_words(const char* cxx);

#endif
