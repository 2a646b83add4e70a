// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_TEMPORARY_FILE_H
#define GRID_EXPLAIN_TEMPORARY_FILE_H

#include <cstdio>
#include <string>

// A file to write and read back, open for update, that is gone when it is
// closed, at the latest when the program ends; on POSIX systems it is out of
// its folder at once, so no one else can see it.
// It lies in the folder for temporary files: TMPDIR, or /tmp when TMPDIR is
// unset or empty; on Windows, the folder GetTempPath gives (from TMP or TEMP).
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;

    // Null when the file could not be made.
    [[nodiscard]] std::FILE* get() const
    {
        return file_;
    }
    // Where the file is, or was to be made.
    [[nodiscard]] const std::string& folder() const
    {
        return folder_;
    }
    // When it could not be made, the errno of why.
    [[nodiscard]] int error() const
    {
        return error_;
    }

private:
    std::FILE* file_ = nullptr;
    std::string folder_;
    int error_ = 0;
};

#endif
