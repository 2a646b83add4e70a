#ifndef GRID_EXPLAIN_SHORT_TEXT_H
#define GRID_EXPLAIN_SHORT_TEXT_H

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

// A text of bounded length built from pieces without any allocation: an
// explanation is built for every line of a long transcript. What does not
// fit is cut off.
class ShortText {
public:
    static constexpr std::size_t capacity = 512;

    void append(std::string_view piece)
    {
        const std::size_t room = capacity - used_;
        const std::size_t count = piece.size() < room ? piece.size() : room;
        std::memcpy(text_.data() + used_, piece.data(), count);
        used_ += count;
    }
    // A literal: its length is known here, so the copy is inlined.
    template <std::size_t size>
    void append_literal(const char (&piece)[size]) // NOLINT(cppcoreguidelines-avoid-c-arrays)
    {
        if (size - 1 <= capacity - used_) {
            std::memcpy(text_.data() + used_, piece, size - 1);
            used_ += size - 1;
        } else {
            append(std::string_view(piece, size - 1));
        }
    }
    void append(char c)
    {
        if (used_ < capacity) {
            text_[used_++] = c;
        }
    }
    void append_number(std::int64_t number)
    {
        std::array<char, 20> digits{};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
        append(std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data())));
    }
    void clear()
    {
        used_ = 0;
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
