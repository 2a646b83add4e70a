// SPDX-License-Identifier: MIT
// A libFuzzer target: any bytes, read as a transcript by every view of
// grid_explain, must leave the sanitizers silent, and the verdict and the
// ownership faults must not depend on the view.

// By path, so that the file also reads right with another file's flags, as
// clang-tidy reads it outside the fuzz build.
#include "../../src/explain/html_view.h"
#include "../../src/explain/json_view.h"
#include "../../src/explain/line_source.h"
#include "../../src/explain/output_buffer.h"
#include "../../src/explain/text_view.h"
#include "../../src/explain/transcript_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Where the views write: opened once, as the fuzzer runs a great many inputs.
std::FILE* sink()
{
    static const File null_device(std::fopen("/dev/null", "wb"));
    if (!null_device) {
        std::abort();
    }
    return null_device.get();
}

// The input as a stream of its own; fmemopen refuses a buffer of no bytes.
File open_input(std::vector<char>& bytes)
{
    File input(bytes.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes.data(), bytes.size(), "rb"));
    if (!input) {
        std::abort();
    }
    return input;
}

// The verdict, and the ownership faults of a consistent run.
struct Verdict {
    TranscriptReader::Result result;
    std::size_t faults;

    friend bool operator!=(const Verdict& a, const Verdict& b)
    {
        return a.result != b.result || a.faults != b.faults;
    }
};

Verdict read_with(std::vector<char>& bytes, View& view)
{
    const File input = open_input(bytes);
    LineSource lines(input.get());
    TranscriptReader reader(lines, view);
    const TranscriptReader::Outcome outcome = reader.read();
    if (outcome.result == TranscriptReader::Result::inconsistent) {
        view.problem(outcome.problem);
    }
    return Verdict{outcome.result, outcome.faults.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy, since fmemopen takes a buffer it could write to.
    std::vector<char> bytes(data, data + size);
    // The buffers are large: on the heap, out of the fuzzer's stack.
    const auto out = std::make_unique<OutputBuffer>(sink());

    const auto text = std::make_unique<TextView>(*out, false);
    const Verdict verdict = read_with(bytes, *text);

    const auto summary = std::make_unique<TextView>(*out, true);
    const auto json = std::make_unique<JsonView>(*out);
    const auto html = std::make_unique<HtmlView>(*out);
    // The summary view builds no explanations, so it takes another path.
    if (read_with(bytes, *summary) != verdict || read_with(bytes, *json) != verdict ||
        read_with(bytes, *html) != verdict) {
        std::abort();
    }
    if (verdict.result != TranscriptReader::Result::read_error && !html->too_long()) {
        html->finish();
    }
    out->flush();
    return 0;
}
