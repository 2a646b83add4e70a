// SPDX-License-Identifier: MIT
// The global allocation functions, replaced as C++ lets any program replace
// them: every array storage request and give-back is counted and, on
// request, told on standard error in the lab's lines, which grid_explain
// reads beside the transcript. Everything is in this one file so that
// linking the library takes all of it or none: a program whose new[] came
// from here and whose delete[] from the C++ library would tell half a story.
#include "request_control.h"
#include "trace_forms.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <utility>

namespace {

// The numbers printed for an address, as the transcript prints them.
std::uintptr_t address_number(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// No object can be larger, so malloc is never asked for more: a negative row
// count arrives here as such a size, and the sanitizers' malloc would abort
// on it instead of failing.
constexpr std::size_t largest_block = std::numeric_limits<std::ptrdiff_t>::max();

// A replacement for the allocation can only build on malloc.
void* take(std::size_t size)
{
    return size > largest_block ? nullptr : std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
}

void release(void* address)
{
    std::free(address); // NOLINT(cppcoreguidelines-no-malloc)
}

// The account's own storage comes from malloc, as nothing in here may
// allocate through the operators it replaces.
template <typename T> struct Untraced {
    using value_type = T;
    Untraced() = default;
    template <typename U> explicit Untraced(const Untraced<U>& /*other*/) noexcept {}
    T* allocate(std::size_t count)
    {
        void* const room = take(count * sizeof(T));
        if (room == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(room);
    }
    void deallocate(T* room, std::size_t /*count*/) noexcept
    {
        release(room);
    }
    friend bool operator==(const Untraced& /*a*/, const Untraced& /*b*/)
    {
        return true;
    }
    friend bool operator!=(const Untraced& /*a*/, const Untraced& /*b*/)
    {
        return false;
    }
};

// One array request of a quarantined run, or one taken before the count
// began (number 0), which passes through when it comes back. (cppcheck
// cannot see the uses of a member through the tree's values.)
struct Block {
    // cppcheck-suppress unusedStructMember
    std::size_t bytes;
    std::uint64_t number;
    // cppcheck-suppress unusedStructMember
    bool held;
};

// The requests of a quarantined run by their addresses, so that a give-back
// finds its block, or the block it points into, in logarithmic time.
using Blocks = std::map<void*, Block, std::less<>, Untraced<std::pair<void* const, Block>>>;

struct Account {
    bool counting = false;
    bool tell = false;
    bool quarantine = false;
    // Neither the program nor the library has started the account yet: the
    // requests are kept, to pass through, so that the tree knows every block.
    bool unstarted = true;
    // The tree knows every block new[] has handed out and that is still out,
    // so that, in quarantine, a give-back of any other address is refused.
    bool complete = true;
    // Started by the library itself, not by the program: the exit tells the end.
    bool standing = false;
    // GRID_FAIL_REQUEST is read at the first request, so that a program that
    // starts the account itself never reads it.
    bool fail_at_unread = false;
    std::uint64_t fail_at = 0;
    grid_requests::Tally tally;
    // Made on the first request. A program that only links the library never
    // destroys it, as give-backs come until the very end of the program,
    // after every destructor of its own.
    Blocks* blocks = nullptr;
};

// Constant-initialised, so that it holds before any request, however early.
Account account;

// Null when malloc has no room for it.
Blocks* blocks()
{
    if (account.blocks == nullptr) {
        void* const room = take(sizeof(Blocks));
        if (room != nullptr) {
            account.blocks = new (room) Blocks();
        }
    }
    return account.blocks;
}

bool telling()
{
    return account.counting && account.tell;
}

void flush_transcript()
{
    std::fflush(stdout);
}

// False when there is no room to keep it.
bool remember(void* start, std::size_t bytes, std::uint64_t number)
{
    Blocks* const all = blocks();
    if (all == nullptr) {
        return false;
    }
    try {
        all->insert_or_assign(start, Block{bytes, number, true});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The block whose storage holds address, at its start or inside it; null
// for none.
std::pair<void* const, Block>* block_holding(void* address)
{
    if (account.blocks == nullptr) {
        return nullptr;
    }
    const auto after = account.blocks->upper_bound(address);
    if (after == account.blocks->begin()) {
        return nullptr;
    }
    auto& block = *std::prev(after);
    const std::uintptr_t at = address_number(address);
    const std::uintptr_t start = address_number(block.first);
    return at == start || at - start < block.second.bytes ? &block : nullptr;
}

// A give-back; before: of a block given back before, which is passed on no more.
void tell_give_back(std::uintptr_t address, bool before)
{
    if (telling()) {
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
    auto* const block = block_holding(address);
    if (!account.quarantine || block == nullptr || block->second.number == 0) {
        if (block != nullptr && block->first == address) {
            account.blocks->erase(block->first);
        } else if (block == nullptr && array && account.quarantine && account.complete) {
            // No request took it (a row read from past its grid, say): free
            // would end the run on it.
            if (telling()) {
                flush_transcript();
                std::fprintf(stderr, trace_forms::not_requested, address_number(address));
            }
            return;
        }
        // Not a block of the run's requests: the C++ library's own, or a run without quarantine.
        if (array) {
            tell_give_back(address_number(address), false);
        }
        release(address);
        return;
    }
    const std::uintptr_t at = address_number(address);
    const std::uintptr_t start = address_number(block->first);
    if (at != start) {
        if (telling()) {
            flush_transcript();
            std::fprintf(stderr, trace_forms::not_a_start, at, at - start, block->second.number);
        }
        return;
    }
    if (!array && block->second.held) {
        // delete for what new[] took: the C library might take it, but what
        // delete frees is one object, so it is refused and stays held.
        if (telling()) {
            flush_transcript();
            std::fprintf(stderr, trace_forms::delete_for_array, at, block->second.number);
        }
        return;
    }
    tell_give_back(at, !block->second.held);
    block->second.held = false;
}

// GRID_FAIL_REQUEST=N fails the N-th request; unset or empty, none. Anything
// else ends the program at once, rather than let it run on a wrong assumption.
std::uint64_t request_to_fail()
{
    const char* const text = std::getenv("GRID_FAIL_REQUEST"); // NOLINT(concurrency-mt-unsafe): before main
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE || number == 0) {
        std::fprintf(stderr, "grid_requests: GRID_FAIL_REQUEST=%s is not the number of a request (1, 2, ...)\n", text);
        std::_Exit(2);
    }
    return number;
}

// The standard's loop: while there is no storage, the new-handler, if the
// program set one, may make some and return, or end the request by throwing.
// failed: the first try fails, as the request GRID_FAIL_REQUEST names does.
void* obtain(std::size_t size, bool failed)
{
    void* address = failed ? nullptr : take(size);
    while (address == nullptr) {
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            return nullptr;
        }
        handler();
        address = take(size);
    }
    return address;
}

// An array request's one line: where its storage lies, or that it fails.
void tell_request(std::uint64_t number, std::size_t size, const void* address)
{
    if (telling()) {
        flush_transcript();
        if (address == nullptr) {
            std::fprintf(stderr, trace_forms::request_fails, number, size);
        } else {
            std::fprintf(stderr, trace_forms::request, number, size, address_number(address));
        }
    }
    if (address == nullptr) {
        account.tally.any_failed = account.tally.any_failed || account.counting;
    }
}

// Null when it fails; a new-handler's exception passes through, told as the failure.
void* request(std::size_t size)
{
    if (account.fail_at_unread) {
        account.fail_at_unread = false;
        account.fail_at = request_to_fail();
    }
    std::uint64_t number = 0;
    if (account.counting) {
        number = ++account.tally.made;
    }
    // The request to fail has failed once it is tried, even should a
    // new-handler then make room for it.
    const bool to_fail = account.counting && number == account.fail_at;
    account.tally.any_failed = account.tally.any_failed || to_fail;
    void* address = nullptr;
    try {
        address = obtain(size, to_fail);
    } catch (...) {
        tell_request(number, size, nullptr);
        throw;
    }
    if (address != nullptr && account.quarantine && !remember(address, size, number)) {
        release(address);
        address = nullptr;
    } else if (address != nullptr && !account.quarantine) {
        account.complete = account.complete && account.unstarted && remember(address, size, 0);
    }
    tell_request(number, size, address);
    return address;
}

// One of the run's requests, not yet given back; those taken before the
// count are not the run's.
bool counted_and_held(const Blocks::value_type& block)
{
    return block.second.held && block.second.number != 0;
}

// With tell, the blocks still held, in the order of their requests.
void tell_blocks_held()
{
    if (account.blocks == nullptr || !telling()) {
        return;
    }
    const Blocks& all = *account.blocks;
    using Held = const Blocks::value_type*;
    const auto held =
        static_cast<std::size_t>(std::count_if(all.cbegin(), all.cend(), [](const Blocks::value_type& block) {
            return counted_and_held(block);
        }));
    auto* const order = static_cast<Held*>(take(held * sizeof(Held)));
    flush_transcript();
    std::size_t told = 0;
    for (const auto& block : all) {
        if (counted_and_held(block)) {
            if (order != nullptr) {
                order[told++] = &block;
            } else {
                // With no room to sort them, by address, rather than not at all.
                std::fprintf(stderr, trace_forms::still_held, block.second.number, block.second.bytes,
                             address_number(block.first));
            }
        }
    }
    // The tree keeps them by address; they are told by request.
    std::sort(order, order + told, [](Held a, Held b) {
        return a->second.number < b->second.number;
    });
    for (std::size_t k = 0; k < told; ++k) {
        std::fprintf(stderr, trace_forms::still_held, order[k]->second.number, order[k]->second.bytes,
                     address_number(order[k]->first));
    }
    release(order);
}

// Frees the blocks the quarantine kept, and with held_too those of the
// run's requests still held, then the tree itself once it is empty: what
// comes back after that passes through, as the C++ library's own blocks do.
// The blocks taken before the count began are still in use: they are kept,
// to pass through when they come back.
void forget_blocks(bool held_too)
{
    if (account.blocks == nullptr) {
        return;
    }
    for (auto block = account.blocks->begin(); block != account.blocks->end();) {
        if (!block->second.held || (held_too && block->second.number != 0)) {
            release(block->first);
            block = account.blocks->erase(block);
        } else {
            block->second.number = 0;
            ++block;
        }
    }
    if (held_too && account.blocks->empty()) {
        account.blocks->~Blocks();
        release(account.blocks);
        account.blocks = nullptr;
    }
}

// The end of a program that only linked the library: it has returned from
// main, or called exit. Its blocks are left to the system, as a later
// destructor of the C++ library's own may still give back storage of its own.
void tell_the_end()
{
    if (!account.standing) {
        return;
    }
    tell_blocks_held();
    if (account.fail_at != 0 && !account.tally.any_failed && telling()) {
        flush_transcript();
        std::fprintf(stderr, trace_forms::no_request_failed, account.tally.made);
    }
    account.counting = false;
}

// Starts the account as the program starts, before any object of its own is
// made where the compiler lets it say so, and registers the end first, so
// that it runs after every destructor of the program's static objects.
struct Standing {
    Standing() noexcept
    {
        account.fail_at_unread = true;
        account.tally = grid_requests::Tally{};
        account.counting = true;
        account.tell = true;
        account.quarantine = true;
        account.unstarted = false;
        account.standing = true;
        std::atexit(tell_the_end);
    }
};

#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
const Standing standing;

} // namespace

namespace grid_requests {

void start(std::uint64_t fail_at, bool tell, bool quarantine)
{
    // What was counted before: those still held pass through when they come back.
    forget_blocks(false);
    account.counting = true;
    account.tell = tell;
    account.quarantine = quarantine;
    account.unstarted = false;
    account.standing = false;
    account.fail_at_unread = false;
    account.fail_at = fail_at;
    account.tally = Tally{};
}

void finish()
{
    if (!account.quarantine) {
        return;
    }
    tell_blocks_held();
    forget_blocks(true);
    account.quarantine = false;
}

Tally tally()
{
    return account.tally;
}

} // namespace grid_requests

void* operator new[](std::size_t size)
{
    void* const address = request(size);
    if (address == nullptr) {
        throw std::bad_alloc();
    }
    return address;
}

void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    try {
        return request(size);
    } catch (...) {
        return nullptr;
    }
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

void operator delete[](void* address, const std::nothrow_t& /*tag*/) noexcept
{
    give_back(address, true);
}

// The scalar forms are replaced too, so that a delete meant for new[] (the
// row's address given to delete) comes here; the C++ library's own blocks
// only pass through.
void* operator new(std::size_t size)
{
    void* const address = obtain(size, false);
    if (address == nullptr) {
        throw std::bad_alloc();
    }
    return address;
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    try {
        return obtain(size, false);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* address) noexcept
{
    give_back(address, false);
}

void operator delete(void* address, std::size_t /*size*/) noexcept
{
    give_back(address, false);
}

void operator delete(void* address, const std::nothrow_t& /*tag*/) noexcept
{
    give_back(address, false);
}
