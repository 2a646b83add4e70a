// grid_explain: reads a grid_demo transcript back as the story of the grid.
#include "html_view.h"
#include "json_view.h"
#include "line_source.h"
#include "output_buffer.h"
#include "text_view.h"
#include "transcript_reader.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int consistent = 0;
constexpr int inconsistent = 1;
constexpr int usage_error = 2;

constexpr const char* usage = "usage: grid_explain [--summary | --json | --html] [FILE | -]\n"
                              "Explains a grid_demo transcript read from FILE, or from standard input when\n"
                              "FILE is - or absent, and checks it against a model of the heap.\n"
                              "  --summary  only the summary\n"
                              "  --json     the explanation as JSON Lines: one object a line, then the summary\n"
                              "  --html     one self-contained page that draws the memory line by line\n"
                              "Exit status: 0 consistent, 1 inconsistent or malformed, 2 usage error,\n"
                              "unreadable input or unwritable output.\n";

enum class Format { text, summary, json, html };

int usage_failure(const char* what, std::string_view argument)
{
    std::fputs(usage, stderr);
    std::fprintf(stderr, "grid_explain: %s: %.*s\n", what, static_cast<int>(argument.size()), argument.data());
    return usage_error;
}

int explain(std::FILE* input, const char* name, Format format)
{
    OutputBuffer out(stdout);
    std::unique_ptr<View> view;
    HtmlView* page = nullptr;
    if (format == Format::json) {
        view = std::make_unique<JsonView>(out);
    } else if (format == Format::html) {
        auto html = std::make_unique<HtmlView>(out);
        page = html.get();
        view = std::move(html);
    } else {
        view = std::make_unique<TextView>(out, format == Format::summary);
    }
    LineSource lines(input);
    TranscriptReader reader(lines, *view);
    const TranscriptReader::Outcome outcome = reader.read();
    const int read_errno = errno; // before any write can change it
    const TranscriptReader::Result result = outcome.result;
    if (result == TranscriptReader::Result::inconsistent) {
        view->problem(outcome.problem);
    }
    if (page != nullptr && result != TranscriptReader::Result::read_error) {
        if (page->too_long()) {
            std::fprintf(stderr, "grid_explain: more than %" PRId64 " lines: too long for a page\n",
                         HtmlView::max_lines);
            return usage_error;
        }
        if (!page->finish()) {
            std::fprintf(stderr, "grid_explain: cannot keep the page's records in a temporary file\n");
            return usage_error;
        }
    }
    // What was explained before a problem stays on standard output.
    const bool written = out.flush() && std::fflush(stdout) == 0;
    if (result == TranscriptReader::Result::read_error) {
        std::fprintf(stderr, "grid_explain: cannot read %s: %s\n", name, std::strerror(read_errno));
        return usage_error;
    }
    if (result == TranscriptReader::Result::inconsistent) {
        std::fprintf(stderr, "grid_explain: %s\n", outcome.problem.message.c_str());
        return inconsistent;
    }
    if (!written) {
        std::fprintf(stderr, "grid_explain: cannot write the explanation to standard output\n");
        return usage_error;
    }
    return consistent;
}

// What the command line asks for; false, with the usage said, when it asks
// for nothing this program does.
struct Request {
    Format format = Format::text;
    const char* file = nullptr; // standard input when null or "-"
    bool help = false;
};

bool read_arguments(int argc, char** argv, Request& request, int& status)
{
    bool format_given = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        const bool view = argument == "--summary" || argument == "--json" || argument == "--html";
        if (argument == "--help" || argument == "-h") {
            if (argc != 2) {
                status = usage_failure("--help takes nothing else", argument);
                return false;
            }
            request.help = true;
        } else if (view && !format_given) {
            request.format = argument == "--json"   ? Format::json
                             : argument == "--html" ? Format::html
                                                    : Format::summary;
            format_given = true;
        } else if (view) {
            status = usage_failure("one view at a time", argument);
            return false;
        } else if (argument.size() > 1 && argument[0] == '-') {
            status = usage_failure("unknown option", argument);
            return false;
        } else if (request.file != nullptr) {
            status = usage_failure("one file at most", argument);
            return false;
        } else {
            request.file = argv[k];
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    int status = consistent;
    if (!read_arguments(argc, argv, request, status)) {
        return status;
    }
    if (request.help) {
        std::fputs(usage, stdout);
        return consistent;
    }
    if (request.file == nullptr || std::string_view(request.file) == "-") {
        return explain(stdin, "standard input", request.format);
    }
    std::FILE* const input = std::fopen(request.file, "rb");
    if (input == nullptr) {
        std::fprintf(stderr, "grid_explain: cannot read %s: %s\n", request.file, std::strerror(errno));
        return usage_error;
    }
    status = explain(input, request.file, request.format);
    std::fclose(input);
    return status;
}
