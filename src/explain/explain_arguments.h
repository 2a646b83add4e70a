// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_ARGUMENTS_H
#define GRID_EXPLAIN_ARGUMENTS_H

enum class Format { text, summary, json, html };

// What the command line asks for.
struct Request {
    Format format = Format::text;
    const char* file = nullptr; // standard input when null or "-"
    bool help = false;
    bool version = false;
};

// The usage, as --help shows it.
extern const char* const explain_usage;

// False, when the command line asks for nothing this program does, with what
// was wrong said on standard error in one line and a pointer to --help in the
// next. Options and the file come in any order; "--" ends the options.
bool read_arguments(int argc, char** argv, Request& request);

#endif
