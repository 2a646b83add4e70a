// SPDX-License-Identifier: MIT
#ifndef GRID_CHECK_SUBMISSION_CHECK_H
#define GRID_CHECK_SUBMISSION_CHECK_H

#include "report.h"

#include <string>
#include <vector>

// A learner's two headers.
struct Submission {
    std::string name; // as the report names it: the folder, or the first header
    std::string array1d;
    std::string array2d;
};

struct CheckSettings {
    std::vector<std::string> compiler; // the command and its own words, as $CXX gives them
    std::string compiler_text;         // as written
    int seconds = 0;                   // each run's time limit
};

// Builds the submission's containers against every driver, runs each
// scenario and holds it to the same scenario run with the project's own
// containers.
Report check_submission(const Submission& submission, const CheckSettings& settings);

#endif
