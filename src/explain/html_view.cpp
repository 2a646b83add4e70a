// SPDX-License-Identifier: MIT
#include "html_view.h"

#include "page_records.h"
#include "page_template.h"

#include <array>
#include <cerrno>
#include <cstdio>

// Gathers the run's records in a temporary file and copies them between the page's head and tail
// once the input has ended. The line, summary and problem calls all write through records_out_,
// which json_ shares, so the records keep the order of the calls. finish() comes last and puts
// nothing in out_ until the records are flushed and rewound.
HtmlView::HtmlView(OutputBuffer& out) : out_(out), records_out_(records_.get()), json_(records_out_) {}

void HtmlView::line(const LineRecord& record)
{
    // Stays set once passed, so everything later is dropped and finish() fails.
    if (record.number > max_lines) {
        too_long_ = true;
    }
    if (!too_long_ && has_records_file()) {
        write_page_record(records_out_, record, !wrote_record_);
        wrote_record_ = true;
        json_.follows_records();
    }
}

void HtmlView::summary(const Summary& summary)
{
    if (!too_long_ && has_records_file()) {
        json_.summary(summary);
    }
}

void HtmlView::problem(const Problem& problem)
{
    if (!too_long_ && has_records_file()) {
        json_.problem(problem);
    }
}

bool HtmlView::finish()
{
    std::FILE* const records = records_.get();
    if (records == nullptr || too_long_) {
        return false;
    }
    if (!records_out_.flush()) {
        kept_error_ = records_out_.error();
        return false;
    }
    if (std::fflush(records) != 0 || std::fseek(records, 0, SEEK_SET) != 0) {
        kept_error_ = errno;
        return false;
    }
    for (const std::string_view piece : page::head) {
        out_.append(piece);
    }
    constexpr std::size_t chunk = 65536;
    std::array<char, chunk> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), records)) > 0) {
        out_.append(std::string_view(buffer.data(), read));
    }
    // fread returns 0 both at the end and on failure, so only ferror tells a cut-off copy from a
    // whole one.
    if (std::ferror(records) != 0) {
        kept_error_ = errno; // the last fread's, which failed
        return false;
    }
    for (const std::string_view piece : page::tail) {
        out_.append(piece);
    }
    return true;
}
