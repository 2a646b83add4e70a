#include "child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(std::string(what) + " failed");
    }
}

std::string read_file(const std::string& path)
{
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    check(file != nullptr, "opening the captured output");
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// Reads both pipes to their ends together, so neither can fill up and stall
// the child.
void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 0;
    for (const pollfd& entry : fds) {
        open_count += entry.fd >= 0 ? 1 : 0;
    }
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open_count;
            }
        }
    }
}

} // namespace

ChildResult run_in_child(const std::function<int()>& body, Stdout target)
{
    char file_name[] = "/tmp/grid_test_stdout_XXXXXX";
    int file_fd = -1;
    if (target == Stdout::file) {
        file_fd = mkstemp(file_name);
        check(file_fd >= 0, "mkstemp");
    }
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    check(pipe(err_pipe) == 0, "pipe");
    if (target == Stdout::pipe) {
        check(pipe(out_pipe) == 0, "pipe");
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
            out_fd = open("/dev/full", O_WRONLY);
        }
        const int null_fd = open("/dev/null", O_RDONLY);
        if (out_fd < 0 || null_fd < 0 || dup2(out_fd, STDOUT_FILENO) < 0 ||
            dup2(err_pipe[1], STDERR_FILENO) < 0 || dup2(null_fd, STDIN_FILENO) < 0) {
            _exit(127);
        }
        for (const int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], file_fd, out_fd, null_fd}) {
            if (fd > STDERR_FILENO) {
                close(fd);
            }
        }
        const int status = body();
        std::cout.flush();
        std::fflush(nullptr);
        _exit(status);
    }

    close(err_pipe[1]);
    if (out_pipe[1] >= 0) {
        close(out_pipe[1]);
    }
    ChildResult result;
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0) {
        check(errno == EINTR, "waitpid");
    }
    result.exited = WIFEXITED(wait_status);
    result.status = result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
    if (target == Stdout::file) {
        close(file_fd);
        result.out = read_file(file_name);
        unlink(file_name);
    }
    return result;
}

std::vector<std::string> ChildResult::out_lines() const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(out.substr(start));
            break;
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

ChildResult run_program(const std::vector<std::string>& argv, Stdout target)
{
    return run_in_child(
        [&argv]() {
            std::vector<char*> args;
            for (const std::string& arg : argv) {
                args.push_back(const_cast<char*>(arg.c_str()));
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            return 127;
        },
        target);
}
