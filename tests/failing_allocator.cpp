#include "failing_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

struct Block {
    void* address;
    bool live;
};

// No allocation may happen in here, so the book is a fixed table.
constexpr int book_size = 4096;
Block book[book_size];
int book_used = 0;
const void* releases[book_size];
int release_count = 0;
bool armed = false;
int fail_at = 0;
int requests = 0;
int double_releases = 0;

// The newest entry for the address: the allocator may hand an address out
// again once it has been given back.
Block* find(void* address)
{
    for (int k = book_used - 1; k >= 0; --k) {
        if (book[k].address == address) {
            return &book[k];
        }
    }
    return nullptr;
}

} // namespace

namespace failing_allocator {

void arm(int request)
{
    book_used = 0;
    release_count = 0;
    requests = 0;
    double_releases = 0;
    fail_at = request;
    armed = true;
}

Account disarm()
{
    armed = false;
    Account account;
    account.requests = requests;
    account.double_releases = double_releases;
    for (int k = 0; k < book_used; ++k) {
        account.live += book[k].live ? 1 : 0;
    }
    account.released.assign(releases, releases + release_count);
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
    void* const address = std::malloc(size == 0 ? 1 : size);
    if (address == nullptr) {
        throw std::bad_alloc();
    }
    if (armed) {
        book[book_used++] = Block{address, true};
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
        releases[release_count++] = address;
    }
    std::free(address);
}

void operator delete[](void* address, std::size_t /*size*/) noexcept
{
    operator delete[](address);
}
