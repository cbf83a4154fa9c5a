#pragma once
// A test that runs meshsimplify in a fresh temporary folder of its own.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace tooltest {

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "meshsimplify-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    ToolRun Run(const std::vector<std::string>& args) const { return RunTool(args, dir_); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // Staging folders the program left behind (there must never be any).
    std::vector<std::string> LeftoverStaging() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
            if (entry.path().filename().string().rfind(".meshsimplify-", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    std::string dir_;
};

}  // namespace tooltest
