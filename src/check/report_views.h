// SPDX-License-Identifier: MIT
#ifndef GRID_CHECK_REPORT_VIEWS_H
#define GRID_CHECK_REPORT_VIEWS_H

#include "output_buffer.h"
#include "report.h"

#include <string>

// The report for a person: the builds, a line for each scenario with what
// it found below it, then the submission's summary line.
void write_text(OutputBuffer& out, const Report& report);

// The one line that sums a submission up, as the text report ends with it.
std::string summary_line(const Report& report);

// The report for a program: one JSON object on one line.
void write_json(OutputBuffer& out, const Report& report);

#endif
