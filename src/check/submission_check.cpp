// SPDX-License-Identifier: MIT
#include "submission_check.h"

#include "check_sources.h"
#include "process.h"
#include "run_reading.h"
#include "scenarios.h"
#include "workspace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

namespace {

// A compiler is given longer than a learner's run: it builds the library too.
constexpr int compile_seconds = 300;

const std::array<const char*, 2> drivers = {"demonstration", "scenario"};

// The first line of the compiler's output that holds what, or nothing.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): where to look, then what for
std::string first_line_with(std::string_view output, std::string_view what)
{
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) {
            end = output.size();
        }
        const std::string_view line = output.substr(at, end - at);
        if (line.find(what) != std::string_view::npos) {
            return std::string(line);
        }
        at = end + 1;
    }
    return {};
}

// The compiler's first error line, or its first line when none says "error".
std::string first_error(std::string_view output)
{
    const std::string error = first_line_with(output, "error");
    return error.empty() ? first_line_with(output, "") : error;
}

std::int64_t lines_with(std::string_view output, std::string_view what)
{
    std::int64_t count = 0;
    for (std::size_t at = output.find(what); at != std::string_view::npos; at = output.find(what, at + 1)) {
        ++count;
    }
    return count;
}

class Checker {
public:
    Checker(const Workspace& workspace, const CheckSettings& settings) : workspace_(workspace), settings_(settings) {}

    // Compiles words with the compiler; output: what it said.
    bool compile(const std::vector<std::string>& words, std::string& output) const
    {
        std::vector<std::string> argv = settings_.compiler;
        argv.insert(argv.end(), words.begin(), words.end());
        const std::string log = workspace_.path("compiler.txt");
        const Ended ended = run_process(argv, log, compile_seconds);
        if (!read_file(log, output)) {
            output.clear();
        }
        if (!ended.started) {
            output = "cannot run the compiler " + settings_.compiler_text;
        } else if (ended.timed_out) {
            output = "the compiler " + ended_text(ended, compile_seconds);
        }
        return ended.exited && ended.status == 0;
    }

    // A driver built with the containers in folder, and the library; a
    // learner's build also finds what else the headers include beside them.
    bool build(const std::string& folder, const char* driver, const std::vector<std::string>& beside,
               std::string& output) const
    {
        std::vector<std::string> words = {"-std=c++17", "-O0", "-g"};
        if (!beside.empty()) {
            words.insert(words.end(), {"-Wall", "-Wextra"});
        }
        words.insert(words.end(), {"-I", workspace_.path(folder), "-I", workspace_.path("drivers")});
        for (const std::string& place : beside) {
            words.insert(words.end(), {"-I", place});
        }
        words.insert(words.end(), {workspace_.path(std::string("drivers/") + driver + ".cpp"),
                                   workspace_.path("requests.o"), "-o", workspace_.path(folder + "_" + driver)});
        return compile(words, output);
    }

    // Runs the driver built with folder's containers; text: what it wrote.
    Ended run(const std::string& folder, const Scenario& scenario, const std::string& form, std::string& text) const
    {
        std::vector<std::string> argv = {workspace_.path(folder + "_" + scenario.program)};
        argv.insert(argv.end(), scenario.args.begin(), scenario.args.end());
        argv.push_back(form);
        Environment environment;
        environment.emplace_back("GRID_FAIL_REQUEST",
                                 scenario.fail_request > 0
                                     ? std::optional<std::string>(std::to_string(scenario.fail_request))
                                     : std::nullopt);
        environment.emplace_back("GRID_CHECK_NOTE", note_path());
        std::error_code ignored;
        std::filesystem::remove(note_path(), ignored);
        const std::string output = transcript_path(folder);
        const Ended ended = run_process(argv, output, settings_.seconds, environment);
        if (!read_file(output, text)) {
            text.clear();
        }
        return ended;
    }

    [[nodiscard]] std::string transcript_path(const std::string& folder) const
    {
        return workspace_.path(folder + "_run.txt");
    }
    [[nodiscard]] std::string path(const std::string& name) const
    {
        return workspace_.path(name);
    }
    [[nodiscard]] bool write(const std::string& name, const std::string& text) const
    {
        return workspace_.write(name, text);
    }
    // Where the scenario driver says it was given an index outside.
    [[nodiscard]] std::string note_path() const
    {
        return workspace_.path("note.txt");
    }

private:
    const Workspace& workspace_;
    const CheckSettings& settings_;
};

// A run crashed when it did not end by exit where the project's own run of
// the scenario did, or ended by another signal; one that exits where the
// project's own is ended by the runtime (an uncaught exception) differs in
// its lines instead.
bool crashed(const Ended& run, const Ended& reference)
{
    if (run.timed_out || run.wrote_too_much) {
        return true;
    }
    return !run.exited && (reference.exited || run.status != reference.status);
}

Verdict verdict_of(const ScenarioResult& result, bool crash, const RunReading& reading)
{
    if (crash) {
        return Verdict::crashed;
    }
    if (!reading.consistent) {
        return Verdict::departs;
    }
    if (!result.faults.empty()) {
        return Verdict::faults;
    }
    return result.difference.line != 0 ? Verdict::departs : Verdict::passes;
}

void replace_all(std::string& text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

std::string file_name(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string folder_of(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The learner's headers under their own names, so that one includes the
// other as it does, and array1d.h and array2d.h, which the drivers include,
// including them where their names differ.
bool lay_out(const Workspace& workspace, const Submission& submission, const std::string& array1d,
             const std::string& array2d)
{
    const std::string row = file_name(submission.array1d);
    const std::string grid = file_name(submission.array2d);
    bool written = workspace.write("learner/" + row, array1d) && workspace.write("learner/" + grid, array2d);
    if (row != "array1d.h") {
        written = written && workspace.write("learner/array1d.h", "#include \"" + row + "\"\n");
    }
    if (grid != "array2d.h") {
        written = written && workspace.write("learner/array2d.h", "#include \"" + grid + "\"\n");
    }
    written = written && workspace.write("reference/array1d.h", "#include \"grid_demo/array1d.h\"\n") &&
              workspace.write("reference/array2d.h", "#include \"grid_demo/array2d.h\"\n");
    for (const check_sources::File& file : check_sources::files) {
        written = written && workspace.write(file.name, file.text);
    }
    return written;
}

// Builds the requests library and both drivers with the project's own
// containers, which must build; then the drivers with the learner's, into
// the report. False when grid_check's own means fail.
bool build_all(const Checker& checker, const Submission& submission, const CheckSettings& settings, Report& report)
{
    const std::vector<std::string> beside = {folder_of(submission.array1d), folder_of(submission.array2d)};
    std::string output;
    if (!checker.compile({"-std=c++17", "-O1", "-c", "-I", checker.path("requests"),
                          checker.path("requests/grid_requests.cpp"), "-o", checker.path("requests.o")},
                         output)) {
        report.error = "cannot build the requests library with " + settings.compiler_text + ": " + first_error(output);
        return false;
    }
    for (const char* driver : drivers) {
        if (!checker.build("reference", driver, {}, output)) {
            report.error = "cannot build the project's own containers with " + settings.compiler_text + ": " +
                           first_line_with(output, "");
            return false;
        }
        Build build;
        build.program = driver;
        build.compiled = checker.build("learner", driver, beside, output);
        // The compiler names the copies it was given: the learner knows the files by their own paths.
        replace_all(output, checker.path("learner/") + file_name(submission.array1d), submission.array1d);
        replace_all(output, checker.path("learner/") + file_name(submission.array2d), submission.array2d);
        replace_all(output, checker.path("drivers/"), "");
        build.warnings = lines_with(output, "warning:");
        build.first_warning = first_line_with(output, "warning:");
        if (!build.compiled) {
            build.first_error = first_error(output);
        }
        report.builds.push_back(build);
    }
    return true;
}

bool compiled(const Report& report, const std::string& driver)
{
    return std::any_of(report.builds.begin(), report.builds.end(), [&driver](const Build& build) {
        return build.program == driver && build.compiled;
    });
}

// The form of the learner's addresses, into the report, and the number of
// requests a 2 x 2 run makes: the learner's, or the project's own when the
// learner's run makes none.
std::int64_t learn_the_run(const Checker& checker, Report& report)
{
    report.address_form = "full";
    std::string text;
    std::int64_t requests = 0;
    const std::vector<Scenario> sizes = scenarios(0);
    if (compiled(report, "demonstration")) {
        checker.run("learner", sizes.at(0), "full", text);
        report.address_form = address_form(text);
        checker.run("learner", sizes.at(1), report.address_form, text);
        requests = requests_made(text);
    }
    if (requests == 0) {
        checker.run("reference", sizes.at(1), "full", text);
        requests = requests_made(text);
    }
    return requests;
}

ScenarioResult run_scenario(const Checker& checker, const Scenario& scenario, const Report& report, int seconds)
{
    ScenarioResult result;
    result.name = scenario.name;
    result.description = scenario.description;
    if (!compiled(report, scenario.program)) {
        result.verdict = Verdict::does_not_compile;
        for (const Build& build : report.builds) {
            result.reading = build.program == scenario.program ? build.first_error : result.reading;
        }
        return result;
    }
    std::string reference;
    std::string text;
    const Ended expected = checker.run("reference", scenario, "full", reference);
    const Ended ended = checker.run("learner", scenario, report.address_form, text);
    result.ended = ended_text(ended, seconds);
    result.exited = ended.exited;
    result.status = ended.status;
    result.timed_out = ended.timed_out;
    // Read as the program's addresses are written: in their low 32 bits,
    // the library's alike.
    const bool low32 = report.address_form == "low32" && checker.write("low32_run.txt", library_lines_in_low32(text));
    const RunReading reading =
        read_transcript(low32 ? checker.path("low32_run.txt") : checker.transcript_path("learner"));
    result.faults = reading.faults;
    std::string note;
    const bool let_through = !scenario.let_through.empty() && read_file(checker.note_path(), note) && !note.empty();
    if (let_through) {
        // Where the index check's line was due: after the run's last line.
        result.faults.push_back(FoundFault{line_count(text) + 1, "index_let_through", scenario.let_through});
    }
    result.possible = reading.possible;
    result.reading = reading.problem;
    if (scenario.held_to_reference) {
        result.difference = first_difference(text, reference);
    }
    result.verdict = verdict_of(result, crashed(ended, expected), reading);
    const Difference& differs = result.difference;
    const bool at_its_step = differs.after_the_cells && differs.found.rfind(scenario.hint_found, 0) == 0 &&
                             differs.expected.rfind(scenario.hint_expected, 0) == 0;
    if (result.verdict != Verdict::passes && at_its_step && !let_through) {
        result.hint = scenario.hint;
    }
    return result;
}

} // namespace

Report check_submission(const Submission& submission, const CheckSettings& settings)
{
    Report report;
    report.submission = submission.name;
    report.array1d = submission.array1d;
    report.array2d = submission.array2d;
    report.compiler = settings.compiler_text;
    std::string array1d;
    std::string array2d;
    for (const auto& [path, text] :
         {std::pair{&submission.array1d, &array1d}, std::pair{&submission.array2d, &array2d}}) {
        if (!read_file(*path, *text)) {
            report.error = "cannot read " + *path + ": " + std::strerror(errno);
            return report;
        }
    }
    // From here on, a failure is grid_check's own.
    const Workspace workspace;
    const Checker checker(workspace, settings);
    if (!workspace.made()) {
        report.error = std::string("cannot make a folder to build in: ") + std::strerror(workspace.error());
    } else if (!lay_out(workspace, submission, array1d, array2d)) {
        report.error = "cannot write the files to build in the folder " + workspace.path("");
    } else if (build_all(checker, submission, settings, report)) {
        for (const Scenario& scenario : scenarios(learn_the_run(checker, report))) {
            report.scenarios.push_back(run_scenario(checker, scenario, report, settings.seconds));
        }
        return report;
    }
    report.tool_error = true;
    return report;
}
