// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_HTML_VIEW_H
#define GRID_EXPLAIN_HTML_VIEW_H

#include "json_view.h"
#include "output_buffer.h"
#include "record.h"

#include <cstdint>
#include <cstdio>

// Tells the run as one self-contained page that draws the memory at each
// line: the page with the JSON records inside it. The records wait in a
// temporary file until the input ends, so that a transcript too long for a
// page gives no page at all.
class HtmlView : public View {
public:
    // A page of more lines than this would not serve: it would open too
    // slowly and be too large to pass around.
    static constexpr std::int64_t max_lines = 150000;

    explicit HtmlView(OutputBuffer& out);
    ~HtmlView() override;
    HtmlView(const HtmlView&) = delete;
    HtmlView& operator=(const HtmlView&) = delete;
    HtmlView(HtmlView&&) = delete;
    HtmlView& operator=(HtmlView&&) = delete;

    [[nodiscard]] bool wants_facts() const override
    {
        return true;
    }
    void line(const LineRecord& record) override;
    void summary(const Summary& summary) override;
    void problem(const Problem& problem) override;

    // Writes the page; false when the records could not be kept.
    bool finish();
    [[nodiscard]] bool too_long() const
    {
        return too_long_;
    }

private:
    OutputBuffer& out_;
    std::FILE* records_;
    OutputBuffer records_out_;
    JsonView json_;
    bool too_long_ = false;
};

#endif
