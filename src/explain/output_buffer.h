// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_OUTPUT_BUFFER_H
#define GRID_EXPLAIN_OUTPUT_BUFFER_H

#include "number_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

// Collects output in a fixed buffer and writes it to a stream when the buffer
// fills, so the explanation of a long transcript streams out in large writes.
// After a failed write it goes on writing, and keeps the errno of the first
// failure for the message that says the output was lost.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}

    void append(std::string_view text)
    {
        if (text.size() > buffer_.size() - used_) {
            flush();
            if (text.size() > buffer_.size()) {
                write(text.data(), text.size());
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }

    void append(char c)
    {
        if (used_ == buffer_.size()) {
            flush();
        }
        buffer_.at(used_++) = c;
    }

    void pad(std::size_t blanks)
    {
        while (blanks > 0) {
            if (used_ == buffer_.size()) {
                flush();
            }
            const std::size_t run = std::min(blanks, buffer_.size() - used_);
            std::memset(buffer_.data() + used_, ' ', run);
            used_ += run;
            blanks -= run;
        }
    }

    void append_number(std::int64_t number)
    {
        if (buffer_.size() - used_ < longest_decimal) {
            flush();
        }
        used_ = static_cast<std::size_t>(write_decimal(buffer_.data() + used_, number) - buffer_.data());
    }

    void append_count(std::uint64_t count)
    {
        if (buffer_.size() - used_ < longest_decimal) {
            flush();
        }
        used_ = static_cast<std::size_t>(write_count(buffer_.data() + used_, count) - buffer_.data());
    }

    void append_hex(std::uint64_t address)
    {
        if (buffer_.size() - used_ < longest_hex) {
            flush();
        }
        used_ = static_cast<std::size_t>(write_hex(buffer_.data() + used_, address) - buffer_.data());
    }

    // Room for up to size characters written in place, then commit() of
    // those used; size must not exceed the capacity.
    char* room(std::size_t size)
    {
        if (size > buffer_.size() - used_) {
            flush();
        }
        return buffer_.data() + used_;
    }
    void commit(std::size_t used)
    {
        used_ += used;
    }

    // Writes out what is collected; false once any write has failed.
    bool flush()
    {
        if (used_ > 0) {
            write(buffer_.data(), used_);
            used_ = 0;
        }
        return written_;
    }

    // The errno of the first write that failed; 0 while none has (or when
    // the stream gave no reason).
    [[nodiscard]] int error() const
    {
        return error_;
    }

private:
    void write(const char* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, stream_) != size && written_) {
            error_ = errno; // before anything else can change it
            written_ = false;
        }
    }

    std::FILE* stream_;
    static constexpr std::size_t capacity = 65536;
    std::array<char, capacity> buffer_{};
    std::size_t used_ = 0;
    bool written_ = true;
    int error_ = 0;
};

#endif
