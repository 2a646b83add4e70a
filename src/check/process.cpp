// SPDX-License-Identifier: MIT
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The status of a child that could not become the program, as a shell's.
constexpr int cannot_run = 127;

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become(const std::vector<char*>& argv, const char* output_file, const Environment& environment)
{
    // Makes the child the leader of a new group whose id is its own pid, so that kill(-child)
    // reaches it and the descendants that stay in that group.
    setpgid(0, 0);
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(output_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptors 1 and 2 are copies of one open file and share its offset, so the two streams
    // follow each other instead of overwriting.
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0) {
        _exit(cannot_run);
    }
    close(input);
    close(output);
    const rlimit limit{static_cast<rlim_t>(output_limit), static_cast<rlim_t>(output_limit)};
    // The limit survives exec. A write beyond it raises SIGXFSZ, which run_process turns into
    // wrote_too_much.
    setrlimit(RLIMIT_FSIZE, &limit);
    // Changes only the child's copy. It comes before execvp, so a PATH set here also decides where
    // the program is looked up.
    for (const auto& [name, value] : environment) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    execvp(argv.front(), argv.data());
    // execvp returns only on failure. Descriptor 2 is already the output file, so that is where
    // this message goes.
    const char* const said = "grid_check: cannot run the program\n";
    if (write(2, said, std::strlen(said)) < 0) {
        _exit(cannot_run); // nothing more can be said
    }
    _exit(cannot_run);
}

} // namespace

Ended run_process(const std::vector<std::string>& argv, const std::string& output_file, int seconds,
                  const Environment& environment)
{
    // One place more than the words: execvp needs the null pointer that ends the list.
    std::vector<char*> args(argv.size() + 1, nullptr);
    std::transform(argv.begin(), argv.end(), args.begin(), [](const std::string& arg) {
        return const_cast<char*>(arg.c_str()); // NOLINT(cppcoreguidelines-pro-type-const-cast): execvp's type
    });
    std::fflush(nullptr); // nothing of ours may be written twice
    const pid_t child = fork();
    if (child < 0) {
        Ended failed;
        failed.started = false;
        return failed;
    }
    if (child == 0) {
        become(args, output_file.c_str(), environment);
    }
    setpgid(child, child); // as the child does, whichever comes first
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        // waitpid gives 0 while the child runs; an interrupted call is simply tried again.
        if (done < 0 && errno != EINTR) {
            ended.started = false;
            return ended;
        }
        // Tested after waitpid, so a child that has already ended is not counted as late.
        if (std::chrono::steady_clock::now() >= deadline) {
            ended.timed_out = true;
            kill(-child, SIGKILL);
            // Waits without WNOHANG, so that the killed child is reaped and status is filled in.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-child, SIGKILL); // whatever it started and left behind
    if (WIFEXITED(status)) {
        ended.exited = true;
        ended.status = WEXITSTATUS(status);
        // Exit status 127 reads as "not started", whether it came from become or from the program
        // itself.
        ended.started = ended.status != cannot_run;
    } else if (WIFSIGNALED(status)) {
        ended.status = WTERMSIG(status);
        ended.wrote_too_much = ended.status == SIGXFSZ;
    }
    return ended;
}

std::string ended_text(const Ended& ended, int seconds)
{
    // Must come first: a run killed at its limit also carries a signal number and would otherwise
    // be told of as an ordinary signal.
    if (ended.timed_out) {
        return "was still running after " + std::to_string(seconds) + " s, and was killed";
    }
    if (ended.wrote_too_much) {
        return "was stopped as it wrote more than " + std::to_string(output_limit / megabyte) + " MB";
    }
    if (ended.exited) {
        return "ended with exit status " + std::to_string(ended.status);
    }
    return "ended with signal " + std::to_string(ended.status) + " (" + strsignal(ended.status) + ")";
}
