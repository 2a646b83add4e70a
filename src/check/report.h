// SPDX-License-Identifier: MIT
// What grid_check finds of one submission: its builds and each scenario's
// run, as the text and the JSON report tell them.
#ifndef GRID_CHECK_REPORT_H
#define GRID_CHECK_REPORT_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

enum class Verdict { passes, faults, departs, crashed, does_not_compile };

// One line of a build's compiler output, as the compiler wrote it.
struct Build {
    std::string program; // "demonstration" or "scenario"
    bool compiled = false;
    std::int64_t warnings = 0;
    std::string first_warning; // empty: none
    std::string first_error;   // empty: it compiled
};

struct FoundFault {
    std::int64_t line = 0;
    std::string kind; // as the records name it: "leak", "double_give_back", ...
    std::string text;
};

// The first program line where the run differs from the same scenario run
// with the project's own containers, addresses aside.
struct Difference {
    std::int64_t line = 0; // 0: none
    std::string expected;
    std::string found;
    bool after_the_cells = false; // past the last cell's line of the project's own run
};

struct ScenarioResult {
    std::string name;
    std::string description;
    Verdict verdict = Verdict::passes;
    std::string ended;   // how the run ended: "exit status 0", "signal 11 (...)", ...
    bool exited = false; // else a signal, or the time limit, ended it
    int status = 0;      // the exit status or the signal
    bool timed_out = false;
    std::vector<FoundFault> faults;
    std::vector<FoundFault> possible;
    std::string reading; // grid_explain's reason when no run of the containers can write the transcript
    Difference difference;
    std::string hint; // what the difference means in this scenario; empty: nothing more
};

struct Report {
    std::string submission; // the folder, or the first header's
    std::string array1d;
    std::string array2d;
    std::string compiler;
    std::string address_form; // "full", "low32" or "p"
    std::vector<Build> builds;
    std::vector<ScenarioResult> scenarios;
    std::string error;       // grid_check could not check it: why
    bool tool_error = false; // and it was grid_check's own means that failed, not the submission

    [[nodiscard]] std::int64_t count(Verdict verdict) const
    {
        return std::count_if(scenarios.begin(), scenarios.end(), [verdict](const ScenarioResult& scenario) {
            return scenario.verdict == verdict;
        });
    }
    [[nodiscard]] bool passed() const
    {
        return error.empty() && count(Verdict::passes) == static_cast<std::int64_t>(scenarios.size());
    }
};

const char* verdict_name(Verdict verdict);

#endif
