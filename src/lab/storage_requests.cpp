#include "storage_requests.h"

#include "array1d.h"

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

struct Account {
    bool counting = false;
    bool tell = false;
    std::uint64_t fail_at = 0;
    storage_requests::Tally tally;
};

// Nothing in here may allocate through new[]: it would count itself.
Account account;

// No object can be larger, so malloc is never asked for more: a negative row
// count arrives here as such a size, and the sanitizers' malloc would abort
// on it instead of failing.
constexpr std::size_t largest_block = std::numeric_limits<std::ptrdiff_t>::max();

void flush_transcript()
{
    std::fflush(stdout);
}

} // namespace

namespace storage_requests {

void start(std::uint64_t fail_at, bool tell)
{
    account.counting = true;
    account.tell = tell;
    account.fail_at = fail_at;
    account.tally = Tally{};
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
    const bool refused = (account.counting && number == account.fail_at) || size > largest_block;
    // A replacement for the array allocation can only build on malloc.
    void* const address = refused ? nullptr : std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
    if (account.counting && account.tell) {
        flush_transcript();
        if (address == nullptr) {
            std::fprintf(stderr, "grid_lab: request %" PRIu64 ": %zu bytes: fails\n", number, size);
        } else {
            std::fprintf(stderr, "grid_lab: request %" PRIu64 ": %zu bytes at %" PRIxPTR "\n", number, size,
                         trace_address(address));
        }
    }
    if (address == nullptr) {
        account.tally.any_failed = account.tally.any_failed || account.counting;
        throw std::bad_alloc();
    }
    return address;
}

void operator delete[](void* address) noexcept
{
    // A row whose copy failed holds no block; whether its delete[] comes here
    // at all is the compiler's choice.
    if (address == nullptr) {
        return;
    }
    if (account.counting && account.tell) {
        flush_transcript();
        std::fprintf(stderr, "grid_lab: give back %" PRIxPTR "\n", trace_address(address));
    }
    std::free(address); // NOLINT(cppcoreguidelines-no-malloc)
}

void operator delete[](void* address, std::size_t /*size*/) noexcept
{
    operator delete[](address);
}
