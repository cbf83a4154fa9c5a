/*
 * Moves each test into a fresh directory that mkdtemp creates under the system temp path. It later
 * returns to the remembered directory and deletes the temporary one, ignoring any removal errors.
 */
#include "TempWorkingDirectory.h"

#include <stdlib.h>

#include <filesystem>

namespace conformance {

void TempWorkingDirectory::SetUp()
{
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "conformance-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
}

void TempWorkingDirectory::TearDown()
{
    // Skips restoring and deleting when no previous directory was recorded.
    if (previous.empty())
        return;
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

bool TempWorkingDirectory::Exists(const char* name) const
{
    return !dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / name);
}

}  // namespace conformance
