// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_SHORT_TEXT_H
#define GRID_EXPLAIN_SHORT_TEXT_H

#include "number_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

// A text of bounded length built from pieces without any allocation: an
// explanation is built for every line of a long transcript. What does not
// fit is cut off.
class ShortText {
public:
    // Room for the faults a line may name beside what it does.
    static constexpr std::size_t capacity = 2048;

    // Inline, so that a literal's length is known where it is copied.
    void append(std::string_view piece)
    {
        if (piece.size() <= capacity - used_) {
            std::memcpy(text_.data() + used_, piece.data(), piece.size());
            used_ += piece.size();
        } else {
            std::memcpy(text_.data() + used_, piece.data(), capacity - used_);
            used_ = capacity;
        }
    }
    void append(char c)
    {
        if (used_ < capacity) {
            text_.at(used_++) = c;
        }
    }
    void append_number(std::int64_t number)
    {
        if (capacity - used_ >= longest_decimal) {
            used_ = static_cast<std::size_t>(write_decimal(text_.data() + used_, number) - text_.data());
            return;
        }
        std::array<char, longest_decimal> digits{};
        char* const end = write_decimal(digits.data(), number);
        append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    }
    void clear()
    {
        used_ = 0;
    }

    // Writing straight in, without a check for each piece: while the text
    // is shorter than capacity - short_room, at() has room for short_room
    // characters, and done() ends the text where the writing stopped.
    static constexpr std::size_t short_room = 128;
    [[nodiscard]] bool has_short_room() const
    {
        return used_ <= capacity - short_room;
    }
    [[nodiscard]] char* at()
    {
        return text_.data() + used_;
    }
    void done(const char* end)
    {
        used_ = static_cast<std::size_t>(end - text_.data());
    }
    [[nodiscard]] std::string_view view() const
    {
        return {text_.data(), used_};
    }

private:
    std::array<char, capacity> text_{};
    std::size_t used_ = 0;
};

#endif
