// The shipped demonstration with other dimensions: grid_demo_sized ROWS LENGTH.
#include "demo.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// main overwrites both from the command line before it calls run_demo().
std::int32_t MAX_X = 4;
std::int32_t MAX_Y = 2;

namespace {

bool parse_dimension(const char* text, std::int32_t& value)
{
    char* end = nullptr;
    // strtol reports overflow through errno but never resets it.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // Text without digits leaves end at text, and "3x" leaves it at the x; "-1" passes.
    if (errno != 0 || end == text || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<std::int32_t>(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !parse_dimension(argv[1], MAX_X) || !parse_dimension(argv[2], MAX_Y)) {
        std::fprintf(stderr, "usage: grid_demo_sized ROWS LENGTH\n");
        return 2;
    }
    return run_demo();
}
