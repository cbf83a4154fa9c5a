// The progress object's interrupt handling: Step stops on the flag, an interrupt found before
// the first contraction goes to the hook (which the program uses to end at once), and the first
// Step is announced before the flag is read.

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
    int firstStepCalls = 0;
    if (c.withHook)
        reporter.OnInterruptBeforeFirstStep([&calls] { ++calls; });
    reporter.OnFirstStep([&firstStepCalls] { ++firstStepCalls; });
    reporter.BeforeUpdate();
    reporter.BeforeSimplify(100, 10);
    for (int k = 0; k < c.stepsBeforeInterrupt; ++k)
        EXPECT_TRUE(reporter.Step(100 - k));
    cancel = true;
    EXPECT_FALSE(reporter.Step(100 - c.stepsBeforeInterrupt));
    EXPECT_TRUE(reporter.Cancelled());
    EXPECT_EQ(reporter.Steps(), c.stepsBeforeInterrupt);
    EXPECT_EQ(calls, c.hookCalls);
    EXPECT_EQ(firstStepCalls, 1);
}

TEST(ProgressReporterTest, FirstStepHookRunsBeforeTheFlagIsRead)
{
    // The program disarms its set-up action there; an interrupt arriving meanwhile must still
    // be seen by that same Step.
    std::atomic<bool> cancel{false};
    ProgressReporter reporter(&cancel, nullptr);
    int calls = 0;
    reporter.OnFirstStep([&cancel] { cancel = true; });
    reporter.OnInterruptBeforeFirstStep([&calls] { ++calls; });
    reporter.BeforeSimplify(100, 10);
    EXPECT_FALSE(reporter.Step(100));
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressReporterHookTest,
                         ::testing::Values(HookCase{"in_set_up", 0, true, 1},
                                           HookCase{"after_contractions", 3, true, 0},
                                           HookCase{"in_set_up_without_hook", 0, false, 0}),
                         [](const ::testing::TestParamInfo<HookCase>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
