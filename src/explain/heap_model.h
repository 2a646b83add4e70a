// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_HEAP_MODEL_H
#define GRID_EXPLAIN_HEAP_MODEL_H

#include "record.h"
#include "sorted_runs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The blocks of storage a transcript takes and gives back. It checks what a
// real heap guarantees: blocks held at the same time never overlap and never
// share an address (a block of no bytes included), and a block is given back
// only while it is held; no block starts at address 0, which no allocator
// hands out. It keeps the blocks still held, never the past ones.
class HeapModel {
public:
    // False, with conflict() set, when the block overlaps a block still held
    // or shares its address. A block whose address is unknown is not checked.
    bool take(const BlockEvent& block, std::int64_t line);

    // False, with conflict() set, when the block is not held.
    bool give_back(const BlockEvent& block);

    // Whether the storage would be apart from every block held, were it
    // taken; conflict() says why not.
    bool clear_of(const BlockEvent& storage);

    // The held block at start is shown to reach up to its byte last (the
    // block of rows, as each row shows itself): false when the new part
    // overlaps another.
    bool extend(std::uint64_t start, std::uint64_t last);

    // The held block at start is shown to start earlier, at new_start (the
    // block of rows, once its count is known to be wider): false when the
    // new part overlaps another.
    bool reach_back(std::uint64_t start, std::uint64_t new_start);

    [[nodiscard]] const std::string& conflict() const
    {
        return conflict_;
    }

    [[nodiscard]] std::int64_t taken() const
    {
        return taken_;
    }
    [[nodiscard]] std::int64_t given_back() const
    {
        return given_back_;
    }
    // Blocks taken of one kind: 'G', 'Z', 'T' or 'E'.
    [[nodiscard]] std::int64_t taken_of(char kind) const;

    // The blocks still held, the block of rows first, then by row, then the
    // rows made alone.
    [[nodiscard]] std::vector<BlockName> held() const;

    // A block held at a known place: where its storage starts, its name and
    // the line it was taken on.
    struct Placed {
        std::uint64_t start = 0;
        BlockName name;
        std::int64_t line = 0;
    };
    [[nodiscard]] std::vector<Placed> placed() const;

    // Holds again a block just given back, which the allocator never got:
    // as if it had never gone, taken on the line that took it.
    bool keep(const BlockEvent& block);
    // Whether `name` is held with its storage starting at `start`.
    [[nodiscard]] bool holds_at(std::uint64_t start, const BlockName& name)
    {
        const Blocks::Entry* const found = by_address_.find(start);
        return found != nullptr && found->value.name() == name;
    }
    // A block's name as one number.
    static std::uint64_t key(const BlockName& name);
    // The line that took `name`, if it is one of the placed blocks given back
    // last (a line gives back two at most); else 0.
    [[nodiscard]] std::int64_t taken_by_last_given_back(const BlockName& name) const
    {
        const auto* const given =
            std::find_if(recently_given_back_.begin(), recently_given_back_.end(), [&name](const GivenBack& block) {
                return block.name == name;
            });
        return given == recently_given_back_.end() ? 0 : given->line;
    }

    // How many times the blocks held have changed, so that a caller may tell
    // whether what it found of them still holds.
    [[nodiscard]] std::uint64_t changes() const
    {
        return changes_;
    }

private:
    // Kept small: a big grid holds a block for each row.
    struct Held {
        // Its last byte, so that a block may end at the very end of memory; a
        // block of no bytes counts one.
        std::uint64_t last;
        std::int64_t row; // of its name
        // The line it was taken on, above its name's kind. A line's number
        // never needs 56 bits: the reader would take centuries to count so far.
        std::uint64_t line_and_kind;

        static constexpr unsigned kind_bits = 8;
        Held(std::uint64_t last_byte, const BlockName& name, std::int64_t line)
            : last(last_byte), row(name.row),
              line_and_kind((static_cast<std::uint64_t>(line) << kind_bits) | static_cast<unsigned char>(name.kind))
        {
        }
        [[nodiscard]] BlockName name() const
        {
            constexpr std::uint64_t kind_mask = 0xff;
            return BlockName{static_cast<char>(line_and_kind & kind_mask), row};
        }
        [[nodiscard]] std::int64_t line() const
        {
            return static_cast<std::int64_t>(line_and_kind >> kind_bits);
        }
    };
    using Blocks = SortedRuns<Held>;

    bool place(const BlockEvent& block, std::int64_t taken_on); // take()'s check of a block at its address
    bool clash(const Held& other, const char* how);
    Blocks by_address_;                                     // keyed by where each block's storage starts
    std::unordered_map<std::uint64_t, BlockName> unplaced_; // held, address unknown
    std::string conflict_;
    std::int64_t taken_ = 0;
    std::int64_t given_back_ = 0;
    static constexpr std::size_t block_kinds = 5;           // G, Z, T, E, A
    std::array<std::int64_t, block_kinds> taken_by_kind_{}; // by kind, in that order
    std::uint64_t changes_ = 0;
    // The blocks given back last and the lines that took them, which a
    // refused give-back holds again.
    struct GivenBack {
        BlockName name;
        std::int64_t line = 0;
    };
    std::array<GivenBack, 4> recently_given_back_{};
    std::size_t next_recent_ = 0;
};

#endif
