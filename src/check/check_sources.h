// SPDX-License-Identifier: MIT
// The files grid_check builds a learner's containers with, embedded at
// build time so that the program needs nothing but a compiler: the drivers,
// the requests library's source and the project's own containers, whose run
// is the one a learner's is held to.
#ifndef GRID_CHECK_SOURCES_H
#define GRID_CHECK_SOURCES_H

#include <string_view>
#include <vector>

namespace check_sources {

struct File {
    std::string_view name; // its path in the workspace
    std::string_view text;
};

extern const std::vector<File> files;

} // namespace check_sources

#endif
