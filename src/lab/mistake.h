// SPDX-License-Identifier: MIT
#ifndef GRID_LAB_MISTAKE_H
#define GRID_LAB_MISTAKE_H

#include <array>
#include <string_view>

// The classic ownership mistakes grid_lab can run the containers with, by the
// names the command line gives them.
enum class Mistake { shallow_copy, leak, keep_old_block, scalar_delete };

constexpr std::array<Mistake, 4> all_mistakes = {Mistake::shallow_copy, Mistake::leak, Mistake::keep_old_block,
                                                 Mistake::scalar_delete};

constexpr std::string_view mistake_name(Mistake mistake)
{
    switch (mistake) {
    case Mistake::shallow_copy:
        return "shallow-copy";
    case Mistake::leak:
        return "leak";
    case Mistake::keep_old_block:
        return "keep-old-block";
    case Mistake::scalar_delete:
        return "scalar-delete";
    }
    return "";
}

// False when no mistake has that name.
constexpr bool mistake_by_name(std::string_view name, Mistake& mistake)
{
    // A loop, not std::find_if, which is constexpr only from C++20.
    for (const Mistake candidate : all_mistakes) {
        // cppcheck-suppress useStlAlgorithm
        if (mistake_name(candidate) == name) {
            mistake = candidate;
            return true;
        }
    }
    return false;
}

// A set of mistakes, any combination of them.
class Mistakes {
public:
    constexpr void add(Mistake mistake)
    {
        bits_ |= bit(mistake);
    }
    [[nodiscard]] constexpr bool has(Mistake mistake) const
    {
        return (bits_ & bit(mistake)) != 0;
    }
    [[nodiscard]] constexpr bool any() const
    {
        return bits_ != 0;
    }

private:
    static constexpr unsigned bit(Mistake mistake)
    {
        return 1U << static_cast<unsigned>(mistake);
    }
    unsigned bits_ = 0;
};

#endif
