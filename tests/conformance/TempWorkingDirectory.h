#pragma once
// Runs each test in a fresh temporary working directory and restores the previous one after it.
// The WithAllTests family rewrites its dump files "D:\verts.txt" and "D:\tris.txt" in the
// working directory at every step; this keeps them out of the build tree.

#include <gtest/gtest.h>

#include <string>

namespace conformance {

class TempWorkingDirectory : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // True when a file of that name exists in the temporary directory.
    bool Exists(const char* name) const;

    std::string previous;
    std::string dir;
};

}  // namespace conformance
