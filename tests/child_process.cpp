// SPDX-License-Identifier: MIT
#include "child_process.h"

#include "text_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The status of a child that could not start the program, as a shell gives it.
constexpr int could_not_run = 127;
constexpr std::size_t chunk = 4096;

void check(bool succeeded, const char* what)
{
    if (!succeeded) {
        throw std::runtime_error(std::string(what) + " failed");
    }
}

// Reads both pipes to their ends together, so neither can fill up and stall
// the child.
void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    // poll skips a negative descriptor and leaves its revents 0, so a pipe that was never made may
    // be passed as -1. Entry k of fds feeds entry k of sinks.
    std::array<pollfd, 2> fds = {pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
    const std::array<std::string*, 2> sinks = {&out, &err};
    auto open_count = std::count_if(fds.begin(), fds.end(), [](const pollfd& entry) {
        return entry.fd >= 0;
    });
    while (open_count > 0) {
        // Waits without a time limit; a signal that interrupts the wait only restarts it.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            pollfd& entry = fds.at(k);
            if (entry.fd < 0 || entry.revents == 0) {
                continue;
            }
            std::array<char, chunk> buffer{};
            const ssize_t got = read(entry.fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks.at(k)->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // A read of 0 bytes means every write end is closed. An error ends the stream too,
                // except EINTR, which leaves the entry for the next round.
                close(entry.fd);
                entry.fd = -1;
                --open_count;
            }
        }
    }
}

// A final newline adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b", and
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

ChildResult run_in_child(const std::function<int()>& body, Stdout target, const std::string& input_file)
{
    std::string file_name = "/tmp/grid_test_stdout_XXXXXX";
    int file_fd = -1;
    if (target == Stdout::file) {
        // mkstemp writes the chosen name over the X's, so file_name later serves to read and
        // remove the file.
        file_fd = mkstemp(file_name.data());
        check(file_fd >= 0, "mkstemp");
    }
    std::array<int, 2> out_pipe = {-1, -1};
    std::array<int, 2> err_pipe = {-1, -1};
    check(pipe(err_pipe.data()) == 0, "pipe");
    if (target == Stdout::pipe) {
        check(pipe(out_pipe.data()) == 0, "pipe");
    }

    // Whatever the test process has buffered must not be written twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        int out_fd = file_fd;
        if (target == Stdout::pipe) {
            out_fd = out_pipe[1];
        } else if (target == Stdout::full_device) {
            // Opening this device succeeds, but each write to it fails as if the disk were full.
            out_fd = open("/dev/full", O_WRONLY);
        } else if (target == Stdout::with_stderr) {
            out_fd = err_pipe[1];
        }
        const bool closed = target == Stdout::closed;
        const int in_fd = open(input_file.c_str(), O_RDONLY);
        // With closed, the standard output step is skipped here and the descriptor is closed
        // further down.
        if ((!closed && (out_fd < 0 || dup2(out_fd, STDOUT_FILENO) < 0)) || in_fd < 0 ||
            dup2(err_pipe[1], STDERR_FILENO) < 0 || dup2(in_fd, STDIN_FILENO) < 0) {
            _exit(could_not_run);
        }
        // The dup2 copies stay open, as descriptors 0 to 2 are spared. Entries of -1 are passed
        // over, and a descriptor listed twice merely fails its second close.
        for (const int unused : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], file_fd, out_fd, in_fd}) {
            if (unused > STDERR_FILENO) {
                close(unused);
            }
        }
        if (closed) {
            close(STDOUT_FILENO);
        }
        const int status = body();
        // _exit flushes no streams and runs no exit handlers, which keeps the test process's own
        // cleanup out of the child; so body's buffered output must be flushed by hand.
        std::cout.flush();
        std::fflush(nullptr);
        _exit(status);
    }

    // The parent has to drop its write ends before draining, or the pipes would never reach their
    // end and drain would wait forever.
    close(err_pipe[1]);
    if (out_pipe[1] >= 0) {
        close(out_pipe[1]);
    }
    ChildResult result;
    // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0) {
        check(errno == EINTR, "waitpid");
    }
    result.exited = WIFEXITED(wait_status);
    result.status = result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
    if (target == Stdout::file) {
        close(file_fd);
        // Read only after the child has ended, so the file holds all that it wrote.
        result.out = read_text(file_name);
        unlink(file_name.c_str());
    }
    if (target == Stdout::with_stderr) {
        // The shared pipe was drained into err while out stayed empty, so the swap moves the text
        // to out and empties err.
        result.out.swap(result.err);
    }
    return result;
}

std::vector<std::string> ChildResult::out_lines() const
{
    return lines_of(out);
}

std::vector<std::string> ChildResult::err_lines() const
{
    return lines_of(err);
}

ChildResult run_program(const std::vector<std::string>& argv, Stdout target, const std::string& input_file,
                        const Environment& environment)
{
    // The words are copied because execv wants writable char pointers, hence the mutable lambda;
    // environment can stay a reference, as run_in_child returns only after the child has ended.
    return run_in_child(
        [words = argv, &environment]() mutable {
            // In the child alone, which runs nothing else.
            for (const auto& [name, value] : environment) {
                if (value ? setenv(name.c_str(), value->c_str(), 1) != 0 : unsetenv(name.c_str()) != 0) {
                    return could_not_run;
                }
            }
            std::vector<char*> args;
            // One extra place for the null pointer that ends execv's argument list.
            args.reserve(words.size() + 1);
            std::transform(words.begin(), words.end(), std::back_inserter(args), [](std::string& word) {
                return word.data();
            });
            args.push_back(nullptr);
            // The first word must be a path, as execv does not search PATH. It returns only on
            // failure, and the child then exits with 127.
            execv(args.front(), args.data());
            return could_not_run;
        },
        target, input_file);
}
