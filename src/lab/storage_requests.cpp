// SPDX-License-Identifier: MIT
#include "storage_requests.h"

#include "grid_demo/array1d.h"
#include "trace_forms.h"

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// One array request of a quarantined run, in the order the run made them.
struct Block {
    void* start;
    std::size_t bytes;
    std::uint64_t number;
    bool held;
};

// The requests of a quarantined run, on malloc's storage, as nothing in here
// may allocate through the operators it replaces.
struct Blocks {
    Block* first = nullptr;
    std::size_t count = 0;
    std::size_t room = 0;
};

struct Account {
    bool counting = false;
    bool tell = false;
    bool quarantine = false;
    std::uint64_t fail_at = 0;
    storage_requests::Tally tally;
    Blocks blocks;
};

Account account;

// No object can be larger, so malloc is never asked for more: a negative row
// count arrives here as such a size, and the sanitizers' malloc would abort
// on it instead of failing.
constexpr std::size_t largest_block = std::numeric_limits<std::ptrdiff_t>::max();

void flush_transcript()
{
    std::fflush(stdout);
}

// A replacement for the allocation can only build on malloc.
void* take(std::size_t size)
{
    return size > largest_block ? nullptr : std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
}

void release(void* address)
{
    std::free(address); // NOLINT(cppcoreguidelines-no-malloc)
}

// False when there is no room for one more.
bool remember(void* start, std::size_t bytes, std::uint64_t number)
{
    Blocks& blocks = account.blocks;
    if (blocks.count == blocks.room) {
        const std::size_t room = blocks.room == 0 ? 64 : 2 * blocks.room;
        void* const grown = std::realloc(blocks.first, room * sizeof(Block)); // NOLINT(cppcoreguidelines-no-malloc)
        if (grown == nullptr) {
            return false;
        }
        blocks.first = static_cast<Block*>(grown);
        blocks.room = room;
    }
    blocks.first[blocks.count++] = Block{start, bytes, number, true};
    return true;
}

// The block whose storage holds address, at its start or inside it; the
// latest first, as a block is mostly given back soon after its request.
Block* block_holding(const void* address)
{
    const std::uintptr_t at = trace_address(address);
    for (std::size_t k = account.blocks.count; k > 0; --k) {
        Block& block = account.blocks.first[k - 1];
        const std::uintptr_t start = trace_address(block.start);
        if (at == start || (at > start && at - start < block.bytes)) {
            return &block;
        }
    }
    return nullptr;
}

// A give-back; before: of a block given back before, which is passed on no more.
void tell_give_back(std::uintptr_t address, bool before)
{
    if (account.counting && account.tell) {
        flush_transcript();
        if (before) {
            std::fprintf(stderr, trace_forms::given_back_before, address);
        } else {
            std::fprintf(stderr, trace_forms::give_back, address);
        }
    }
}

// Every operator delete ends here; array says which form it was.
void give_back(void* address, bool array)
{
    if (address == nullptr) {
        return;
    }
    Block* const block = account.quarantine ? block_holding(address) : nullptr;
    if (block == nullptr) {
        // Not a block of the run's requests: the library's own, or a run without quarantine.
        if (array) {
            tell_give_back(trace_address(address), false);
        }
        release(address);
        return;
    }
    const std::uintptr_t at = trace_address(address);
    const std::uintptr_t start = trace_address(block->start);
    if (at != start) {
        if (account.counting && account.tell) {
            flush_transcript();
            std::fprintf(stderr, trace_forms::not_a_start, at, at - start, block->number);
        }
        return;
    }
    if (!block->held) {
        tell_give_back(at, true);
        return;
    }
    tell_give_back(at, false);
    block->held = false;
}

} // namespace

namespace storage_requests {

void start(std::uint64_t fail_at, bool tell, bool quarantine)
{
    account.counting = true;
    account.tell = tell;
    account.quarantine = quarantine;
    account.fail_at = fail_at;
    account.tally = Tally{};
}

void finish()
{
    if (!account.quarantine) {
        return;
    }
    Blocks& blocks = account.blocks;
    for (std::size_t k = 0; k < blocks.count; ++k) {
        const Block& block = blocks.first[k];
        if (block.held && account.tell) {
            flush_transcript();
            std::fprintf(stderr, trace_forms::still_held, block.number, block.bytes, trace_address(block.start));
        }
        release(block.start);
    }
    release(blocks.first);
    blocks = Blocks{};
    account.quarantine = false;
}

Tally tally()
{
    return account.tally;
}

} // namespace storage_requests

void* operator new[](std::size_t size)
{
    std::uint64_t number = 0;
    if (account.counting) {
        number = ++account.tally.made;
    }
    void* address = account.counting && number == account.fail_at ? nullptr : take(size);
    if (address != nullptr && account.quarantine && !remember(address, size, number)) {
        release(address);
        address = nullptr;
    }
    if (account.counting && account.tell) {
        flush_transcript();
        if (address == nullptr) {
            std::fprintf(stderr, trace_forms::request_fails, number, size);
        } else {
            std::fprintf(stderr, trace_forms::request, number, size, trace_address(address));
        }
    }
    if (address == nullptr) {
        account.tally.any_failed = account.tally.any_failed || account.counting;
        throw std::bad_alloc();
    }
    return address;
}

// A row whose copy failed holds no block; whether its delete[] comes here at
// all is the compiler's choice.
void operator delete[](void* address) noexcept
{
    give_back(address, true);
}

void operator delete[](void* address, std::size_t /*size*/) noexcept
{
    give_back(address, true);
}

// The scalar forms are replaced too, so that a delete meant for new[] (the
// scalar-delete mistake, with row 0's address) comes here; the library's own
// blocks only pass through.
void* operator new(std::size_t size)
{
    void* const address = take(size);
    if (address == nullptr) {
        throw std::bad_alloc();
    }
    return address;
}

void operator delete(void* address) noexcept
{
    give_back(address, false);
}

void operator delete(void* address, std::size_t /*size*/) noexcept
{
    give_back(address, false);
}
