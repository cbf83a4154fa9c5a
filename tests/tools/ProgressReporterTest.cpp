// The progress object's interrupt handling: Step stops on the flag, and an interrupt found before
// the first contraction goes to the hook (which the program uses to end at once).

#include <gtest/gtest.h>

#include <atomic>

#include "ProgressReporter.h"

namespace {

struct HookCase {
    const char* label;
    int stepsBeforeInterrupt;
    bool withHook;
    int hookCalls;
};

class ProgressReporterHookTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(ProgressReporterHookTest, StopsOnTheFlagAndCallsTheHookOnlyBeforeTheFirstStep)
{
    const HookCase& c = GetParam();
    std::atomic<bool> cancel{false};
    ProgressReporter reporter(&cancel, nullptr);
    int calls = 0;
    if (c.withHook)
        reporter.OnInterruptBeforeFirstStep([&calls] { ++calls; });
    reporter.BeforeUpdate();
    reporter.BeforeSimplify(100, 10);
    for (int k = 0; k < c.stepsBeforeInterrupt; ++k)
        EXPECT_TRUE(reporter.Step(100 - k));
    cancel = true;
    EXPECT_FALSE(reporter.Step(100 - c.stepsBeforeInterrupt));
    EXPECT_TRUE(reporter.Cancelled());
    EXPECT_EQ(reporter.Steps(), c.stepsBeforeInterrupt);
    EXPECT_EQ(calls, c.hookCalls);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressReporterHookTest,
                         ::testing::Values(HookCase{"in_set_up", 0, true, 1},
                                           HookCase{"after_contractions", 3, true, 0},
                                           HookCase{"in_set_up_without_hook", 0, false, 0}),
                         [](const ::testing::TestParamInfo<HookCase>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
