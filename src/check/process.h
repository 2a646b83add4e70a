// SPDX-License-Identifier: MIT
#ifndef GRID_CHECK_PROCESS_H
#define GRID_CHECK_PROCESS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a program run by grid_check ended.
struct Ended {
    bool started = true;         // false: it could not be run at all
    bool exited = false;         // through exit, or a return from main
    int status = 0;              // the exit status, or the signal that ended it
    bool timed_out = false;      // killed at the time limit
    bool wrote_too_much = false; // stopped at the limit of its output
};

// Names to set in the program's environment, each to its value, or to take
// out of it when it has none.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

constexpr long megabyte = 1024L * 1024L;
// The most a program may write before it is stopped, in bytes.
constexpr long output_limit = 64L * megabyte;

// Runs argv[0] (looked up in PATH when it has no slash), with no shell in
// between, its standard output and standard error both going to
// output_file, in the order written, and its standard input from
// /dev/null. It runs in a process group of its own, all of which is killed
// after `seconds`.
Ended run_process(const std::vector<std::string>& argv, const std::string& output_file, int seconds,
                  const Environment& environment = {});

// How a run ended, in words that follow "the run": "ended with exit status 3",
// "ended with signal 11 (Segmentation fault)", "was still running after 10 s, and was killed", ...
std::string ended_text(const Ended& ended, int seconds);

#endif
