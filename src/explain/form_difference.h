// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_FORM_DIFFERENCE_H
#define GRID_EXPLAIN_FORM_DIFFERENCE_H

#include "trace_forms.h"

#include <string>
#include <string_view>

// A line of no form is often one of the forms written a little off by a
// learner's own printf: an address with a 0x prefix, in capitals or with
// leading zeros; a number with leading zeros; another count of blanks
// between the words, or a tab for them; blanks at the end of the line;
// capitals in the form's fixed words. These name the first such difference
// in the line, in the words a rejection puts in front of its message, such
// as "the address has a 0x prefix; the form writes it as %x does, without one".

// The first difference of the line from the form; empty when the line is
// the form exactly, or is not the form however written.
std::string difference_from(std::string_view line, const trace_forms::Form& form);

// The first difference of the line from the form it is written off from;
// empty when it is none. No two forms differ only in blanks and capitals,
// so at most one form is that form: the one a reader expected there, when
// the line is that one written off.
std::string form_difference(std::string_view line);

#endif
