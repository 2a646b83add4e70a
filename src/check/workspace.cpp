// SPDX-License-Identifier: MIT
#include "workspace.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <unistd.h>

// Makes a uniquely named folder, writes and reads whole files byte for byte, and removes the
// folder with its contents on destruction. When mkdtemp fails, root_ stays empty and error_ keeps
// errno, so callers ask made() before using path or write.
Workspace::Workspace()
{
    const char* const folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/grid_check.XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error_ = errno;
        return;
    }
    root_ = name.data();
}

Workspace::~Workspace()
{
    if (made()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

std::string Workspace::path(std::string_view name) const
{
    return root_ + "/" + std::string(name);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the file, then what goes in it
bool Workspace::write(std::string_view name, std::string_view text) const
{
    const std::filesystem::path where = path(name);
    std::error_code failure;
    std::filesystem::create_directories(where.parent_path(), failure);
    // A folder that already exists leaves the code clear, though create_directories then returns
    // false.
    if (failure) {
        return false;
    }
    std::ofstream out(where, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a late write error, such as a full disk, still reaches
    // fail().
    out.close();
    return !out.fail();
}

bool read_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
