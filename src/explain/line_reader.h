// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_LINE_READER_H
#define GRID_EXPLAIN_LINE_READER_H

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

// Reads a stream line by line through a fixed buffer, so that no line longer
// than max_line is ever held. A Windows line end counts as a plain one; which
// of the two a line had, line_end() tells.
class LineReader {
public:
    static constexpr std::size_t max_line = 4096;

    enum class Result { line, end, too_long, read_error };
    // Only the last line of a stream can have none; a CR inside a line is
    // part of it.
    enum class LineEnd { none, lf, crlf };

    explicit LineReader(std::FILE* input) : input_(input) {}

    // The next line, without its line end, in line.
    Result next(std::string_view& line);
    // How the line that next() gave last ended.
    [[nodiscard]] LineEnd line_end() const
    {
        return line_end_;
    }

private:
    Result next_across_buffers(std::string_view& line);
    bool fill();
    // Takes the CR of a Windows line end off the line, and notes the line end.
    void take_line_end(std::string_view& found, bool ended);

    std::FILE* input_;
    static constexpr std::size_t capacity = 65536;
    std::array<char, capacity> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::string line_;
    LineEnd line_end_ = LineEnd::none;
};

#endif
