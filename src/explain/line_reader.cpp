// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <cstring>

bool LineReader::fill()
{
    start_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), input_);
    return end_ > 0;
}

void LineReader::take_line_end(std::string_view& found, bool ended)
{
    const bool cr = !found.empty() && found.back() == '\r';
    if (cr) {
        found.remove_suffix(1);
    }
    // A CR that ends the stream is taken off too, but a last line has no line
    // end to compare with the others'.
    line_end_ = !ended ? LineEnd::none : cr ? LineEnd::crlf : LineEnd::lf;
}

LineReader::Result LineReader::next(std::string_view& line)
{
    // The usual case first: the whole line lies in the buffer.
    const char* const from = buffer_.data() + start_;
    const void* const newline = std::memchr(from, '\n', end_ - start_);
    if (newline != nullptr) {
        std::string_view found(from, static_cast<std::size_t>(static_cast<const char*>(newline) - from));
        take_line_end(found, true);
        if (found.size() <= max_line) {
            start_ += static_cast<std::size_t>(static_cast<const char*>(newline) - from) + 1;
            line = found;
            return Result::line;
        }
    }
    return next_across_buffers(line);
}

LineReader::Result LineReader::next_across_buffers(std::string_view& line)
{
    line_.clear();
    bool any = false;
    bool ended = false;
    bool whole_in_buffer = false;
    std::string_view found;
    for (;;) {
        if (start_ == end_ && !fill()) {
            if (std::ferror(input_) != 0) {
                return Result::read_error;
            }
            if (!any) {
                return Result::end;
            }
            break; // a last line without a line end
        }
        any = true;
        const char* const from = buffer_.data() + start_;
        const void* const newline = std::memchr(from, '\n', end_ - start_);
        const std::size_t count =
            newline == nullptr ? end_ - start_ : static_cast<std::size_t>(static_cast<const char*>(newline) - from);
        if (line_.size() + count > max_line + 1) {
            return Result::too_long;
        }
        start_ += count;
        if (newline != nullptr && line_.empty()) {
            // The usual case: the whole line lies in the buffer.
            found = std::string_view(from, count);
            whole_in_buffer = true;
            ended = true;
            ++start_;
            break;
        }
        line_.append(from, count);
        if (newline != nullptr) {
            ended = true;
            ++start_;
            break;
        }
    }
    if (!whole_in_buffer) {
        found = line_;
    }
    take_line_end(found, ended);
    if (found.size() > max_line) {
        return Result::too_long;
    }
    line = found;
    return Result::line;
}
