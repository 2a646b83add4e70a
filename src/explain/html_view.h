// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_HTML_VIEW_H
#define GRID_EXPLAIN_HTML_VIEW_H

#include "json_view.h"
#include "output_buffer.h"
#include "record.h"
#include "temporary_file.h"

#include <cstdint>
#include <string>

// Tells the run as one self-contained page that draws the memory at each
// line: the page with the records inside it, each line's in the page's own
// compact form (page_records.h). The records wait in a
// temporary file until the input ends, so that a transcript too long for a
// page gives no page at all.
class HtmlView : public View {
public:
    // A page of more lines than this would not serve: it would open too
    // slowly and be too large to pass around.
    static constexpr std::int64_t max_lines = 150000;

    explicit HtmlView(OutputBuffer& out);
    ~HtmlView() override = default;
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

    // Whether the temporary file for the records could be made; when not,
    // the view keeps nothing and finish fails.
    [[nodiscard]] bool has_records_file() const
    {
        return records_.get() != nullptr;
    }
    // The folder of the temporary file, where it is or was to be made.
    [[nodiscard]] const std::string& records_folder() const
    {
        return records_.folder();
    }
    // Why the records could not be kept: the errno of making the file, or of
    // the first write, flush, seek or read of it that failed; 0 if unknown.
    [[nodiscard]] int records_error() const
    {
        return records_.get() == nullptr ? records_.error() : kept_error_;
    }

    // Writes the page; false when the records could not be kept.
    bool finish();
    [[nodiscard]] bool too_long() const
    {
        return too_long_;
    }

private:
    OutputBuffer& out_;
    TemporaryFile records_;
    OutputBuffer records_out_;
    JsonView json_;
    bool too_long_ = false;
    bool wrote_record_ = false; // the first names the format
    int kept_error_ = 0;
};

#endif
