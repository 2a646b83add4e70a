// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_JSON_VIEW_H
#define GRID_EXPLAIN_JSON_VIEW_H

#include "output_buffer.h"
#include "record.h"

#include <string_view>

// The records' format, which the first record of the output names as its
// second field: 2 since the records carry what each row holds.
constexpr std::string_view record_format = "2";
constexpr std::string_view format_field = R"(,"format":2)";

// A fault's kind as the records name it.
const char* fault_name(FaultKind kind);

// Writes text as a JSON string, escaped as every string of the records is.
void write_string(OutputBuffer& out, std::string_view text);

// Tells the run as JSON Lines: one object for each line of the transcript,
// then one object with the summary or the problem. Every string escapes <, >
// and &, so that the records can stand inside an HTML script element, and the
// controls; well-formed UTF-8 stands as it is, and each byte that is not part
// of it is written as the lone surrogate U+DC00 + byte (\udc80..\udcff).
class JsonView : public View {
public:
    explicit JsonView(OutputBuffer& out) : out_(out) {}

    [[nodiscard]] bool wants_facts() const override
    {
        return true;
    }
    void line(const LineRecord& record) override;
    void summary(const Summary& summary) override;
    void problem(const Problem& problem) override;
    // The records of the lines came before, written elsewhere: the next
    // record is not the output's first.
    void follows_records()
    {
        first_ = false;
    }

private:
    void string(std::string_view text);
    void blocks(const std::vector<BlockEvent>& blocks);
    void number_or_null(std::int64_t number);
    void count(const CountFact& count);
    void faults(const std::vector<Fault>& faults, bool with_line, bool possible);
    void storage_failure(const Summary& summary);
    void closing();

    OutputBuffer& out_;
    bool first_ = true; // the next record is the output's first, which names the format
};

#endif
