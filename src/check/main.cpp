// SPDX-License-Identifier: MIT
// grid_check: builds a learner's two containers against the demonstration's
// driver and the scenario drivers, and reports each scenario's run.
#include "../version_text.h"
#include "check_arguments.h"
#include "output_buffer.h"
#include "report_views.h"
#include "submission_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Carries the program from its command line to its exit status. Help, version and usage errors end
// it early; otherwise each submission is checked, and its report written and flushed, before the
// next one starts. The status can only rise on the way, from all_passed through not_all_passed to
// usage_error, while a failed write to standard output ends the program at once.
constexpr int all_passed = 0;
constexpr int not_all_passed = 1;
constexpr int usage_error = 2;

int show(const std::string& text)
{
    // fwrite may only fill stdio's buffer, so a full disk can show as late as the fflush; both
    // must succeed.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) {
        std::fprintf(stderr, "grid_check: cannot write to standard output\n");
        return usage_error;
    }
    return all_passed;
}

} // namespace

int main(int argc, char** argv)
{
    const CheckArguments arguments = parse_check_arguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.outcome) {
    case CheckArguments::Outcome::help:
        return show(check_help);
    case CheckArguments::Outcome::version:
        return show(version_text("grid_check"));
    case CheckArguments::Outcome::usage_error:
        std::fprintf(stderr, "grid_check: %s\nTry 'grid_check --help' for more information.\n",
                     arguments.problem.c_str());
        return usage_error;
    case CheckArguments::Outcome::check:
        break;
    }
    CheckSettings settings;
    const char* const cxx = std::getenv("CXX");
    settings.compiler = compiler_words(cxx);
    settings.compiler_text = cxx != nullptr && *cxx != '\0' ? cxx : "c++";
    settings.seconds = arguments.seconds;

    int status = all_passed;
    std::vector<std::string> summaries;
    for (const Submission& submission : arguments.submissions) {
        const Report report = check_submission(submission, settings);
        OutputBuffer out(stdout);
        if (arguments.json) {
            write_json(out, report);
        } else {
            // summaries is still empty at the first report, so the blank line falls between
            // reports. The JSON form gets none and stays one object a line.
            if (!summaries.empty()) {
                out.append('\n');
            }
            write_text(out, report);
        }
        if (!out.flush() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "grid_check: cannot write the report to standard output\n");
            return usage_error;
        }
        summaries.push_back(summary_line(report));
        // A tool error does not stop the loop. It also outranks a failed scenario: a failing
        // submission, a tool error and another failing one give 1, 2 and still 2.
        if (report.tool_error) {
            std::fprintf(stderr, "grid_check: %s\n", report.error.c_str());
            status = usage_error;
        } else if (!report.passed() && status == all_passed) {
            status = not_all_passed;
        }
    }
    // Many submissions end with their summary lines together.
    if (!arguments.json && summaries.size() > 1) {
        // A single submission needs no such list, as write_text already ends its report with the
        // same line.
        OutputBuffer out(stdout);
        out.append("\nSummary\n");
        for (const std::string& summary : summaries) {
            out.append("  " + summary + "\n");
        }
        if (!out.flush() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "grid_check: cannot write the report to standard output\n");
            return usage_error;
        }
    }
    return status;
}
