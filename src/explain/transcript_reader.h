#ifndef GRID_EXPLAIN_TRANSCRIPT_READER_H
#define GRID_EXPLAIN_TRANSCRIPT_READER_H

#include "heap_model.h"
#include "line_source.h"
#include "ownership.h"
#include "record.h"
#include "short_text.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Reads a transcript by its grammar, one function for each part of it, and
// drives the model of the heap with every block the lines take and give
// back. Each line goes to the view as soon as it is known to be right (the
// rows destroyed by a storage failure as soon as their number is known),
// then the summary; the first line that cannot be right comes back from
// read(), for the caller to tell.
class TranscriptReader {
public:
    enum class Result { consistent, inconsistent, read_error };
    struct Outcome {
        Result result = Result::consistent;
        Problem problem;           // when inconsistent
        std::vector<Fault> faults; // when consistent: the ownership faults, in order
    };

    TranscriptReader(LineSource& lines, View& view) : lines_(lines), view_(view) {}

    Outcome read();

private:
    struct Inconsistent {};
    struct Unreadable {};
    // What a line was expected to be, put into words only when it is not:
    // before, then "row N" when it names a row, then after.
    struct Expected {
        const char* before = "";
        std::int64_t row = -1;
        const char* after = "";
        [[nodiscard]] std::string text() const;
    };

    // The parts of a transcript, in the order they come.
    void transcript();
    void block_of_rows();
    bool rows();              // false when a storage failure ends the run
    bool row(std::int64_t i); // false when a storage failure ends the run
    void temporary(std::int64_t i);
    void assignment(std::int64_t i);
    [[nodiscard]] bool shallow_copy_follows(std::int64_t i);
    void shallow_copy(std::int64_t i);
    void rows_sized();
    void check_row_alignment(bool wide, const Expected& expected);
    void copy(std::int64_t i);
    void temporary_released(std::int64_t i);
    void row_finished(std::int64_t i);
    void cells();
    bool read_back(); // false when the read ends the run
    void teardown();
    [[nodiscard]] bool destroys_row_zero_first();
    void rows_left_behind();
    // The undoing of a storage failure, as it passes out of the grid.
    void nothing_written();
    void empty_rows_undone();
    void temporary_failed(std::int64_t i);
    void copy_failed(std::int64_t i);
    void rows_destroyed(std::int64_t failed_row, bool copy_failed);
    void row_destroyed(std::int64_t r); // of the rows a storage failure destroys
    void tell_destroyed_row(std::int64_t r, std::int64_t number);
    void after_undo();
    void end_of_input();

    // The lab's lines about the allocator, which may stand between any two.
    struct Request {
        std::int64_t number = 0;
        std::uint64_t bytes = 0;
        std::uint64_t address = 0;
        std::int64_t line = 0; // where the request stands in the input
        BlockName block;       // the block it will be
    };
    [[nodiscard]] bool takes_a_request(LineKind next) const;
    void check_failed_request(bool possible_without, std::uint64_t bytes, bool bytes_known);
    void allocator_line();
    void request_line(const TranscriptLine& said);
    void give_back_line(const TranscriptLine& said);
    void no_failure_line(const TranscriptLine& said);
    // Those of a mistaken run.
    void given_back_before_line(const TranscriptLine& said);
    void not_a_start_line(const TranscriptLine& said);
    void still_held_line(const TranscriptLine& said);
    void check_still_held();
    bool next_still_held(HeapModel::Placed& next) const;
    [[nodiscard]] std::string still_held_text(const HeapModel::Placed& block) const;
    [[nodiscard]] std::uint64_t request_bytes(const BlockName& name) const;
    void fail_due();
    void request_for(BlockEvent& block, const Expected& expected);
    static void requested_by(BlockEvent& block, const Request& request);
    static BlockEvent storage_of(const Request& request);
    void clear_requests();
    [[nodiscard]] std::int64_t request_of(const BlockName& name) const;
    [[nodiscard]] BlockName block_of_request(std::int64_t number) const;
    BlockEvent empty_row_block(std::int64_t i) const;

    // The current line, its kind, and moving past it; kind() tells the
    // allocator's lines on its way. Inline for the usual line, which is the
    // program's own and comes with no give-back due.
    LineKind kind()
    {
        const LineKind next = lines_.current().kind;
        return is_program_line(next) && due_.empty() && pending_.empty() ? next : kind_after_allocator_lines();
    }
    LineKind kind_after_allocator_lines();
    void check_readable();
    const TranscriptLine& line();
    void expect(LineKind wanted, const Expected& expected);
    [[noreturn]] void fail(const std::string& expected, const std::string& why = std::string());
    void emit();                                           // the current line, then past it
    void send(std::int64_t number, std::string_view text); // a line already passed
    void tell_faults();

    // What the current line does to the heap. A give-back is false when the
    // lab's lines show that the allocator never got the block, which then
    // stays held.
    void take(BlockEvent block, const Expected& expected);
    bool give_back(BlockEvent block, bool shown = false); // shown: the lab's line giving it back is the current one
    [[nodiscard]] bool passed_on(const BlockEvent& block);
    bool give_back_temporary(std::int64_t i);
    // Row r's own block as it is destroyed; a block already given back is a
    // double give-back, not given back again.
    enum class Release { given_back, kept, gone_before };
    Release give_back_row_block(std::int64_t r);
    [[nodiscard]] BlockEvent row_block(std::int64_t r) const;
    bool give_back_rows_block();
    void take_empty_row_block(std::int64_t i);
    bool give_back_empty_row_block(std::int64_t i);
    // The line that took a block: its request's, or the current one.
    [[nodiscard]] std::int64_t taken_line(const BlockEvent& block)
    {
        return block.taken_on != 0 ? block.taken_on : lines_.number();
    }
    [[nodiscard]] std::int64_t line_told()
    {
        return line_told_ > 0 ? line_told_ : lines_.number();
    }

    // Explanations, built in explanation_.
    TranscriptReader& say(std::string_view text)
    {
        if (told_) {
            explanation_.append(text);
        }
        return *this;
    }
    TranscriptReader& say(std::int64_t number);
    TranscriptReader& say_name(const BlockName& name);
    TranscriptReader& say_block(const BlockName& name);
    TranscriptReader& say_offset(std::uint64_t bytes);
    TranscriptReader& say_row(std::int64_t row);
    TranscriptReader& say_count(std::uint64_t count);
    TranscriptReader& say_elements(std::int64_t count);
    TranscriptReader& say_given_back(bool given);
    void say_release(Release release);
    void say_count_by_row_size();

    [[nodiscard]] std::uint64_t row_address(std::int64_t i) const;
    void expect_element(LineKind wanted, std::string_view beginning, std::uint64_t block, std::int64_t k);
    // As many rows as the requests made empty blocks for, with the
    // allocator's lines.
    [[nodiscard]] std::int64_t rows_requested() const
    {
        return static_cast<std::int64_t>(empty_requests_.size());
    }
    // The facts of the line being told, for a view that wants them.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the Element, as a cell names them
    void row_facts(Fact kind, std::int64_t i, std::int64_t element = -1)
    {
        if (facts_) {
            record_.facts.kind = kind;
            record_.facts.row = i;
            record_.facts.element = element;
            record_.facts.row_address_known = true;
            record_.facts.row_address = row_address(i);
        }
    }
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the Element, as a cell names them
    void element_facts(Fact kind, std::int64_t i, std::int64_t k)
    {
        if (facts_) {
            record_.facts.kind = kind;
            record_.facts.row = i;
            record_.facts.element = k;
        }
    }
    // An Array1 line: the object it destroys, a temporary or a row; undo,
    // the step of a storage failure's undoing it is, if any.
    void destroyed_facts(Fact kind, std::int64_t i, Role undo)
    {
        record_.facts.kind = kind;
        record_.facts.row = i;
        record_.facts.role = kind == Fact::temporary_released ? Role::temporary : Role::row;
        record_.facts.undo = undo;
    }
    [[nodiscard]] CountFact count_fact() const;
    void finish_summary();

    LineSource& lines_;
    View& view_;
    HeapModel heap_;
    Ownership ownership_;
    Problem problem_;
    LineRecord record_;
    ShortText explanation_;
    bool told_ = true;   // whether the view wants each line
    bool facts_ = false; // and its facts
    Summary summary_;

    std::int64_t rows_line_ = 0;        // the line of the block of rows
    std::uint64_t rows_block_ = 0;      // G0, the block of rows as the transcript shows it
    std::uint64_t row_size_ = 0;        // G1 - G0, once row 1 shows it
    std::int64_t length_ = -1;          // the rows' length, once row 0 shows it
    std::int64_t rows_ = -1;            // the row count, once known
    std::uint64_t temporary_ = 0;       // the current temporary's block
    std::vector<std::uint64_t> copies_; // where each row's own block is (the temporary's, after a shallow copy)
    std::int64_t cells_written_ = 0;
    std::int64_t last_line_ = 0;
    std::int64_t line_told_ = 0;       // the line being told, when it is not the current one
    std::int64_t temporary_line_ = 0;  // the line that took the current temporary
    std::int64_t assignment_line_ = 0; // the current row's operator=
    std::int64_t rows_finished_ = 0;
    bool run_over_ = false; // the run has returned: only the lab's last words may follow

    bool lab_ = false;          // the allocator's lines are in the input
    std::int64_t requests_ = 0; // the last request's number
    bool request_failed_ = false;
    Request failed_request_;
    std::deque<Request> pending_; // requests not yet shown as a block
    HeapModel requested_;         // their storage
    // A block the program gives back, and the lab's line that must tell it.
    struct Due {
        BlockEvent block;
        LineKind said = LineKind::give_back; // or given_back_before, not_a_start
    };
    std::vector<Due> line_due_;                    // given back on the line being told
    std::deque<Due> due_;                          // given back, the allocator's line to come
    Request rows_request_;                         // the block of rows'
    std::vector<Request> empty_requests_;          // each row's empty block's
    std::vector<std::int64_t> temporary_requests_; // each row's temporary's
    std::vector<std::int64_t> copy_requests_;      // each row's copy's
    std::int64_t last_still_held_ = 0;             // the request of the last
    std::uint64_t widest_ = 0;                     // the highest address shown
    // Without the allocator's lines the block of rows shows its end only as
    // its rows show themselves; no block taken while it was held may ever
    // turn out to lie inside it. The lowest such block taken past its end:
    struct Past {
        std::uint64_t start = UINT64_MAX;
        BlockName name;
        std::int64_t line = 0;
    };
    Past lowest_past_rows_;
    // The block taken in front of the block of rows that reaches highest,
    // should the count there turn out wider than first counted.
    struct Before {
        std::uint64_t end = 0;
        BlockName name;
        std::int64_t line = 0;
    };
    Before highest_before_rows_;
    std::uint64_t rows_end_ = 0;   // how far the block of rows is shown to reach
    std::uint64_t rows_start_ = 0; // where its storage starts, by the ABI's rule or its request
};

#endif
