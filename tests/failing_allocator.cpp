#include "failing_allocator.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

struct Block {
    const void* address;
    bool live;
};

// Nothing in here may allocate, so the book is a fixed table.
constexpr std::size_t book_size = 4096;
std::array<Block, book_size> book{};
std::size_t book_used = 0;
std::array<const void*, book_size> releases{};
std::size_t release_count = 0;
bool armed = false;
int fail_at = 0;
int requests = 0;
int double_releases = 0;

// The newest entry for the address: the allocator may hand an address out
// again once it has been given back.
Block* find(const void* address)
{
    for (std::size_t k = book_used; k > 0; --k) {
        Block& block = book.at(k - 1);
        if (block.address == address) {
            return &block;
        }
    }
    return nullptr;
}

} // namespace

namespace failing_allocator {

void arm(int fail_at_request)
{
    book_used = 0;
    release_count = 0;
    requests = 0;
    double_releases = 0;
    fail_at = fail_at_request;
    armed = true;
}

Account disarm()
{
    armed = false;
    Account account;
    account.requests = requests;
    account.double_releases = double_releases;
    for (std::size_t k = 0; k < book_used; ++k) {
        account.live += book.at(k).live ? 1 : 0;
    }
    for (std::size_t k = 0; k < release_count; ++k) {
        account.released.push_back(releases.at(k));
    }
    return account;
}

} // namespace failing_allocator

void* operator new[](std::size_t size)
{
    if (armed) {
        ++requests;
        if (requests == fail_at || book_used == book_size) {
            throw std::bad_alloc();
        }
    }
    // A replacement for the array allocation can only build on malloc.
    void* const address = std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
    if (address == nullptr) {
        throw std::bad_alloc();
    }
    if (armed) {
        book.at(book_used++) = Block{address, true};
    }
    return address;
}

void operator delete[](void* address) noexcept
{
    if (address == nullptr) {
        return;
    }
    Block* const block = armed ? find(address) : nullptr;
    if (block != nullptr && !block->live) {
        // Giving it back again would corrupt the heap; count it instead.
        ++double_releases;
        return;
    }
    if (block != nullptr) {
        block->live = false;
        releases.at(release_count++) = address;
    }
    std::free(address); // NOLINT(cppcoreguidelines-no-malloc)
}

void operator delete[](void* address, std::size_t /*size*/) noexcept
{
    operator delete[](address);
}
