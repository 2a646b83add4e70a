// SPDX-License-Identifier: MIT
#include "explain_arguments.h"

#include <cstdio>
#include <string_view>

const char* const explain_usage = "usage: grid_explain [--summary | --json | --html] [FILE | -]\n"
                                  "Explains a grid_demo transcript read from FILE, or from standard input when\n"
                                  "FILE is - or absent, and checks it against a model of the heap.\n"
                                  "  --summary   only the summary\n"
                                  "  --json      the explanation as JSON Lines: one object a line, then the summary\n"
                                  "  --html      one self-contained page that draws the memory line by line\n"
                                  "  --version   shows the program's name and version\n"
                                  "  -h, --help  shows this text\n"
                                  "-- ends the options: a FILE after it may begin with -.\n"
                                  "Exit status: 0 consistent, 3 consistent with ownership faults, 1 inconsistent\n"
                                  "or malformed, 2 usage error, unreadable input or unwritable output.\n";

namespace {

// Returns false so that a caller can end with it as its own result.
bool usage_failure(const char* what, std::string_view argument)
{
    // A string_view need not end in a null character, so the precision bounds what is printed.
    std::fprintf(stderr, "grid_explain: %s: %.*s\nTry 'grid_explain --help' for more information.\n", what,
                 static_cast<int>(argument.size()), argument.data());
    return false;
}

// The view an option asks for; false for any other word.
bool view_of(std::string_view option, Format& format)
{
    if (option == "--summary") {
        format = Format::summary;
    } else if (option == "--json") {
        format = Format::json;
    } else if (option == "--html") {
        format = Format::html;
    } else {
        return false;
    }
    return true;
}

// An option neither a view nor --help or --version, or one of them with a
// value, such as --json=x.
bool unknown_option(std::string_view option)
{
    // Without an '=' find returns npos and name is the whole option. So --json=x gives --json, a
    // known word that differs from the option, and is told that it takes no value, while --jsn=x
    // is an unknown option.
    const std::string_view name = option.substr(0, option.find('='));
    Format format = Format::text;
    if (name != option && (view_of(name, format) || name == "--help" || name == "--version")) {
        return usage_failure("this option takes no value", option);
    }
    return usage_failure("unknown option", option);
}

} // namespace

// Stops at the first argument it cannot accept. The request is filled as the arguments are read,
// so after false it may be partly set.
bool read_arguments(int argc, char** argv, Request& request)
{
    bool format_given = false;
    bool options_ended = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        Format format = Format::text;
        // A lone "-" and an empty argument are shorter than two characters and so count as the
        // file, as does anything after "--".
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            if (request.file != nullptr) {
                return usage_failure("one file at most", argument);
            }
            // Keeps the pointer into argv, not a copy, so argv must outlive the request.
            request.file = argv[k];
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h" || argument == "--version") {
            request.version = argument == "--version";
            request.help = !request.version;
            // Counts the whole command line, so an argument before or after is refused alike.
            if (argc != 2) {
                return usage_failure(request.version ? "--version takes nothing else" : "--help takes nothing else",
                                     argument);
            }
        } else if (view_of(argument, format)) {
            // A flag rather than a comparison of formats, so that the same view given twice is
            // refused too.
            if (format_given) {
                return usage_failure("one view at a time", argument);
            }
            request.format = format;
            format_given = true;
        } else {
            return unknown_option(argument);
        }
    }
    return true;
}
