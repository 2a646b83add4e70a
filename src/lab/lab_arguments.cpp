#include "lab_arguments.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

const char* const lab_usage_line = "usage: grid_lab ROWS LENGTH [--fail-request N] [--requests]\n";

const char* const lab_help = "usage: grid_lab ROWS LENGTH [--fail-request N] [--requests]\n"
                             "Runs grid_demo's demonstration on a grid of ROWS rows of LENGTH Elements each\n"
                             "(negative values too) and writes its transcript on standard output.\n"
                             "  --fail-request N  the N-th array storage request of the run fails with std::bad_alloc\n"
                             "  --requests        writes every array storage request and give-back on standard error\n"
                             "  --help            shows this text\n";

namespace {

// Digits with an optional minus sign, nothing else: no blanks, no plus sign.
template <typename Integer> bool parse_whole(const std::string& text, Integer& value)
{
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

LabArguments problem(std::string what)
{
    LabArguments arguments;
    arguments.problem = std::move(what);
    return arguments;
}

LabArguments parse_without_mistakes(const std::vector<std::string>& words)
{
    if (std::find(words.begin(), words.end(), "--help") != words.end()) {
        LabArguments help;
        help.outcome = LabArguments::Outcome::help;
        return help;
    }
    LabArguments parsed;
    bool fail_request_given = false;
    std::vector<std::string> dimensions;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& word = words[k];
        if (word == "--requests") {
            if (parsed.run.requests) {
                return problem("--requests is given twice");
            }
            parsed.run.requests = true;
        } else if (word == "--fail-request") {
            if (fail_request_given) {
                return problem("--fail-request is given twice");
            }
            fail_request_given = true;
            if (k + 1 == words.size()) {
                return problem("--fail-request needs N, the number of the request to fail");
            }
            const std::string& number = words[++k];
            if (!parse_whole(number, parsed.run.fail_request) || parsed.run.fail_request == 0) {
                return problem("N of --fail-request is not a positive number: " + number);
            }
        } else if (word.rfind("--", 0) == 0) {
            return problem("unknown option: " + word);
        } else {
            dimensions.push_back(word);
        }
    }
    if (dimensions.empty()) {
        return problem("ROWS and LENGTH are missing");
    }
    if (dimensions.size() == 1) {
        return problem("LENGTH is missing");
    }
    if (dimensions.size() > 2) {
        return problem("unexpected argument: " + dimensions[2]);
    }
    if (!parse_whole(dimensions[0], parsed.run.rows)) {
        return problem("ROWS is not a 32-bit integer: " + dimensions[0]);
    }
    if (!parse_whole(dimensions[1], parsed.run.length)) {
        return problem("LENGTH is not a 32-bit integer: " + dimensions[1]);
    }
    parsed.outcome = LabArguments::Outcome::run;
    return parsed;
}

} // namespace

LabArguments parse_lab_arguments(const std::vector<std::string>& words)
{
    std::vector<std::string> others;
    Mistakes mistakes;
    for (std::size_t k = 0; k < words.size(); ++k) {
        Mistake mistake = Mistake::shallow_copy;
        if (words[k] != "--mistake") {
            others.push_back(words[k]);
        } else if (k + 1 < words.size() && mistake_by_name(words[k + 1], mistake)) {
            mistakes.add(mistake);
            ++k;
        } else {
            return problem("--mistake needs NAME: shallow-copy, leak, keep-old-block or scalar-delete");
        }
    }
    LabArguments parsed = parse_without_mistakes(others);
    parsed.run.mistakes = mistakes;
    return parsed;
}
