// SPDX-License-Identifier: MIT
// grid_explain: reads a grid_demo transcript back as the story of the grid.
#include "../version_text.h"
#include "explain_arguments.h"
#include "html_view.h"
#include "json_view.h"
#include "line_source.h"
#include "number_text.h"
#include "output_buffer.h"
#include "text_view.h"
#include "transcript_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int consistent = 0;
constexpr int inconsistent = 1;
constexpr int usage_error = 2;
constexpr int faulty = 3; // consistent, and the run has ownership faults

// ": " and the system's reason for the error, as strerror tells it; nothing
// when there is no errno to tell.
std::string reason(int error)
{
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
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
        if (!html->has_records_file()) {
            std::fprintf(stderr, "grid_explain: cannot make a temporary file in %s for the page's records%s\n",
                         html->records_folder().c_str(), reason(html->records_error()).c_str());
            return usage_error;
        }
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
            std::fprintf(stderr, "grid_explain: more than %s lines: too long for a page\n",
                         decimal(HtmlView::max_lines).c_str());
            // The transcript's problem is told all the same, below, as every view tells it.
            if (result != TranscriptReader::Result::inconsistent) {
                return usage_error;
            }
        } else if (!page->finish()) {
            std::fprintf(stderr, "grid_explain: cannot keep the page's records in a temporary file in %s%s\n",
                         page->records_folder().c_str(), reason(page->records_error()).c_str());
            return usage_error;
        }
    }
    // What was explained before a problem stays on standard output. Why it
    // could not be written is the errno of the first write that failed, kept
    // until the messages below are written.
    bool written = out.flush();
    int write_errno = out.error();
    if (written && std::fflush(stdout) != 0) {
        written = false;
        write_errno = errno;
    }
    if (result == TranscriptReader::Result::read_error) {
        std::fprintf(stderr, "grid_explain: cannot read %s: %s\n", name, std::strerror(read_errno));
        return usage_error;
    }
    if (result == TranscriptReader::Result::inconsistent) {
        std::fprintf(stderr, "grid_explain: %s\n", outcome.problem.message.c_str());
        return inconsistent;
    }
    if (!written) {
        std::fprintf(stderr, "grid_explain: cannot write the explanation to standard output%s\n",
                     reason(write_errno).c_str());
        return usage_error;
    }
    outcome.faults.each([](const Fault& fault) {
        std::fprintf(stderr, "grid_explain: line %s: fault: %s\n", decimal(fault.lines.front()).c_str(),
                     fault.text.c_str());
    });
    return outcome.faults.empty() ? consistent : faulty;
}

// The usage or the version, which only standard output can fail.
int show(std::string_view text, const char* what)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        const int error = errno;
        std::fprintf(stderr, "grid_explain: cannot write the %s to standard output%s\n", what, reason(error).c_str());
        return usage_error;
    }
    return consistent;
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    if (!read_arguments(argc, argv, request)) {
        return usage_error;
    }
    if (request.help) {
        return show(explain_usage, "usage");
    }
    if (request.version) {
        return show(version_text("grid_explain"), "version");
    }
    if (request.file == nullptr || std::string_view(request.file) == "-") {
        return explain(stdin, "standard input", request.format);
    }
    std::FILE* const input = std::fopen(request.file, "rb");
    if (input == nullptr) {
        std::fprintf(stderr, "grid_explain: cannot read %s: %s\n", request.file, std::strerror(errno));
        return usage_error;
    }
    const int status = explain(input, request.file, request.format);
    std::fclose(input);
    return status;
}
