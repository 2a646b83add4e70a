// SPDX-License-Identifier: MIT
#include "transcript_reader.h"

// Turns the parser's two exceptions into results; the view gets the summary only once the whole
// transcript is accepted, before the proven faults return.
TranscriptReader::Outcome TranscriptReader::read()
{
    try {
        parser_.transcript();
    } catch (const Inconsistent& inconsistent) {
        return Outcome{Result::inconsistent, inconsistent.problem, {}};
    } catch (const Unreadable&) {
        return Outcome{Result::read_error, Problem{}, {}};
    }
    view_.summary(grid_.summary());
    return Outcome{Result::consistent, Problem{}, grid_.ownership().proven()};
}
