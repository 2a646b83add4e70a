// SPDX-License-Identifier: MIT
#include "lab_arguments.h"

#include <charconv>
#include <cstddef>
#include <system_error>
#include <utility>

// Turns the command line's words into a run to make, a text to show or one usage error. A first
// pass looks for a request for help or the version; when there is none, Parser walks the words
// once, storing options in parsed_ as they come and holding the operands back until the walk ends.
// A wrong option is therefore told before a missing or wrong operand. The option methods return
// false with the problem already in parsed_, and parse() hands that back as it is.
const char* const lab_help =
    "usage: grid_lab ROWS LENGTH [--fail-request N] [--requests] [--mistake NAME]...\n"
    "Runs grid_demo's demonstration on a grid of ROWS rows of LENGTH Elements each\n"
    "(negative values too) and writes its transcript on standard output.\n"
    "  --fail-request N  the N-th array storage request of the run fails with std::bad_alloc\n"
    "  --requests        writes every array storage request and give-back on standard error\n"
    "  --mistake NAME    the containers make a classic ownership mistake, each NAME at most once:\n"
    "                    shallow-copy, leak, keep-old-block, scalar-delete\n"
    "  --version         shows the program's name and version\n"
    "  -h, --help        shows this text\n"
    "An option's value may also follow an equals sign (--fail-request=N); -- ends the options.\n";

namespace {

// Digits with an optional minus sign, nothing else: no blanks, no plus sign.
template <typename Integer> std::errc parse_whole(const std::string& text, Integer& value)
{
    const char* const end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so "12x" ends before end and is
    // refused, though value may already hold 12. Too many digits are still all consumed, which
    // lets result_out_of_range through. An empty text gives invalid_argument.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return stop == end ? error : std::errc::invalid_argument;
}

LabArguments problem(std::string what)
{
    // The outcome is left at its default, usage_error, so setting the problem is enough.
    LabArguments arguments;
    arguments.problem = std::move(what);
    return arguments;
}

std::string mistake_names()
{
    std::string names;
    for (const Mistake mistake : all_mistakes) {
        names += (names.empty() ? "" : ", ") + std::string(mistake_name(mistake));
    }
    return names;
}

// "-" alone is an operand (and no number); so is a negative number.
bool is_option(const std::string& word)
{
    // The size test comes first so that word[1] exists when it is read. "--" passes too, so
    // parse() must compare for it before it calls option().
    return word.size() > 1 && word[0] == '-' && (word[1] < '0' || word[1] > '9');
}

// -h, --help and --version answer before anything else is read.
LabArguments::Outcome asked_for_text(const std::vector<std::string>& words)
{
    // Wrong options do not matter here: "--bogus -h" still answers with the help.
    for (const std::string& word : words) {
        if (word == "--") {
            break;
        }
        if (word == "--help" || word == "-h") {
            return LabArguments::Outcome::help;
        }
        if (word == "--version") {
            return LabArguments::Outcome::version;
        }
    }
    return LabArguments::Outcome::run;
}

// Reads the options one by one and keeps the operands for the end.
class Parser {
public:
    // Only iterators are kept, so the vector must outlive the parser and stay unchanged.
    explicit Parser(const std::vector<std::string>& words) : next_(words.begin()), end_(words.end()) {}

    LabArguments parse()
    {
        bool options_ended = false;
        while (next_ != end_) {
            // Steps past the word before it is handled, so option() finds a separate value at
            // next_ and can step past that as well.
            const std::string& word = *next_++;
            if (options_ended || !is_option(word)) {
                operands_.push_back(word);
            } else if (word == "--") {
                options_ended = true;
            } else if (!option(word)) {
                return parsed_;
            }
        }
        return operands();
    }

private:
    // False, with the problem in parsed_, when the option is wrong.
    bool option(const std::string& word)
    {
        const std::size_t equals = word.find('=');
        // Without an equals sign, equals is npos and substr takes the whole word;
        // "--fail-request=3" gives the name "--fail-request".
        const std::string name = word.substr(0, equals);
        if (name == "--requests") {
            if (equals != std::string::npos) {
                return fail("--requests takes no value: " + word);
            }
            if (parsed_.run.requests) {
                return fail("--requests is given twice");
            }
            parsed_.run.requests = true;
            return true;
        }
        if (name != "--fail-request" && name != "--mistake") {
            return fail("unknown option: " + word);
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (next_ != end_) {
            // The next word is the value whatever it looks like: "--mistake --requests" fails as
            // an unknown mistake named "--requests".
            value = *next_++;
        }
        // "--mistake=" gives no value, as a last "--mistake" does.
        if (value.empty()) {
            return fail(name == "--mistake" ? "--mistake needs NAME, one of: " + mistake_names()
                                            : "--fail-request needs N, the number of the request to fail");
        }
        return name == "--mistake" ? mistake(value) : fail_request(value);
    }

    bool fail_request(const std::string& number)
    {
        if (fail_request_given_) {
            return fail("--fail-request is given twice");
        }
        fail_request_given_ = true;
        const std::errc error = parse_whole(number, parsed_.run.fail_request);
        if (error == std::errc::result_out_of_range) {
            return fail("N of --fail-request is too big: " + number);
        }
        // Zero parses but is refused, because in LabRun it means that no request fails. "-1" is
        // refused by the parsing itself, as from_chars takes no minus sign for an unsigned type.
        if (error != std::errc() || parsed_.run.fail_request == 0) {
            return fail("N of --fail-request is not a positive number: " + number);
        }
        return true;
    }

    bool mistake(const std::string& name)
    {
        // The initial value is never used: mistake_by_name overwrites it or returns false.
        Mistake mistake = Mistake::leak;
        if (!mistake_by_name(name, mistake)) {
            return fail("unknown mistake: " + name + " (the mistakes: " + mistake_names() + ")");
        }
        if (parsed_.run.mistakes.has(mistake)) {
            return fail("--mistake " + name + " is given twice");
        }
        parsed_.run.mistakes.add(mistake);
        return true;
    }

    LabArguments operands()
    {
        if (operands_.empty()) {
            return problem("ROWS and LENGTH are missing");
        }
        if (operands_.size() == 1) {
            return problem("LENGTH is missing");
        }
        if (operands_.size() > 2) {
            return problem("unexpected argument: " + operands_[2]);
        }
        // Negative numbers and zero pass; "2147483648" does not fit and gets the same message as a
        // word that is no number.
        if (parse_whole(operands_[0], parsed_.run.rows) != std::errc()) {
            return problem("ROWS is not a 32-bit integer: " + operands_[0]);
        }
        if (parse_whole(operands_[1], parsed_.run.length) != std::errc()) {
            return problem("LENGTH is not a 32-bit integer: " + operands_[1]);
        }
        // Reached only when everything has parsed; until here the outcome is still usage_error.
        parsed_.outcome = LabArguments::Outcome::run;
        return parsed_;
    }

    bool fail(std::string what)
    {
        // Replaces all of parsed_, so no option read earlier survives beside a problem. The
        // constant false lets callers return the call directly.
        parsed_ = problem(std::move(what));
        return false;
    }

    std::vector<std::string>::const_iterator next_;
    std::vector<std::string>::const_iterator end_;
    LabArguments parsed_;
    bool fail_request_given_ = false;
    std::vector<std::string> operands_;
};

} // namespace

LabArguments parse_lab_arguments(const std::vector<std::string>& words)
{
    const LabArguments::Outcome text = asked_for_text(words);
    if (text != LabArguments::Outcome::run) {
        LabArguments answer;
        answer.outcome = text;
        return answer;
    }
    return Parser(words).parse();
}
