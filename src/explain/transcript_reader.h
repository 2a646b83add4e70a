// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TRANSCRIPT_READER_H
#define GRID_EXPLAIN_TRANSCRIPT_READER_H

#include "allocator_lines.h"
#include "grid_model.h"
#include "line_source.h"
#include "line_teller.h"
#include "record.h"
#include "rejection.h"
#include "transcript_parser.h"

#include <vector>

// Reads a transcript through its stages: the lines, the lab's lines about
// the allocator, the program's grammar, the grid model and the narrator.
// Each line goes to the view as soon as it is known to be right, then the
// summary; the first line that cannot be right comes back from read(), for
// the caller to tell.
class TranscriptReader {
public:
    enum class Result { consistent, inconsistent, read_error };
    struct Outcome {
        Result result = Result::consistent;
        Problem problem;  // when inconsistent
        FaultList faults; // when consistent: the ownership faults, in order, while the reader lasts
    };

    TranscriptReader(LineSource& lines, View& view)
        : view_(view), rejection_(lines), grid_(lines, rejection_, teller_, lab_), teller_(view, grid_.ownership()),
          lab_(lines, rejection_, teller_, grid_), parser_(lines, rejection_, teller_, lab_, grid_)
    {
    }

    Outcome read();

private:
    View& view_;
    Rejection rejection_;
    // The grid model and the lab's lines refer to each other for the whole
    // reading. The order below matters: the teller takes the grid's record
    // of who owns what, so the grid comes first, and no constructor here
    // uses a stage it is given, only keeps it.
    GridModel grid_;
    LineTeller teller_;
    AllocatorLines lab_;
    TranscriptParser parser_;
};

#endif
