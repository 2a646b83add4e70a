// SPDX-License-Identifier: MIT
// The writers of number_text.h at every width: the decimal ones at each power
// of ten and its neighbours, at the extremes of their types and with a sign,
// where a writer given too little room or writing past its end shows; and the
// hexadecimal one of addresses.
#include "number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr char untouched = '#';

// A buffer of longest_decimal characters with a guard on each side, so that
// a writer that strays before its start or past its end is seen.
struct Guarded {
    std::array<char, longest_decimal + 2> bytes{};
    Guarded()
    {
        bytes.fill(untouched);
    }
    char* start()
    {
        return bytes.data() + 1;
    }
};

// What a writer wrote, from start to the end it returned, and whether every
// byte outside that stayed as it was.
void expect_written(Guarded& buffer, const char* end, const std::string& expected)
{
    const char* const start = buffer.start();
    ASSERT_GE(end, start);
    ASSERT_LE(end, start + longest_decimal);
    EXPECT_EQ(std::string(start, end), expected);
    EXPECT_EQ(buffer.bytes.front(), untouched) << expected << ": written before its start";
    for (const char* at = end; at != buffer.bytes.data() + buffer.bytes.size(); ++at) {
        EXPECT_EQ(*at, untouched) << expected << ": written past its end";
    }
}

// 0, 1, 9, 10, 11, 99, 100, 101, ... each power of ten under limit and its
// neighbours, then limit and the number below it.
std::vector<std::uint64_t> widths(std::uint64_t limit)
{
    constexpr std::uint64_t ten = 10;
    std::vector<std::uint64_t> numbers{0};
    for (std::uint64_t power = 1;; power *= ten) {
        numbers.push_back(power - 1);
        numbers.push_back(power);
        numbers.push_back(power + 1);
        if (power > limit / ten) {
            break;
        }
    }
    numbers.push_back(limit - 1);
    numbers.push_back(limit);
    return numbers;
}

TEST(NumberText, DecimalAtEveryWidthAsToString)
{
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::vector<std::int64_t> numbers{std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::min() + 1};
    for (const std::uint64_t magnitude : widths(most)) {
        numbers.push_back(static_cast<std::int64_t>(magnitude));
        numbers.push_back(-static_cast<std::int64_t>(magnitude));
    }
    for (const std::int64_t number : numbers) {
        const std::string expected = std::to_string(number);
        Guarded buffer;
        expect_written(buffer, write_decimal(buffer.start(), number), expected);
        EXPECT_EQ(decimal(number), expected);
    }
}

TEST(NumberText, CountAtEveryWidthAsToString)
{
    for (const std::uint64_t count : widths(std::numeric_limits<std::uint64_t>::max())) {
        const std::string expected = std::to_string(count);
        Guarded buffer;
        expect_written(buffer, write_count(buffer.start(), count), expected);
        EXPECT_EQ(count_text(count), expected);
    }
}

// An address as the transcript writes it, in as many as 16 digits.
TEST(Hex, WritesEveryWidthOfAddressInFull)
{
    struct Case {
        std::uint64_t address;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {0xa, "a"},
        {0x55d0c4a1beb8, "55d0c4a1beb8"},
        {0x123456789abcdef, "123456789abcdef"},
        {0x123456789abcdef0, "123456789abcdef0"},
        {0xffffffffffffffff, "ffffffffffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hex(c.address), c.text);
        std::array<char, longest_hex + 1> buffer{};
        buffer.fill('#');
        char* const end = write_hex(buffer.data(), c.address);
        EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data())), c.text);
        EXPECT_EQ(buffer.back(), '#'); // nothing past the longest
    }
}

} // namespace
