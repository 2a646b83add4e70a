// SPDX-License-Identifier: MIT
#include "../src/explain/output_buffer.h"
#include "child_process.h"
#include "harness/program_runs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace {

// A stream whose writes fail with the errno given, or work while it is 0.
class FailingStream {
public:
    FailingStream()
    {
        const cookie_io_functions_t functions = {nullptr, &FailingStream::write, nullptr, nullptr};
        stream_ = fopencookie(this, "w", functions);
        EXPECT_NE(stream_, nullptr);
    }
    ~FailingStream()
    {
        if (stream_ != nullptr) {
            fail_with(0);
            std::fclose(stream_);
        }
    }
    FailingStream(const FailingStream&) = delete;
    FailingStream& operator=(const FailingStream&) = delete;
    FailingStream(FailingStream&&) = delete;
    FailingStream& operator=(FailingStream&&) = delete;

    void fail_with(int error)
    {
        error_ = error;
    }
    [[nodiscard]] std::FILE* get() const
    {
        return stream_;
    }
    [[nodiscard]] const std::string& written() const
    {
        return written_;
    }

private:
    static ssize_t write(void* cookie, const char* data, std::size_t size)
    {
        auto* const self = static_cast<FailingStream*>(cookie);
        if (self->error_ != 0) {
            errno = self->error_;
            return -1;
        }
        self->written_.append(data, size);
        return static_cast<ssize_t>(size);
    }

    int error_ = 0;
    std::string written_;
    std::FILE* stream_ = nullptr;
};

// The errno of the first failure stays, whatever comes after it: writes that
// work, another that fails otherwise, or errno changed by anything else. Each
// append is larger than both the buffer and the stream's own, so that each
// reaches the stream's write at once.
TEST(WriteErrors, AnOutputBufferKeepsTheErrnoOfItsFirstFailure)
{
    const std::string large(100000, 'x');
    FailingStream stream;
    OutputBuffer out(stream.get());
    out.append(std::string_view(large));
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(out.error(), 0);

    stream.fail_with(ENOSPC);
    out.append(std::string_view(large));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);

    stream.fail_with(0);
    errno = EPIPE;
    const std::size_t before = stream.written().size();
    out.append(std::string_view(large));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
    // The write did work: the append above wrote through the stream, which the
    // analyser does not follow.
    // cppcheck-suppress knownConditionTrueFalse
    EXPECT_GT(stream.written().size(), before);

    stream.fail_with(EIO);
    out.append(std::string_view(large));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
}

struct Case {
    std::vector<std::string> argv;
    std::string err; // without the system's reason, which ends each message
    int status;
    bool reads_transcript = false; // on standard input
};

std::vector<Case> every_kind_of_output()
{
    const std::string lost = "grid_demo: the transcript could not be written to standard output";
    const std::string explanation = "grid_explain: cannot write the explanation to standard output";
    return {
        Case{{GRID_DEMO_PATH}, lost, 1},
        Case{{GRID_LAB_PATH, "4", "2"}, lost, 1},
        // An invalid index ends the run through exit.
        Case{{GRID_LAB_PATH, "1", "2"}, lost, 1},
        Case{{GRID_LAB_PATH, "4", "0"}, lost, 1},
        // Rows long enough that printf's own buffer fills before any line
        // through std::cout is flushed.
        Case{{GRID_LAB_PATH, "1", "3000"}, lost, 1},
        Case{{GRID_LAB_PATH, "2", "2", "--mistake", "shallow-copy"}, lost, 1},
        // The reason stays the first failure's, though the message of the
        // storage failure is written after it.
        Case{{GRID_LAB_PATH, "2", "2", "--fail-request", "5"},
             "grid_demo: the grid could not be built: std::bad_alloc\n" + lost,
             1},
        Case{{GRID_LAB_PATH, "3", "-1"},
             "grid_demo: the grid could not be built: std::bad_array_new_length\n" + lost,
             1},
        Case{{GRID_LAB_PATH, "--help"}, "grid_lab: the help could not be written to standard output", 1},
        Case{{GRID_LAB_PATH, "-h"}, "grid_lab: the help could not be written to standard output", 1},
        Case{{GRID_LAB_PATH, "--version"}, "grid_lab: the version could not be written to standard output", 1},
        Case{{GRID_EXPLAIN_PATH, "--help"}, "grid_explain: cannot write the usage to standard output", 2},
        Case{{GRID_EXPLAIN_PATH, "-h"}, "grid_explain: cannot write the usage to standard output", 2},
        Case{{GRID_EXPLAIN_PATH, "--version"}, "grid_explain: cannot write the version to standard output", 2},
        Case{{GRID_EXPLAIN_PATH}, explanation, 2, true},
        Case{{GRID_EXPLAIN_PATH, "--summary"}, explanation, 2, true},
        Case{{GRID_EXPLAIN_PATH, "--json"}, explanation, 2, true},
        Case{{GRID_EXPLAIN_PATH, "--html"}, explanation, 2, true},
    };
}

std::string shown(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& word : argv) {
        text += " " + word;
    }
    return text;
}

// Each kind of output, written where it is lost: each program must say so,
// with the system's reason, and end with a failure status, whichever way its
// run ends.
void expect_each_output_lost(Stdout target, const std::string& reason)
{
    const InputFile transcript(run_program({GRID_DEMO_PATH}).out);
    for (const Case& c : every_kind_of_output()) {
        SCOPED_TRACE(shown(c.argv));
        const ChildResult result = run_program(c.argv, target, c.reads_transcript ? transcript.path() : "/dev/null");
        EXPECT_EQ(result.err, c.err + ": " + reason + "\n");
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status);
    }
}

TEST(WriteErrors, EveryProgramSaysItsOutputWasLostAndWhy)
{
    expect_each_output_lost(Stdout::full_device, "No space left on device");
}

// With no standard output at all, each write fails as a write to a closed
// descriptor does; a temporary file of grid_explain --html, made at the lowest
// free descriptor, must not take standard output's place.
TEST(WriteErrors, AClosedStandardOutputIsLostOutputToo)
{
    expect_each_output_lost(Stdout::closed, "Bad file descriptor");
}

// The same runs on a working standard output say nothing on standard error,
// so the messages above come from the lost output alone.
TEST(WriteErrors, NothingIsSaidWhenTheOutputIsWritten)
{
    const InputFile transcript(run_program({GRID_DEMO_PATH}).out);
    for (const Case& c : every_kind_of_output()) {
        SCOPED_TRACE(shown(c.argv));
        const ChildResult result =
            run_program(c.argv, Stdout::file, c.reads_transcript ? transcript.path() : "/dev/null");
        // Only the storage failures have their own line.
        EXPECT_EQ(result.err, c.err.substr(0, c.err.rfind('\n') + 1));
        EXPECT_NE(result.out, "");
    }
}

} // namespace
