// SPDX-License-Identifier: MIT
#include "html_view.h"

#include "page_template.h"

#include <array>

HtmlView::HtmlView(OutputBuffer& out) : out_(out), records_(std::tmpfile()), records_out_(records_), json_(records_out_)
{
}

HtmlView::~HtmlView()
{
    if (records_ != nullptr) {
        std::fclose(records_);
    }
}

void HtmlView::line(const LineRecord& record)
{
    if (record.number > max_lines) {
        too_long_ = true;
    }
    if (!too_long_ && records_ != nullptr) {
        json_.line(record);
    }
}

void HtmlView::summary(const Summary& summary)
{
    if (!too_long_ && records_ != nullptr) {
        json_.summary(summary);
    }
}

void HtmlView::problem(const Problem& problem)
{
    if (!too_long_ && records_ != nullptr) {
        json_.problem(problem);
    }
}

bool HtmlView::finish()
{
    if (records_ == nullptr || too_long_ || !records_out_.flush() || std::fflush(records_) != 0 ||
        std::fseek(records_, 0, SEEK_SET) != 0) {
        return false;
    }
    for (const std::string_view piece : page::head) {
        out_.append(piece);
    }
    constexpr std::size_t chunk = 65536;
    std::array<char, chunk> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), records_)) > 0) {
        out_.append(std::string_view(buffer.data(), read));
    }
    for (const std::string_view piece : page::tail) {
        out_.append(piece);
    }
    return std::ferror(records_) == 0;
}
