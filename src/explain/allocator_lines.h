// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_ALLOCATOR_LINES_H
#define GRID_EXPLAIN_ALLOCATOR_LINES_H

#include "heap_model.h"
#include "line_source.h"
#include "line_teller.h"
#include "record.h"
#include "rejection.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class GridModel;

// The lab's lines about the allocator, which may stand between any two
// lines of the program: each storage request, failed request and give-back,
// and the lab's last words. Ahead of the parser, it reads them as the
// parser moves past each program line, reconciles them with what the
// program's lines take and give back, and keeps the requests whose blocks
// a line is still to show.
class AllocatorLines {
public:
    struct Request {
        std::int64_t number = 0;
        std::uint64_t bytes = 0;
        std::uint64_t address = 0;
        std::int64_t line = 0; // where the request stands in the input
        BlockName block;       // the block it will be
    };

    AllocatorLines(LineSource& lines, Rejection& rejection, LineTeller& teller, GridModel& grid)
        : lines_(lines), rejection_(rejection), teller_(teller), grid_(grid)
    {
    }

    // Reads the lab's lines up to the next line of the program, or the end,
    // and checks that no give-back or request is left unshown before it.
    // Inline for the usual line, which is the program's own and comes with
    // nothing due.
    void pass_lines()
    {
        if (lab_ || !is_program_line(lines_.current().kind)) {
            pass_lines_on();
        }
    }
    // Past the current line, once told, and the lab's lines after it. Without
    // the lab's lines nothing is ever due or outstanding.
    void next_line()
    {
        lines_.advance();
        if (lab_ || !is_program_line(lines_.current().kind)) {
            told();
            pass_lines_on();
        }
    }
    // The current line has been told: the blocks it gave back are due.
    void told()
    {
        if (!line_due_.empty()) {
            now_due();
        }
    }

    // Between the grid's release and its first row's: the grid's own
    // destructor runs, which may give a row's block back itself.
    void in_grid_destructor(bool on)
    {
        grid_destructor_ = on;
    }

    // Whether the input has the lab's lines.
    [[nodiscard]] bool shown() const
    {
        return lab_;
    }

    // The block the current program line shows must be the one the oldest
    // request outstanding took: at the same place, of the same size.
    void request_for(BlockEvent& block, const Expected& expected);
    static void requested_by(BlockEvent& block, const Request& request);
    // The block of rows at `address`, as the first request took it; then
    // the empty row blocks, as the requests after it took them.
    void rows_block_at(std::uint64_t address);
    void empty_rows_after();
    [[nodiscard]] const Request& rows_request() const
    {
        return rows_request_;
    }
    [[nodiscard]] const Request& empty_request(std::int64_t row) const
    {
        return empty_requests_[static_cast<std::size_t>(row)];
    }
    // Whether the latest request outstanding, after the block of rows', took
    // no bytes at `address`: an empty row's block, which a line names.
    [[nodiscard]] bool last_request_empty_at(std::uint64_t address) const
    {
        return pending_.size() >= 2 && pending_.back().address == address && pending_.back().bytes == 0;
    }
    // Whether the oldest request outstanding took no bytes.
    [[nodiscard]] bool next_request_empty() const
    {
        return !pending_.empty() && pending_.front().bytes == 0;
    }
    // Whether the oldest request outstanding took no bytes at `address`: a
    // temporary's of no Elements, which its constructor's line names.
    [[nodiscard]] bool next_request_empty_at(std::uint64_t address) const
    {
        return next_request_empty() && pending_.front().address == address;
    }
    [[nodiscard]] std::int64_t requests_unshown() const
    {
        return static_cast<std::int64_t>(pending_.size());
    }
    // As many rows as the requests made empty blocks for.
    [[nodiscard]] std::int64_t rows_requested() const
    {
        return static_cast<std::int64_t>(empty_requests_.size());
    }

    // A block the program gives back: whether the lab's line giving it back
    // follows (a row or a grid that forgets to give a block back writes none).
    [[nodiscard]] bool passed_on(const BlockEvent& block);
    // Whether the lab's next line says `block` was given back before.
    [[nodiscard]] bool given_back_before_follows(const BlockEvent& block)
    {
        return next_line_is(LineKind::given_back_before, block);
    }
    // The lab's line `said` must tell the block after the current line.
    void owe(const BlockEvent& block, LineKind said)
    {
        line_due_.push_back(Due{block, said});
    }

    [[nodiscard]] bool request_failed() const
    {
        return request_failed_;
    }
    // Where the oldest request still to be shown took its storage, if any.
    [[nodiscard]] bool next_request_at(std::uint64_t& address) const
    {
        if (pending_.empty()) {
            return false;
        }
        address = pending_.front().address;
        return true;
    }
    // A storage failure needs the request that failed, of the size the
    // failing block would have had; possible_without: or none at all.
    void check_failed_request(bool possible_without, std::uint64_t bytes, bool bytes_known);
    // What the lab's lines must show of the failure a program line tells:
    // the first request failed, with no block to show;
    void check_nothing_written();
    // an empty row's request failed: how many rows were made before it;
    [[nodiscard]] std::int64_t rows_before_failed_empty_row();
    // the rows go, and no request is left to show a block;
    void check_nothing_outstanding();
    // the program's report names the failure the lab made, if any.
    void check_failure_reported(std::string_view failure);
    // Once the run has returned, the lab tells every block still held.
    void check_still_held();

private:
    void pass_lines_on();
    void now_due();
    void empty_requests_are_empty(const std::string& expected);

    struct Due {
        BlockEvent block;
        LineKind said = LineKind::give_back; // or given_back_before, not_a_start
    };

    void allocator_line();
    [[nodiscard]] bool takes_a_request(LineKind next) const;
    void request_line(const TranscriptLine& said);
    void give_back_line(const TranscriptLine& said);
    void check_not_quarantined(std::uint64_t address);
    void given_back_before_line(const TranscriptLine& said);
    void not_a_start_line(const TranscriptLine& said);
    void delete_for_array_line(const TranscriptLine& said);
    void not_requested_line(const TranscriptLine& said);
    // Whether the next line is of `kind`, about `block`'s storage.
    [[nodiscard]] bool next_line_is(LineKind kind, const BlockEvent& block)
    {
        return lines_.next_state() == LineSource::State::line && lines_.next().kind == kind &&
               lines_.next().address == block.storage_start();
    }
    void still_held_line(const TranscriptLine& said);
    void no_failure_line(const TranscriptLine& said);
    [[noreturn]] void fail_due();
    bool next_still_held(HeapModel::Placed& next);
    [[nodiscard]] std::string still_held_text(const HeapModel::Placed& block) const;
    [[nodiscard]] std::uint64_t request_bytes(const BlockName& name) const;
    [[nodiscard]] std::int64_t request_of(const BlockName& name) const;
    [[nodiscard]] std::int64_t request_of(const HeapModel::Placed& block) const;
    [[nodiscard]] std::int64_t request_at(const BlockName& name, std::uint64_t start) const;
    [[nodiscard]] BlockName block_of_request(std::int64_t number) const;
    static BlockEvent storage_of(const Request& request);
    void clear_requests();
    void tell_line();
    // start: where the block's storage starts, which tells a row's old copy
    // from its new one; 0 where the name alone tells.
    GridEvent& block_line(Fact kind, const BlockName& name, std::uint64_t start = 0);

    LineSource& lines_;
    Rejection& rejection_;
    LineTeller& teller_;
    GridModel& grid_;

    bool lab_ = false;          // the allocator's lines are in the input
    std::int64_t requests_ = 0; // the last request's number
    bool request_failed_ = false;
    Request failed_request_;
    std::deque<Request> pending_;                  // requests not yet shown as a block
    HeapModel requested_;                          // their storage
    std::vector<Due> line_due_;                    // given back on the line being told
    std::deque<Due> due_;                          // given back, the allocator's line to come
    Request rows_request_;                         // the block of rows'
    std::vector<Request> empty_requests_;          // each row's empty block's
    std::vector<Request> alone_requests_;          // each row made alone's
    std::vector<std::int64_t> temporary_requests_; // each row's temporary's
    std::vector<std::int64_t> copy_requests_;      // each row's copy's
    // Where the storage of each row's latest block of a kind starts; and
    // the requests of the blocks of that name before it (a row's copy
    // before it was copied again, a temporary before the driver made one
    // again for the row), by where their storage starts.
    struct Starts {
        std::vector<std::uint64_t> of_rows;
        std::unordered_map<std::uint64_t, std::int64_t> replaced;
    };
    Starts copy_starts_;
    Starts temporary_starts_;
    std::unordered_set<std::uint64_t> refused_; // given back by delete, which the allocator refused
    std::int64_t last_still_held_ = 0;          // the request of the last
    bool grid_destructor_ = false;
    bool held_at_exit_told_ = false; // after exit: then all must be told
    // The blocks held, by their requests, as the heap was after still_held_as_of_ changes.
    struct StillHeld {
        std::int64_t request = 0;
        HeapModel::Placed block;
    };
    std::vector<StillHeld> still_held_;
    std::uint64_t still_held_as_of_ = 0;
    bool still_held_sorted_ = false;
    // Where each block the lab took back started, and the line that gave it back.
    struct Returned {
        BlockName name;
        std::int64_t line = 0;
    };
    std::unordered_map<std::uint64_t, Returned> returned_;
};

#endif
