// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TEXT_VIEW_H
#define GRID_EXPLAIN_TEXT_VIEW_H

#include "output_buffer.h"
#include "record.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Tells the run as text: each line with its number and what happened, then
// a summary with a memory map of the grid. With summary_only, just the
// summary.
class TextView : public View {
public:
    TextView(OutputBuffer& out, bool summary_only) : out_(out), summary_only_(summary_only) {}

    [[nodiscard]] bool wants_lines() const override
    {
        return !summary_only_;
    }
    void line(const LineRecord& record) override;
    void summary(const Summary& summary) override;
    void problem(const Problem& /*problem*/) override {}

private:
    OutputBuffer& out_;
    bool summary_only_;
};

// The summary as text, beginning with its heading "Summary": handed to
// `put` a piece at a time, or made whole.
void summary_text(const Summary& summary, const std::function<void(std::string_view)>& put);
std::string summary_text(const Summary& summary);

#endif
