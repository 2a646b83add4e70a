// SPDX-License-Identifier: MIT
#include "check_arguments.h"

#include "workspace.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <system_error>

// Turns the words of a command line into a CheckArguments: submissions with their header paths, or
// the reason there is nothing to check. parse_check_arguments walks the words once, hands options
// to read_option and keeps the rest as operands; with_submissions then looks at the disk to tell
// folders from headers. A usage error travels as an ordinary return value, with the text in its
// problem, and nothing is printed here. compiler_words stands apart and splits a compiler command
// into an argument list.
const char* const check_help = "Usage: grid_check [--json] [--timeout SECONDS] DIR...\n"
                               "       grid_check [--json] [--timeout SECONDS] ARRAY1D_H ARRAY2D_H\n"
                               "Builds a learner's array1d.h and array2d.h against the demonstration's driver\n"
                               "and the scenario drivers, runs each scenario, reads each run as grid_explain\n"
                               "does and reports what it found. Each DIR is one submission, holding array1d.h\n"
                               "and array2d.h (in any case, with .h, .hpp, .hh, .hxx or no extension). The\n"
                               "compiler is $CXX, or c++. It runs the learner's code: it is not a sandbox.\n"
                               "\n"
                               "Options:\n"
                               "  --json             one JSON object a submission, on a line of its own\n"
                               "  --timeout SECONDS  the time each run may take (default 10)\n"
                               "  -h, --help         show this help and exit\n"
                               "  --version          show the version and exit\n"
                               "\n"
                               "Exit status: 0 every scenario of every submission passes; 1 one does not, or\n"
                               "a submission lacks a header; 2 a usage error, or the compiler or a folder to\n"
                               "build in could not be had.\n";

namespace {

bool is_folder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as one. A path that cannot be
    // examined gives false, just as a plain file does.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool parse_seconds(const std::string& text, int& seconds)
{
    const char* const end = text.data() + text.size();
    // from_chars takes neither leading blanks nor a plus sign, and stops at the first character
    // that is no digit: "10s" leaves stop at the "s", short of end, and is refused. An empty text
    // or a number too large for int comes back as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    constexpr int longest = 3600;
    return error == std::errc() && stop == end && seconds >= 1 && seconds <= longest;
}

CheckArguments usage(const std::string& problem)
{
    // The outcome keeps its default, usage_error. Starting from a fresh object also drops the
    // options read so far.
    CheckArguments arguments;
    arguments.problem = problem;
    return arguments;
}

// The option at words[k], and its value, which k then passes; false when
// the words are read: for --help and --version, or a usage error.
bool read_option(const std::vector<std::string>& words, std::size_t& k, CheckArguments& arguments)
{
    const std::string& word = words[k];
    const std::string timeout = "--timeout";
    // Reading stops here, so words after --help are not looked at, while a bad option before it is
    // still a usage error.
    if (word == "-h" || word == "--help" || word == "--version") {
        arguments.outcome = word == "--version" ? CheckArguments::Outcome::version : CheckArguments::Outcome::help;
        return false;
    }
    if (word == "--json") {
        arguments.json = true;
        return true;
    }
    // rfind from position 0 can match only at the start, which makes it a prefix test:
    // "--timeout=5" goes on, "--timeouts" is an unknown option.
    if (word != timeout && word.rfind(timeout + "=", 0) != 0) {
        arguments = usage("no option " + word);
        return false;
    }
    // Must come before the ++k below, which would otherwise step past the last word.
    if (word == timeout && k + 1 == words.size()) {
        arguments = usage("--timeout needs a number of seconds");
        return false;
    }
    // In the separate form k moves on to the value, so the caller's loop does not read it again.
    // In the joined form the value starts after the 9 characters of "--timeout" and the "=":
    // substr(10) of "--timeout=5" is "5".
    const std::string value = word == timeout ? words[++k] : word.substr(timeout.size() + 1);
    if (!parse_seconds(value, arguments.seconds)) {
        arguments = usage("--timeout " + value + ": not a number of seconds from 1 to 3600");
        return false;
    }
    return true;
}

// The header of a folder whose name is stem and an extension of a header
// (.h, .hpp, .hh, .hxx or none), in any case: stem.h when there is none.
std::string header_in(const std::string& folder, const std::string& stem)
{
    // The order is the preference: a folder with both array1d.h and array1d.hpp gives the .h file.
    const std::array<const char*, 5> extensions = {".h", ".hpp", ".hh", ".hxx", ""};
    std::error_code failure;
    std::vector<std::string> names;
    // A folder that cannot be opened yields the end iterator, so names stays empty and the
    // fallback at the end is returned.
    std::transform(std::filesystem::directory_iterator(folder, failure), std::filesystem::directory_iterator(),
                   std::back_inserter(names), [](const std::filesystem::directory_entry& entry) {
                       return entry.path().filename().string();
                   });
    // Directory order is unspecified. Sorting makes the choice repeatable when names differ only
    // in case: Array1D.h comes before array1d.h.
    std::sort(names.begin(), names.end());
    for (const char* extension : extensions) {
        for (const std::string& name : names) {
            std::string lower = name;
            // tolower is defined only for unsigned char values and EOF, so a plain char that may
            // be negative must not reach it.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
                return static_cast<char>(std::tolower(c));
            });
            if (lower == stem + extension) {
                return (std::filesystem::path(folder) / name).string();
            }
        }
    }
    return folder + "/" + stem + ".h";
}

// Whether the text declares the class of this name, as a class or a struct.
bool declares(const std::string& text, const std::string& name)
{
    // The closing \b keeps a longer name such as Array2DView from matching. The name enters the
    // pattern unescaped, so it must hold no regex characters.
    return std::regex_search(text, std::regex("\\b(class|struct)\\s+" + name + "\\b"));
}

// Whether the grid's header is named first and the row's second: only when
// each declares its own class and not the other's. A file that cannot be
// read declares neither, and is told of when it is checked.
bool swapped(const std::string& first, const std::string& second)
{
    std::string one;
    std::string two;
    read_file(first, one);
    read_file(second, two);
    return declares(one, "Array2D") && !declares(one, "Array1D") && declares(two, "Array1D") &&
           !declares(two, "Array2D");
}

// The submissions the operands name: folders, each of them, or two headers.
CheckArguments with_submissions(const std::vector<std::string>& operands, CheckArguments arguments)
{
    // Has to be tested first: all_of is true for an empty range, and the folder branch would then
    // accept a command line that names nothing.
    if (operands.empty()) {
        return usage("no submission: name a folder, or the two headers");
    }
    for (const std::string& operand : operands) {
        std::error_code failure;
        // With an error_code, exists reports failure as false instead of throwing, so a path that
        // cannot be examined is told of as missing.
        if (!std::filesystem::exists(operand, failure)) {
            return usage("no such file or folder: " + operand);
        }
    }
    if (std::all_of(operands.begin(), operands.end(), is_folder)) {
        for (std::string folder : operands) {
            // "work//" becomes "work"; the size test keeps "/" itself from turning into an empty
            // name.
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            arguments.submissions.push_back(
                Submission{folder, header_in(folder, "array1d"), header_in(folder, "array2d")});
        }
    } else if (operands.size() == 2 && !is_folder(operands[0]) && !is_folder(operands[1])) {
        if (swapped(operands[0], operands[1])) {
            return usage("headers the other way round: " + operands[0] + " declares the grid and " + operands[1] +
                         " the row; name the row's header first");
        }
        arguments.submissions.push_back(Submission{operands[0], operands[0], operands[1]});
    } else if (operands.size() == 1) {
        return usage("one header: name the row's and then the grid's, or a folder that holds both");
    } else {
        // Left for a mix of folders and files, or for more than two operands that are not all
        // folders.
        return usage("name folders, each holding array1d.h and array2d.h, or the two headers, not both");
    }
    // Set last, so that each refusal above keeps usage_error.
    arguments.outcome = CheckArguments::Outcome::check;
    return arguments;
}

} // namespace

CheckArguments parse_check_arguments(const std::vector<std::string>& words)
{
    CheckArguments arguments;
    std::vector<std::string> operands;
    bool options = true;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& word = words[k];
        // An empty word and a lone "-" are operands, and so is any word after "--", which lets a
        // folder's name begin with a dash.
        if (!options || word.size() < 2 || word[0] != '-') {
            operands.push_back(word);
        } else if (word == "--") {
            options = false;
        } else if (!read_option(words, k, arguments)) {
            // Holds help, version or the usage error; operands gathered so far are ignored.
            return arguments;
        }
    }
    return with_submissions(operands, arguments);
}

std::vector<std::string> compiler_words(const char* cxx)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* c = cxx != nullptr ? cxx : ""; *c != '\0'; ++c) {
        // Blanks are the only separators; quotes and backslashes stay in the word as ordinary
        // characters.
        if (*c == ' ' || *c == '\t') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += *c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    // The result therefore has at least one word, and the first can be taken as the program.
    if (words.empty()) {
        words.emplace_back("c++");
    }
    return words;
}
