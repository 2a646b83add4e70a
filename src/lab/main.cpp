// SPDX-License-Identifier: MIT
// grid_lab ROWS LENGTH [--fail-request N] [--requests] [--mistake NAME]...:
// grid_demo's very run on a grid of other dimensions, with its storage
// requests counted, failed or told on request.
#include "../version_text.h"
#include "demo.h"
#include "lab_arguments.h"
#include "mistaken_demo.h"
#include "request_control.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Set from the command line before the run.
std::int32_t MAX_X = 0;
std::int32_t MAX_Y = 0;

namespace {

constexpr int usage_status = 2;

std::uint64_t request_to_fail = 0;

// Also runs when an invalid index ends the run through exit. Every run asks
// for its block of rows, so a run without a request ran on an allocator that
// replaced this program's own, as valgrind's memcheck does.
void tell_how_the_requests_went()
{
    const grid_requests::Tally tally = grid_requests::tally();
    if (tally.made == 0) {
        std::fflush(stdout);
        std::fputs("grid_lab: no storage request was seen: another allocator took them"
                   " (under valgrind, run it with --soname-synonyms=somalloc=nouserintercepts)\n",
                   stderr);
    } else if (request_to_fail != 0 && !tally.any_failed) {
        std::fflush(stdout);
        std::fprintf(stderr, "grid_lab: no request failed: the run made %" PRIu64 " requests\n", tally.made);
    }
}

// The help or the version, which only standard output can fail; the
// system's reason follows the message, as errno gives it where the write
// failed.
int show(const std::string& text, const char* what)
{
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        const int error = errno;
        std::fprintf(stderr, "grid_lab: the %s could not be written to standard output%s%s\n", what,
                     error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    // The lab runs the account itself: quiet, and without GRID_FAIL_REQUEST,
    // until the run starts.
    grid_requests::start(0, false, false);
    const std::vector<std::string> words(argv + 1, argv + argc);
    const LabArguments arguments = parse_lab_arguments(words);
    if (arguments.outcome == LabArguments::Outcome::help) {
        return show(lab_help, "help");
    }
    if (arguments.outcome == LabArguments::Outcome::version) {
        return show(version_text("grid_lab"), "version");
    }
    if (arguments.outcome == LabArguments::Outcome::usage_error) {
        std::fprintf(stderr, "grid_lab: %s\nTry 'grid_lab --help' for more information.\n", arguments.problem.c_str());
        return usage_status;
    }
    MAX_X = arguments.run.rows;
    MAX_Y = arguments.run.length;
    request_to_fail = arguments.run.fail_request;
    std::atexit(tell_how_the_requests_went);
    const Mistakes mistakes = arguments.run.mistakes;
    grid_requests::start(arguments.run.fail_request, arguments.run.requests, mistakes.any());
    const int status = mistakes.any() ? run_mistaken_demo(mistakes) : run_demo();
    grid_requests::finish();
    return status;
}
