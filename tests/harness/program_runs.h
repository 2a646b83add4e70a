// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_HARNESS_PROGRAM_RUNS_H
#define GRID_TESTS_HARNESS_PROGRAM_RUNS_H

#include "child_process.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// grid_lab and grid_explain run as a user runs them, in a child process.

using Lines = std::vector<std::string>;

// grid_lab with these words after its name.
inline ChildResult run_lab(const Lines& arguments, Stdout target = Stdout::pipe)
{
    Lines argv = {GRID_LAB_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_program(argv, target);
}

// A file that holds a transcript for as long as the test needs it.
class InputFile {
public:
    explicit InputFile(const std::string& text)
    {
        const int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        std::ofstream(path_, std::ios::binary) << text;
        close(fd);
    }
    ~InputFile()
    {
        unlink(path_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&&) = delete;
    InputFile& operator=(InputFile&&) = delete;

    [[nodiscard]] const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_ = "/tmp/grid_explain_input_XXXXXX";
};

// grid_explain with these options on the transcript, read from a file.
inline ChildResult explain(const std::string& transcript, const Lines& options = {}, Stdout target = Stdout::pipe)
{
    const InputFile input(transcript);
    Lines argv = {GRID_EXPLAIN_PATH};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(input.path());
    return run_program(argv, target);
}

inline std::string join(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Compares with a golden file; with GRID_UPDATE_GOLDEN set, writes it instead.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): what came, then the file it must match
inline void expect_golden(const std::string& actual, const std::string& name)
{
    const std::string path = std::string(GRID_GOLDEN_DIR) + "/" + name;
    if (std::getenv("GRID_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, read_text(path)) << "golden file " << name;
}

#endif
