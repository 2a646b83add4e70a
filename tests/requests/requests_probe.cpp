// SPDX-License-Identifier: MIT
// A program that only links the requests library and does with its storage
// what its words say, one step a word, so that the tests see the library's
// lines as any program that links it would:
//   take N       new int[N], kept as the next block
//   nothrow N    new (std::nothrow) int[N], the same
//   give K       delete[] block K (from 0)
//   give-inside K  delete[] of block K's second int
//   give-stray 0 delete[] of storage no request took
//   delete K     delete, not delete[], of block K
//   handler 0    sets a new-handler that says "handler" and unsets itself
//   handler 1    sets one that says "handler" and throws std::bad_alloc
//   start Q      starts the account itself, telling, with quarantine if Q is 1
//   finish 0     ends the account's run
// A failed request writes "bad_alloc" or "null" on standard output.
#include "request_control.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<int*> blocks;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string step = argv[k];
        const int number = std::stoi(argv[k + 1]);
        if (step == "take") {
            try {
                blocks.push_back(new int[static_cast<std::size_t>(number)]);
            } catch (const std::bad_alloc&) {
                std::puts("bad_alloc");
                blocks.push_back(nullptr);
            }
        } else if (step == "nothrow") {
            int* const block = new (std::nothrow) int[static_cast<std::size_t>(number)];
            if (block == nullptr) {
                std::puts("null");
            }
            blocks.push_back(block);
        } else if (step == "give") {
            delete[] blocks.at(static_cast<std::size_t>(number));
        } else if (step == "give-inside") {
            // The very give-back the library is there to refuse.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
            delete[](blocks.at(static_cast<std::size_t>(number)) + 1);
#pragma GCC diagnostic pop
        } else if (step == "give-stray") {
            static int outside = 0;
            int* const stray = &outside;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
            // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete): the very give-back the library is there to refuse
            delete[] stray;
#pragma GCC diagnostic pop
        } else if (step == "handler") {
            std::set_new_handler(number == 0 ? [] {
                std::puts("handler");
                std::set_new_handler(nullptr);
            }
                                             : [] {
                                                   std::puts("handler");
                                                   throw std::bad_alloc();
                                               });
        } else if (step == "start") {
            grid_requests::start(0, true, number == 1);
        } else if (step == "finish") {
            grid_requests::finish();
        } else if (step == "delete") {
            delete blocks.at(static_cast<std::size_t>(number));
        } else {
            std::fprintf(stderr, "requests_probe: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
