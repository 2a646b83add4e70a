// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_CHILD_PROCESS_H
#define GRID_TESTS_CHILD_PROCESS_H

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a child process wrote and how it ended.
struct ChildResult {
    std::string out;
    std::string err;
    bool exited = false; // ended through exit (or a return from main)
    int status = -1;     // the exit status if it exited, else the signal

    [[nodiscard]] std::vector<std::string> out_lines() const;
    [[nodiscard]] std::vector<std::string> err_lines() const;
};

// Where the child's standard output goes; standard error is a pipe of its own,
// except with with_stderr: then both streams share one pipe, and out holds
// what came through it in the order it was written (err stays empty). With
// closed, the child starts with no standard output at all.
enum class Stdout { pipe, file, full_device, closed, with_stderr };

// Changes to a program's environment: each name set to its value, or unset
// when it has none.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs body in a forked child with its standard output and standard error
// captured and its standard input read from input_file (by default, nothing);
// the child exits with body's result, so code that ends the process itself
// can be observed from outside.
ChildResult run_in_child(const std::function<int()>& body, Stdout target = Stdout::pipe,
                         const std::string& input_file = "/dev/null");

ChildResult run_program(const std::vector<std::string>& argv, Stdout target = Stdout::pipe,
                        const std::string& input_file = "/dev/null", const Environment& environment = {});

#endif
