// SPDX-License-Identifier: MIT
#ifndef GRID_CHECK_WORKSPACE_H
#define GRID_CHECK_WORKSPACE_H

#include <string>
#include <string_view>

// A folder of grid_check's own under $TMPDIR (or /tmp), where a
// submission's programs are built and run; gone with the object.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    Workspace(Workspace&&) = delete;
    Workspace& operator=(Workspace&&) = delete;

    [[nodiscard]] bool made() const
    {
        return !root_.empty();
    }
    // The error of making it, when it could not be made.
    [[nodiscard]] int error() const
    {
        return error_;
    }
    // The path of name inside it.
    [[nodiscard]] std::string path(std::string_view name) const;
    // Writes text to name inside it, making the folders on the way.
    [[nodiscard]] bool write(std::string_view name, std::string_view text) const;

private:
    std::string root_;
    int error_ = 0;
};

// The whole of a file, or nothing when it cannot be read.
bool read_file(const std::string& path, std::string& text);

#endif
