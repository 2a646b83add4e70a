// grid_explain: reads a grid_demo transcript back as the story of the grid.
#include "explainer.h"
#include "line_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int consistent = 0;
constexpr int inconsistent = 1;
constexpr int usage_error = 2;

constexpr const char* usage = "usage: grid_explain [FILE | -]\n"
                              "Explains a grid_demo transcript read from FILE, or from standard input when\n"
                              "FILE is - or absent, and checks that it is consistent.\n"
                              "Exit status: 0 consistent, 1 inconsistent or malformed, 2 usage or read error.\n";

int explain(std::FILE* input, const char* name)
{
    OutputBuffer out(stdout);
    Explainer explainer(out);
    LineReader reader(input);
    std::string_view line;
    LineReader::Result result = LineReader::Result::line;
    bool followed = true;
    while (followed && (result = reader.next(line)) == LineReader::Result::line) {
        followed = explainer.feed(line);
    }
    if (result == LineReader::Result::end) {
        followed = explainer.finish();
    }
    // What was explained before a problem stays on standard output.
    const bool written = out.flush() && std::fflush(stdout) == 0;
    if (result == LineReader::Result::read_error) {
        std::fprintf(stderr, "grid_explain: cannot read %s: %s\n", name, std::strerror(errno));
        return usage_error;
    }
    if (result == LineReader::Result::too_long) {
        std::fprintf(stderr, "grid_explain: a line longer than %zu characters; not a transcript\n",
                     LineReader::max_line);
        return inconsistent;
    }
    if (!followed) {
        std::fprintf(stderr, "grid_explain: %s\n", explainer.problem().c_str());
        return inconsistent;
    }
    if (!written) {
        std::fprintf(stderr, "grid_explain: cannot write the explanation to standard output\n");
        return usage_error;
    }
    return consistent;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view argument = argc > 1 ? argv[1] : "-";
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
        std::fputs(usage, stdout);
        return consistent;
    }
    if (argc > 2 || (argument.size() > 1 && argument[0] == '-')) {
        std::fputs(usage, stderr);
        return usage_error;
    }
    if (argument == "-") {
        return explain(stdin, "standard input");
    }
    std::FILE* const input = std::fopen(argv[1], "rb");
    if (input == nullptr) {
        std::fprintf(stderr, "grid_explain: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return usage_error;
    }
    const int status = explain(input, argv[1]);
    std::fclose(input);
    return status;
}
