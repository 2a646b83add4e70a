#include "line_reader.h"

#include <cstring>

bool LineReader::fill()
{
    start_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), input_);
    return end_ > 0;
}

LineReader::Result LineReader::next(std::string_view& line)
{
    line_.clear();
    bool any = false;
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
        line_.append(from, count);
        start_ += count;
        if (newline != nullptr) {
            ++start_;
            break;
        }
    }
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    }
    if (line_.size() > max_line) {
        return Result::too_long;
    }
    line = line_;
    return Result::line;
}
