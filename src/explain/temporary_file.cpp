// SPDX-License-Identifier: MIT
#include "temporary_file.h"

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <array>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

// On Windows, the file is made in the folder GetTempPath gives, which TMP
// and TEMP decide, rather than wherever the C library's tmpfile puts it,
// under a name of this process's own, and opened with _O_TEMPORARY, which
// deletes it when it is closed, also when the program ends without closing
// it.
std::string temporary_folder()
{
    std::array<char, MAX_PATH + 1> path{};
    const DWORD length = GetTempPathA(static_cast<DWORD>(path.size()), path.data());
    if (length == 0 || length >= path.size()) {
        return {};
    }
    std::string folder(path.data(), length);
    // Named without its final backslash, as TMP names it.
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    return folder;
}

int open_temporary(const std::string& folder)
{
    constexpr unsigned attempts = 100;
    static unsigned made = 0;
    int fd = -1;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        const std::string name =
            folder + "\\grid_explain_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(made++) + ".tmp";
        fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    return fd;
}

#else

std::string temporary_folder()
{
    const char* const named = std::getenv("TMPDIR");
    return named != nullptr && *named != '\0' ? named : "/tmp";
}

// The descriptor moved above standard error when it is not: with standard
// output closed, a file made at descriptor 1 would take whatever the program
// writes to standard output.
int above_standard_streams(int fd)
{
    if (fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    const int error = errno;
    close(fd);
    errno = error;
    return moved;
}

int open_temporary(const std::string& folder)
{
    std::string name = folder + (folder.back() == '/' ? "" : "/") + "grid_explain.XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return fd;
    }
    // Gone from the folder at once: the file lives on, seen by no one, until
    // it is closed, and nothing is left behind however the program ends.
    // Should the name stay (unlink failing), the file is still of use.
    unlink(name.c_str());
    return above_standard_streams(fd);
}

#endif

} // namespace

TemporaryFile::TemporaryFile() : folder_(temporary_folder())
{
    if (folder_.empty()) { // only GetTempPath can fail so
        folder_ = "the folder for temporary files";
        error_ = ENOENT;
        return;
    }
    const int fd = open_temporary(folder_);
    if (fd < 0) {
        error_ = errno;
        return;
    }
#ifdef _WIN32
    file_ = _fdopen(fd, "w+b");
#else
    file_ = fdopen(fd, "w+b");
#endif
    if (file_ == nullptr) {
        error_ = errno;
#ifdef _WIN32
        _close(fd);
#else
        close(fd);
#endif
    }
}

TemporaryFile::~TemporaryFile()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}
