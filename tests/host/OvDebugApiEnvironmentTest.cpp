// Trace library: the settings start from the environment. main sets OVDEBUG=1 and OVRWDEBUG=0
// before anything else runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "OvDebugApi/OvDebugApi.h"
#include "TestEnvironment.h"

namespace {

TEST(OvDebugApiEnvironmentTest, SettingsStartFromTheEnvironmentAndSettersOverrideIt)
{
    // Guard against a main that failed to set the environment.
    const char* debug = std::getenv("OVDEBUG");
    const char* rwDebug = std::getenv("OVRWDEBUG");
    ASSERT_NE(debug, nullptr);
    ASSERT_NE(rwDebug, nullptr);
    ASSERT_EQ(std::string(debug), "1");
    ASSERT_EQ(std::string(rwDebug), "0");

    EXPECT_TRUE(OvDebugGetEnable());
    EXPECT_FALSE(OvRWDebugGetEnable());

    OvDebugSetEnable(false);
    OvRWDebugSetEnable(true);
    EXPECT_FALSE(OvDebugGetEnable());
    EXPECT_TRUE(OvRWDebugGetEnable());
}

}  // namespace

int main(int argc, char** argv)
{
    host_test::SetEnvironmentVariable("OVDEBUG", "1");
    host_test::SetEnvironmentVariable("OVRWDEBUG", "0");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
