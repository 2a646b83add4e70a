#include "explain_arguments.h"

#include <cstdio>
#include <string_view>

const char* const explain_usage = "usage: grid_explain [--summary | --json | --html] [FILE | -]\n"
                                  "Explains a grid_demo transcript read from FILE, or from standard input when\n"
                                  "FILE is - or absent, and checks it against a model of the heap.\n"
                                  "  --summary  only the summary\n"
                                  "  --json     the explanation as JSON Lines: one object a line, then the summary\n"
                                  "  --html     one self-contained page that draws the memory line by line\n"
                                  "  --version  shows the program's name and version\n"
                                  "  --help     shows this text\n"
                                  "-- ends the options: a FILE after it may begin with -.\n"
                                  "Exit status: 0 consistent, 1 inconsistent or malformed, 2 usage error,\n"
                                  "unreadable input or unwritable output.\n";

namespace {

bool usage_failure(const char* what, std::string_view argument)
{
    std::fputs(explain_usage, stderr);
    std::fprintf(stderr, "grid_explain: %s: %.*s\n", what, static_cast<int>(argument.size()), argument.data());
    return false;
}

// Such as --json=x: a known option, given a value.
bool takes_no_value(std::string_view argument)
{
    const std::string_view name = argument.substr(0, argument.find('='));
    return name != argument &&
           (name == "--summary" || name == "--json" || name == "--html" || name == "--help" || name == "--version");
}

} // namespace

bool read_arguments(int argc, char** argv, Request& request)
{
    bool format_given = false;
    bool options_ended = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        const bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
        const bool view = option && (argument == "--summary" || argument == "--json" || argument == "--html");
        if (!option) {
            if (request.file != nullptr) {
                return usage_failure("one file at most", argument);
            }
            request.file = argv[k];
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h" || argument == "--version") {
            if (argc != 2) {
                return usage_failure(
                    argument == "--version" ? "--version takes nothing else" : "--help takes nothing else", argument);
            }
            request.help = argument != "--version";
            request.version = argument == "--version";
        } else if (view && !format_given) {
            request.format = argument == "--json"   ? Format::json
                             : argument == "--html" ? Format::html
                                                    : Format::summary;
            format_given = true;
        } else if (view) {
            return usage_failure("one view at a time", argument);
        } else if (takes_no_value(argument)) {
            return usage_failure("this option takes no value", argument);
        } else {
            return usage_failure("unknown option", argument);
        }
    }
    return true;
}
