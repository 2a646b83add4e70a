// SPDX-License-Identifier: MIT
#include "heap_model.h"

#include "number_text.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Keeps the blocks a transcript still holds: those with a known address in by_address_, sorted by
// storage start, the others in unplaced_, keyed by name. take() sends a block with an address
// through place(), which compares it only with its nearest neighbours, since held blocks never
// overlap one another; give_back() removes it again. A refusal returns false and leaves the reason
// in conflict_, which the next refusal overwrites.
std::size_t kind_index(char kind)
{
    switch (kind) {
    case 'G':
        return 0;
    case 'Z':
        return 1;
    case 'T':
        return 2;
    case 'A':
        return 4;
    default:
        return 3;
    }
}

// The block of rows first, the rows' blocks by row, then the rows made alone.
int rank(const BlockName& name)
{
    return name.kind == 'G' ? 0 : name.kind == 'A' ? 2 : 1;
}

} // namespace

void append_name(std::string& out, const BlockName& name)
{
    out += name.kind;
    if (name.kind != 'G') {
        out += decimal(name.row);
    }
}

std::uint64_t HeapModel::key(const BlockName& name)
{
    constexpr unsigned kind_bits = 8;
    // The kind fills the low eight bits and the row the bits above, so blocks of different kinds
    // in the same row get different keys: row 3 with kind 'Z' (90) gives 3 * 256 + 90 = 858.
    return (static_cast<std::uint64_t>(name.row) << kind_bits) | static_cast<unsigned char>(name.kind);
}

std::int64_t HeapModel::taken_of(char kind) const
{
    return taken_by_kind_.at(kind_index(kind));
}

bool HeapModel::clash(const Held& other, const char* how)
{
    conflict_ = "it ";
    conflict_ += how;
    conflict_ += " ";
    append_name(conflict_, other.name());
    conflict_ += ", held since line " + decimal(other.line());
    return false;
}

bool HeapModel::take(const BlockEvent& block, std::int64_t line)
{
    // A line the block itself carries wins over the caller's; 0 stands for none.
    const std::int64_t taken_on = block.taken_on != 0 ? block.taken_on : line;
    if (!block.address_known && !block.requested) {
        unplaced_.emplace(key(block.name), block.name);
    } else if (!place(block, taken_on)) {
        return false;
    }
    // Reached only when the block was not refused, so a clash leaves the counts as they were.
    ++taken_;
    ++taken_by_kind_.at(kind_index(block.name.kind));
    ++changes_;
    return true;
}

bool HeapModel::place(const BlockEvent& block, std::int64_t taken_on)
{
    const std::uint64_t start = block.storage_start();
    const std::uint64_t bytes = block.requested ? block.bytes_requested : block.bytes_known ? block.bytes : 0;
    // At least one byte is counted, so that a block of no bytes still occupies its address. With
    // bytes 0 and a lead of 16 the size is 17, and from start 4096 the last byte is 4112.
    const std::uint64_t size = (bytes > 0 ? bytes : 1) + (block.requested ? 0 : block.lead);
    // Compared by subtraction because start + size could wrap round; size - 1 lets a block end
    // exactly on the highest address.
    if (size == 0 || size - 1 > std::numeric_limits<std::uint64_t>::max() - start) {
        conflict_ = "it runs past the end of memory";
        return false;
    }
    if (start == 0) {
        conflict_ = "no allocator hands out storage at address 0";
        return false;
    }
    const std::uint64_t last = start + (size - 1);
    const Blocks::Entry* const next = by_address_.at_or_after(start);
    if (next != nullptr && next->key == start) {
        return clash(next->value, "shares its address with");
    }
    if (next != nullptr && next->key <= last) {
        return clash(next->value, "overlaps");
    }
    // Held blocks are disjoint, so of those that start lower only the nearest can reach start.
    const Blocks::Entry* const before = by_address_.before(start);
    if (before != nullptr && before->value.last >= start) {
        return clash(before->value, "overlaps");
    }
    by_address_.insert(Blocks::Entry{start, Held(last, block.name, taken_on)});
    return true;
}

bool HeapModel::give_back(const BlockEvent& block)
{
    bool was_held = false;
    if (block.address_known || block.requested) {
        const Blocks::Entry* const found = by_address_.find(block.storage_start());
        // The name must match too: another block at this address does not count.
        was_held = found != nullptr && found->value.name() == block.name;
        if (was_held) {
            // Noted before the erase, while found still points at the entry. The four slots are
            // used in turn, so the oldest note is overwritten; keep() gets its line from here.
            recently_given_back_.at(next_recent_++ % recently_given_back_.size()) =
                GivenBack{block.name, found->value.line()};
            by_address_.erase(block.storage_start());
        }
    } else {
        was_held = unplaced_.erase(key(block.name)) == 1;
    }
    if (!was_held) {
        conflict_.clear();
        append_name(conflict_, block.name);
        conflict_ += " is not held: it was given back already, or never taken";
        return false;
    }
    ++given_back_;
    ++changes_;
    return true;
}

bool HeapModel::clear_of(const BlockEvent& storage)
{
    if (!take(storage, 0)) {
        return false;
    }
    // Not a block: only a look.
    by_address_.erase(storage.storage_start());
    --taken_;
    --taken_by_kind_.at(kind_index(storage.name.kind));
    return true;
}

bool HeapModel::extend(std::uint64_t start, std::uint64_t last)
{
    Blocks::Entry* const found = by_address_.find(start);
    if (found == nullptr || last <= found->value.last) {
        return true;
    }
    // Searching from start + 1 skips the block itself, and the guard keeps that sum from wrapping
    // to 0.
    const Blocks::Entry* const next =
        start < std::numeric_limits<std::uint64_t>::max() ? by_address_.at_or_after(start + 1) : nullptr;
    if (next != nullptr && next->key <= last) {
        return clash(next->value, "overlaps");
    }
    // The last byte is no part of the key, so it can change in place without disturbing the order.
    found->value.last = last;
    return true;
}

bool HeapModel::reach_back(std::uint64_t start, std::uint64_t new_start)
{
    const Blocks::Entry* const found = by_address_.find(start);
    if (found == nullptr || new_start >= start) {
        return true;
    }
    // Copied because the entry is erased below and inserted under its new key; last byte, name and
    // line stay, only the start moves.
    const Held block = found->value;
    const Blocks::Entry* const before = by_address_.before(start);
    // With new_start 4080, a lower block ending at 4079 passes and one ending at 4080 clashes.
    if (before != nullptr && before->value.last >= new_start) {
        return clash(before->value, "overlaps");
    }
    by_address_.erase(start);
    by_address_.insert(Blocks::Entry{new_start, block});
    ++changes_;
    return true;
}

std::vector<BlockName> HeapModel::held() const
{
    std::vector<BlockName> names;
    names.reserve(by_address_.size() + unplaced_.size());
    by_address_.for_each([&names](const Blocks::Entry& entry) {
        names.push_back(entry.value.name());
    });
    std::transform(unplaced_.begin(), unplaced_.end(), std::back_inserter(names), [](const auto& entry) {
        return entry.second;
    });
    // The blocks arrive by address and then in no set order, so they are sorted by name: A1, T2,
    // Z2 and G come out as G, Z2, T2, A1.
    std::sort(names.begin(), names.end(), [](const BlockName& a, const BlockName& b) {
        if (rank(a) != rank(b)) {
            return rank(a) < rank(b);
        }
        if (a.row != b.row) {
            return a.row < b.row;
        }
        return kind_index(a.kind) < kind_index(b.kind);
    });
    return names;
}

std::vector<HeapModel::Placed> HeapModel::placed() const
{
    std::vector<Placed> blocks;
    blocks.reserve(by_address_.size());
    by_address_.for_each([&blocks](const Blocks::Entry& entry) {
        blocks.push_back(Placed{entry.key, entry.value.name(), entry.value.line()});
    });
    return blocks;
}

bool HeapModel::keep(const BlockEvent& block)
{
    if (!take(block, taken_by_last_given_back(block.name))) {
        return false;
    }
    // take() has just counted the block a second time, and give_back() had counted it as gone;
    // undoing both restores the totals from before the give-back.
    --taken_;
    --taken_by_kind_.at(kind_index(block.name.kind));
    --given_back_;
    return true;
}
