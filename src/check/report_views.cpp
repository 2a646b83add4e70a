// SPDX-License-Identifier: MIT
#include "report_views.h"

#include "json_view.h"

#include <algorithm>
#include <array>
#include <cstddef>

// Puts a finished Report into words: indented text for a person, a JSON object on one line for a
// program, and a summary line that closes both. write_text and write_json go through builds and
// scenarios in the report's order, hand each scenario to tell_scenario or json_scenario, and
// append to the caller's OutputBuffer, leaving the flush to the caller. The verdict names are JSON
// values and, except for does_not_compile, also the words of the text, so renaming one changes
// both forms.
const char* verdict_name(Verdict verdict)
{
    // With no default label, a compiler can warn when a Verdict is added without a name here.
    switch (verdict) {
    case Verdict::passes:
        return "passes";
    case Verdict::faults:
        return "faults";
    case Verdict::departs:
        return "departs";
    case Verdict::crashed:
        return "crashed";
    case Verdict::does_not_compile:
        break;
    }
    return "does_not_compile";
}

namespace {

// The columns of a scenario's line: its verdict, its name, what it is.
constexpr std::size_t name_column = 20;
// Both columns count from the start of the line. The longest verdict, "does not compile", takes 18
// characters with its indent and so still fits before column 20.
constexpr std::size_t description_column = 40;

const char* verdict_words(Verdict verdict)
{
    return verdict == Verdict::does_not_compile ? "does not compile" : verdict_name(verdict);
}

void line(OutputBuffer& out, const std::string& text)
{
    out.append(text);
    out.append('\n');
}

void tell_faults(OutputBuffer& out, const std::vector<FoundFault>& faults, const char* said)
{
    for (const FoundFault& fault : faults) {
        line(out, "      line " + std::to_string(fault.line) + ": " + said + fault.text);
    }
}

void tell_scenario(OutputBuffer& out, const ScenarioResult& scenario)
{
    std::string head = std::string("  ") + verdict_words(scenario.verdict);
    // Pads with blanks and never cuts. "  passes" grows from 8 to 20 characters; a head already
    // past the column grows by one, so that a blank still parts it from what follows.
    head.resize(std::max<std::size_t>(head.size() + 1, name_column), ' ');
    head += scenario.name;
    head.resize(std::max<std::size_t>(head.size() + 1, description_column), ' ');
    head += scenario.description;
    line(out, head);
    // Here reading holds the compiler's error, not grid_explain's reason, and there is no run to
    // tell of, hence the early return.
    if (scenario.verdict == Verdict::does_not_compile) {
        line(out, "      " + scenario.reading);
        return;
    }
    if (scenario.verdict == Verdict::crashed) {
        line(out, "      the run " + scenario.ended);
    }
    tell_faults(out, scenario.faults, "fault: ");
    tell_faults(out, scenario.possible, "possible: ");
    if (!scenario.reading.empty()) {
        line(out, "      grid_explain rejects the transcript: " + scenario.reading);
    }
    // A difference in a scenario that passes is left out of the text; json_scenario gives it
    // whatever the verdict.
    if (scenario.difference.line != 0 && scenario.verdict != Verdict::passes) {
        line(out, "      line " + std::to_string(scenario.difference.line) + ": the project's own containers write \"" +
                      scenario.difference.expected + "\", this run \"" + scenario.difference.found + "\"");
    }
    if (!scenario.hint.empty()) {
        line(out, "      " + scenario.hint);
    }
}

void json_string(OutputBuffer& out, const char* name, const std::string& text)
{
    // The comma comes first, so this can never write an object's first member; callers open the
    // object with another one. The name is written as it stands and must need no escaping.
    out.append(",\"");
    out.append(name);
    out.append("\":");
    write_string(out, text);
}

void json_string_or_null(OutputBuffer& out, const char* name, const std::string& text)
{
    // An empty string means "none" in the report, and null says so in JSON.
    if (text.empty()) {
        out.append(",\"");
        out.append(name);
        out.append("\":null");
        return;
    }
    json_string(out, name, text);
}

void json_faults(OutputBuffer& out, const char* name, const std::vector<FoundFault>& faults)
{
    out.append(",\"");
    out.append(name);
    out.append("\":[");
    bool first = true;
    for (const FoundFault& fault : faults) {
        // The line number opens the object by hand, which gives the json_string calls after it a
        // member to follow.
        out.append(first ? "{\"line\":" : ",{\"line\":");
        first = false;
        out.append_number(fault.line);
        json_string(out, "kind", fault.kind);
        json_string(out, "text", fault.text);
        out.append('}');
    }
    out.append(']');
}

void json_scenario(OutputBuffer& out, const ScenarioResult& scenario)
{
    out.append(R"({"name":)");
    write_string(out, scenario.name);
    json_string(out, "description", scenario.description);
    json_string(out, "verdict", verdict_name(scenario.verdict));
    // A scenario that was not built has no run, so "ended" is null rather than an object of
    // default values.
    if (scenario.verdict == Verdict::does_not_compile) {
        out.append(",\"ended\":null");
    } else {
        out.append(R"(,"ended":{"how":)");
        // The time limit is tested first, because such a run was also ended by a signal. It gets
        // no number, only its text.
        out.append(scenario.timed_out ? "\"time_limit\"" : scenario.exited ? "\"exit\"" : "\"signal\"");
        if (!scenario.timed_out) {
            out.append(scenario.exited ? ",\"status\":" : ",\"signal\":");
            out.append_number(scenario.status);
        }
        json_string(out, "text", scenario.ended);
        out.append('}');
    }
    json_faults(out, "faults", scenario.faults);
    json_faults(out, "possible", scenario.possible);
    // reading has two meanings, told apart by the verdict: it goes to "compiler_error" when the
    // build failed and to "inconsistent" otherwise, and the other member is null.
    json_string_or_null(out, "inconsistent", scenario.verdict == Verdict::does_not_compile ? "" : scenario.reading);
    json_string_or_null(out, "compiler_error", scenario.verdict == Verdict::does_not_compile ? scenario.reading : "");
    if (scenario.difference.line == 0) {
        out.append(",\"differs\":null");
    } else {
        out.append(R"(,"differs":{"line":)");
        out.append_number(scenario.difference.line);
        json_string(out, "expected", scenario.difference.expected);
        json_string(out, "found", scenario.difference.found);
        out.append('}');
    }
    json_string_or_null(out, "hint", scenario.hint);
    out.append('}');
}

} // namespace

std::string summary_line(const Report& report)
{
    // Comes before the counts, which would say nothing useful about a submission that could not be
    // checked.
    if (!report.error.empty()) {
        return report.submission + ": not checked: " + report.error;
    }
    const auto total = static_cast<std::int64_t>(report.scenarios.size());
    if (report.passed()) {
        return report.submission + ": all " + std::to_string(total) + " scenarios pass";
    }
    std::string text = report.submission + ": " + std::to_string(report.count(Verdict::passes)) + " of " +
                       std::to_string(total) + " scenarios pass";
    // Every verdict but passes, so that the numbers add up to the total. Each is written even when
    // 0: 7 scenarios with 2 faults give "5 of 7 scenarios pass; faults 2, departs 0, crashed 0,
    // does not compile 0". A new Verdict has to be added here as well.
    const std::array<Verdict, 4> failing = {Verdict::faults, Verdict::departs, Verdict::crashed,
                                            Verdict::does_not_compile};
    // The semicolon parts the list from the sentence before it; from the second entry on a comma
    // takes over.
    const char* separator = "; ";
    for (const Verdict verdict : failing) {
        text += separator;
        separator = ", ";
        text += verdict_words(verdict);
        text += " " + std::to_string(report.count(verdict));
    }
    return text;
}

void write_text(OutputBuffer& out, const Report& report)
{
    line(out, "grid_check: " + report.submission + " (" + report.array1d + ", " + report.array2d + "), built with " +
                  report.compiler);
    for (const Build& build : report.builds) {
        // A failed build shows its first error only; its warnings, if counted, appear just in the
        // JSON.
        if (!build.compiled) {
            line(out, "  the " + build.program + " driver does not compile: " + build.first_error);
        } else if (build.warnings > 0) {
            line(out, "  the " + build.program + " driver compiles with " + std::to_string(build.warnings) +
                          (build.warnings == 1 ? " warning: " : " warnings; the first: ") + build.first_warning);
        }
    }
    // Said only for this form, where the addresses in the lines lack their upper half on a 64-bit
    // run.
    if (report.address_form == "low32") {
        line(out, "  addresses are written as %x given a pointer writes them: their low 32 bits");
    }
    for (const ScenarioResult& scenario : report.scenarios) {
        tell_scenario(out, scenario);
    }
    line(out, summary_line(report));
}

void write_json(OutputBuffer& out, const Report& report)
{
    // Opens the object with a member that has no leading comma, as the json_string calls below
    // bring their own.
    out.append(R"({"format":1)");
    json_string(out, "submission", report.submission);
    json_string(out, "array1d", report.array1d);
    json_string(out, "array2d", report.array2d);
    json_string(out, "compiler", report.compiler);
    out.append(report.passed() ? ",\"passed\":true" : ",\"passed\":false");
    json_string_or_null(out, "error", report.error);
    // A form is given only when the check went through; beside an error it is null, even if one
    // had been set.
    json_string_or_null(out, "address_form", report.error.empty() ? report.address_form : "");
    out.append(",\"builds\":[");
    bool first = true;
    for (const Build& build : report.builds) {
        out.append(first ? "{\"driver\":" : ",{\"driver\":");
        first = false;
        write_string(out, build.program);
        out.append(build.compiled ? ",\"compiled\":true" : ",\"compiled\":false");
        out.append(",\"warnings\":");
        out.append_number(build.warnings);
        json_string_or_null(out, "first_warning", build.first_warning);
        json_string_or_null(out, "first_error", build.first_error);
        out.append('}');
    }
    out.append("],\"scenarios\":[");
    // Reused for the second list, so it has to be set again or the list would open with a comma.
    first = true;
    for (const ScenarioResult& scenario : report.scenarios) {
        if (!first) {
            out.append(',');
        }
        first = false;
        json_scenario(out, scenario);
    }
    out.append("],\"summary\":");
    write_string(out, summary_line(report));
    // The one newline written here, which ends the object's line and keeps several submissions one
    // a line.
    out.append("}\n");
}
