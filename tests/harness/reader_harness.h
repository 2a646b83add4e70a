// SPDX-License-Identifier: MIT
#ifndef GRID_TESTS_HARNESS_READER_HARNESS_H
#define GRID_TESTS_HARNESS_READER_HARNESS_H

#include "line_source.h"
#include "output_buffer.h"
#include "record.h"
#include "text_view.h"
#include "transcript_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// grid_explain's reader driven in-process on a transcript held in a string,
// and what it told the view.

// A stream that reads the given text.
class TextStream {
public:
    // fmemopen cannot open an empty buffer for reading everywhere.
    explicit TextStream(std::string text)
        : text_(std::move(text)),
          stream_(text_.empty() ? std::fopen("/dev/null", "rb") : fmemopen(text_.data(), text_.size(), "rb"))
    {
    }
    ~TextStream()
    {
        if (stream_ != nullptr) {
            std::fclose(stream_);
        }
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    TextStream(TextStream&&) = delete;
    TextStream& operator=(TextStream&&) = delete;

    [[nodiscard]] std::FILE* get() const
    {
        return stream_;
    }

private:
    std::string text_;
    std::FILE* stream_;
};

// Reads the transcript into the view; an inconsistent one ends with its
// problem told to the view, as grid_explain tells it.
inline TranscriptReader::Outcome read_into(View& view, const std::string& transcript)
{
    const TextStream stream(transcript);
    EXPECT_NE(stream.get(), nullptr);
    if (stream.get() == nullptr) {
        TranscriptReader::Outcome unread;
        unread.result = TranscriptReader::Result::inconsistent;
        unread.problem.message = "the transcript could not be opened for reading";
        return unread;
    }
    LineSource lines(stream.get());
    TranscriptReader reader(lines, view);
    TranscriptReader::Outcome outcome = reader.read();
    if (outcome.result == TranscriptReader::Result::inconsistent) {
        view.problem(outcome.problem);
    }
    return outcome;
}

// A line as the reader told it.
struct ToldLine {
    std::int64_t number = 0;
    std::string text;
    std::string explanation;
    Fact kind{};
    std::int64_t row = -1;
    Role undo{};
    std::string taken;      // each block's name and a blank, "@N" before it
    std::string given_back; // for a row's empty block taken on line N

    // "N|text|explanation|taken|given back|".
    [[nodiscard]] std::string joined() const
    {
        return std::to_string(number) + "|" + text + "|" + explanation + "|" + taken + "|" + given_back + "|";
    }
};

// Everything the reader told a view, and how the reading ended.
struct Reading {
    TranscriptReader::Outcome outcome;
    std::vector<ToldLine> lines;
    bool summarised = false;
    std::string summary; // as the text view writes it
    std::string problem; // its message
};

// A view that keeps what the reader tells it. Whether it wants each line's
// facts changes what the reader fills in, so each test says which it reads.
class RecordingView : public View {
public:
    enum class Facts { skipped, wanted };

    RecordingView(Reading& reading, Facts facts) : reading_(reading), facts_(facts) {}

    [[nodiscard]] bool wants_facts() const override
    {
        return facts_ == Facts::wanted;
    }
    void line(const LineRecord& record) override
    {
        ToldLine told{record.number,        std::string(record.text), std::string(record.explanation),
                      record.facts.kind,    record.facts.row,         record.facts.undo,
                      blocks(record.taken), blocks(record.given_back)};
        reading_.lines.push_back(std::move(told));
    }
    void summary(const Summary& summary) override
    {
        reading_.summarised = true;
        reading_.summary = summary_text(summary);
    }
    void problem(const Problem& problem) override
    {
        reading_.problem = problem.message;
    }

private:
    static std::string blocks(const std::vector<BlockEvent>& events)
    {
        std::string text;
        for (const BlockEvent& b : events) {
            append_name(text, b.name);
            text += b.taken_on != 0 ? "@" + std::to_string(b.taken_on) + " " : " ";
        }
        return text;
    }

    Reading& reading_;
    Facts facts_;
};

// The transcript read in-process with a recording view.
inline Reading read_in_process(const std::string& transcript, RecordingView::Facts facts)
{
    Reading reading;
    RecordingView view(reading, facts);
    reading.outcome = read_into(view, transcript);
    return reading;
}

// All that write sent through an output buffer, byte for byte.
inline std::string written_through(const std::function<void(OutputBuffer&)>& write)
{
    std::FILE* const memory = std::tmpfile();
    EXPECT_NE(memory, nullptr);
    if (memory == nullptr) {
        return {};
    }
    {
        OutputBuffer out(memory);
        write(out);
        out.flush();
    }
    std::rewind(memory);
    std::string text;
    for (int c = std::fgetc(memory); c != EOF; c = std::fgetc(memory)) {
        text += static_cast<char>(c);
    }
    std::fclose(memory);
    return text;
}

#endif
