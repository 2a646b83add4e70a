#ifndef GRID_EXPLAIN_EXPLAINER_H
#define GRID_EXPLAIN_EXPLAINER_H

#include "output_buffer.h"
#include "transcript_line.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Follows a grid_demo transcript line by line, checks every identity it
// promises, and writes each line with what happened, then a summary. It keeps
// a few numbers for each row and nothing for each line.
class Explainer {
public:
    explicit Explainer(OutputBuffer& out) : out_(out) {}

    // Explains the next line. False when the transcript stops making sense
    // here: problem() then says why, and nothing of this line was written.
    bool feed(std::string_view line);

    // The input has ended: checks that it could end here and writes the
    // summary. False as for feed().
    bool finish();

    [[nodiscard]] const std::string& problem() const
    {
        return problem_;
    }

private:
    enum class Phase {
        start,      // before the first line
        empty_rows, // a row failed while the grid was making its rows empty
        row_start,  // before row rows_built_, or the first cell
        temporary,  // in the temporary's Element lines, then its assignment
        assigned,   // after the assignment line
        copying,    // in the copy's Element lines
        copied,     // the copy is done; the temporary goes next
        released,   // the temporary is gone; the row closes next
        filling,    // in the driver's cell lines
        final_read, // the read of cell (1, 1)
        value_read, // the value is written; the teardown comes next
        teardown,   // the grid's rows are released
        undoing,    // a storage failure passes out of the grid
        ended,      // nothing may follow
    };
    enum class Ending { none, normal, bad_row_index, bad_element_index, storage_failure };

    bool step(const TranscriptLine& line);
    bool on_start(const TranscriptLine& line);
    bool on_row_start(const TranscriptLine& line);
    bool on_temporary(const TranscriptLine& line);
    bool on_assignment(const TranscriptLine& line);
    bool on_assigned(const TranscriptLine& line);
    bool on_copying(const TranscriptLine& line);
    bool check_element(const TranscriptLine& line, LineKind kind, std::uint64_t block, std::string_view beginning);
    bool on_copied(const TranscriptLine& line);
    bool on_released(const TranscriptLine& line);
    bool on_filling(const TranscriptLine& line);
    bool on_final_read(const TranscriptLine& line);
    bool on_value_read(const TranscriptLine& line);
    bool on_teardown(const TranscriptLine& line);
    bool on_row_destroyed(const TranscriptLine& line);
    bool start_undo(const std::string& explanation, std::int64_t at_least, bool temporary_first);

    bool fail(const std::string& expected);

    // An explanation line: the line number, the line as it stands, then
    // what happened, added piece by piece.
    void begin_explanation();
    Explainer& add(std::string_view text)
    {
        out_.append(text);
        return *this;
    }
    Explainer& add(std::int64_t number)
    {
        out_.append_number(number);
        return *this;
    }
    void add_offset(std::int64_t elements);
    void end_explanation();
    void explain(const std::string& text);

    void summary();
    [[nodiscard]] std::string blocks_summary() const;
    [[nodiscard]] std::string memory_map() const;
    [[nodiscard]] std::string ending_summary() const;

    [[nodiscard]] std::uint64_t row_address(std::int64_t row) const;

    OutputBuffer& out_;
    std::string problem_;
    std::string_view text_; // the line being explained, as it stands
    std::int64_t line_number_ = 0;
    bool at_end_ = false;
    Phase phase_ = Phase::start;
    Ending ending_ = Ending::none;

    std::uint64_t block_ = 0;                 // G0: the block of rows, and row 0
    std::uint64_t row_size_ = 0;              // G1 - G0, once row 1 is seen
    std::int64_t length_ = -1;                // the rows' length, once row 0 shows it
    std::int64_t rows_ = -1;                  // the row count, once the grid is built
    std::int64_t rows_built_ = 0;             // rows closed by their line
    std::uint64_t temporary_ = 0;             // the current temporary's block
    std::int64_t element_ = 0;                // the next Element index expected
    std::vector<std::uint64_t> copies_;       // each row's own block
    std::unordered_set<std::uint64_t> taken_; // the same, to find a block used twice
    std::int64_t fill_row_ = 0;
    std::int64_t fill_column_ = 0;
    std::int64_t released_rows_ = 0; // "Array1" lines in the teardown or the undoing
    std::int64_t undo_at_least_ = 0;
    bool undo_temporary_first_ = false;
    std::int64_t temporaries_ = 0;
    std::int64_t blocks_released_ = 0; // given back so far, as the lines tell
};

#endif
