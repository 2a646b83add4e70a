// SPDX-License-Identifier: MIT
#include "demo.h"

#include "grid_demo/array2d.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <streambuf>

namespace {

// Stands in for std::cout's own buffer, which writes through stdout, and
// passes everything on to it unbuffered, so that the order of the lines
// through std::cout and through printf stays as it is. It keeps the errno of
// the first write or flush that fails there: a line through std::cout ends
// with std::endl, whose flush is where a lost transcript shows first, and
// whose errno the run's own later calls, and the message of a storage
// failure, could change before the transcript is checked.
class FirstFailure final : public std::streambuf {
public:
    explicit FirstFailure(std::streambuf* own) : own_(own) {}
    ~FirstFailure() override
    {
        std::cout.rdbuf(own_); // for the flush at the program's very end
    }
    FirstFailure(const FirstFailure&) = delete;
    FirstFailure& operator=(const FirstFailure&) = delete;
    FirstFailure(FirstFailure&&) = delete;
    FirstFailure& operator=(FirstFailure&&) = delete;

    // 0 until a write or flush fails.
    [[nodiscard]] int error() const
    {
        return error_;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const int_type put = own_->sputc(traits_type::to_char_type(c));
        if (traits_type::eq_int_type(put, traits_type::eof())) {
            keep();
        }
        return put;
    }

    std::streamsize xsputn(const char_type* text, std::streamsize count) override
    {
        const std::streamsize put = own_->sputn(text, count);
        if (put != count) {
            keep();
        }
        return put;
    }

    int sync() override
    {
        const int synced = own_->pubsync();
        if (synced != 0) {
            keep();
        }
        return synced;
    }

private:
    void keep()
    {
        if (error_ == 0) {
            error_ = errno;
        }
    }

    std::streambuf* own_;
    int error_ = 0;
};

FirstFailure* first_failure = nullptr;
bool transcript_checked = false;

// False, and said on standard error, when any of the transcript was lost; the
// system's reason follows, from the first write that failed through
// std::cout, else from the last flush.
bool transcript_written()
{
    transcript_checked = true;
    const bool flushed = std::fflush(stdout) == 0;
    const int flush_error = flushed ? 0 : errno;
    if (flushed && std::ferror(stdout) == 0 && std::cout) {
        return true;
    }
    const int error = first_failure != nullptr && first_failure->error() != 0 ? first_failure->error() : flush_error;
    std::fprintf(stderr, "grid_demo: the transcript could not be written to standard output%s%s\n",
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return false;
}

// An invalid index ends the run through exit, before run_demo can check.
void check_transcript_at_exit()
{
    if (!transcript_checked) {
        transcript_written();
    }
}

} // namespace

int run_demo()
{
    return run_demo(build_fill_and_read<Array2D>);
}

int run_demo(void (*build)())
{
    // Made before check_transcript_at_exit is registered, so that it is
    // destroyed after that runs.
    static FirstFailure watch(std::cout.rdbuf());
    first_failure = &watch;
    std::cout.rdbuf(&watch);
    std::atexit(check_transcript_at_exit);
    int status = EXIT_SUCCESS;
    try {
        build();
    } catch (const std::bad_alloc& failure) {
        std::fprintf(stderr, "grid_demo: the grid could not be built: %s\n", failure.what());
        status = EXIT_FAILURE;
    }
    // The grid's teardown lines are the last ones; only now is the whole
    // transcript known to have been written, or not.
    if (!transcript_written()) {
        status = EXIT_FAILURE;
    }
    return status;
}
