// Trace library: settings, query counters and the line sink. main sets OVDEBUG and OVRWDEBUG
// to empty values before anything else runs, so both settings start off.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "OvDebugApi/OvDebugApi.h"
#include "TestEnvironment.h"

namespace {

// Each delivered call is copied into std::string members, so the record outlives the pointers the
// sink received.
struct Line {
    std::string file;
    int line;
    std::string message;
    int level;
};

// userData is the std::vector<Line> given to OvDebugSetSink, and each call appends one Line to it.
void Record(void* userData, const char* file, int line, const char* message, int level)
{
    static_cast<std::vector<Line>*>(userData)->push_back({file, line, message, level});
}

// First in the file so that no setter has run before it when the whole program runs.
TEST(OvDebugApiStartupTest, EmptyEnvironmentVariablesLeaveTracingOff)
{
    // main set both variables to empty strings, and empty values leave both settings false.
    EXPECT_FALSE(OvDebugGetEnable());
    EXPECT_FALSE(OvRWDebugGetEnable());
}

class OvDebugApiTest : public ::testing::Test {
protected:
    // Both settings, both query counters and the sink are reset before each test, so no test
    // depends on what ran before it.
    void SetUp() override
    {
        OvDebugSetEnable(false);
        OvRWDebugSetEnable(false);
        OvDebugResetQueryCounts();
        OvDebugSetSink(&Record, &lines);
    }
    // A null sink restores the default writer, so no later line is written into this fixture's
    // destroyed vector.
    void TearDown() override { OvDebugSetSink(nullptr, nullptr); }

    std::vector<Line> lines;
};

TEST_F(OvDebugApiTest, SettersSwitchEachSettingIndependently)
{
    OvDebugSetEnable(true);
    EXPECT_TRUE(OvDebugGetEnable());
    EXPECT_FALSE(OvRWDebugGetEnable());
    OvDebugSetEnable(false);
    OvRWDebugSetEnable(true);
    EXPECT_FALSE(OvDebugGetEnable());
    EXPECT_TRUE(OvRWDebugGetEnable());
}

TEST_F(OvDebugApiTest, EveryQueryIsCountedOnItsOwnCounter)
{
    for (int i = 0; i < 3; ++i) {
        OvDebugGetEnable();
    }
    OvRWDebugGetEnable();
    // Three calls to one getter and one call to the other give 3 and 1, so each getter raises only
    // its own counter.
    EXPECT_EQ(OvDebugGetEnableQueryCount(), 3u);
    EXPECT_EQ(OvRWDebugGetEnableQueryCount(), 1u);

    // Setting and tracing are not queries.
    OvDebugSetEnable(true);
    OvRWDebugSetEnable(true);
    OvDebugLine("f.cpp", 1, "m", 0);
    EXPECT_EQ(OvDebugGetEnableQueryCount(), 3u);
    EXPECT_EQ(OvRWDebugGetEnableQueryCount(), 1u);

    OvDebugResetQueryCounts();
    EXPECT_EQ(OvDebugGetEnableQueryCount(), 0u);
    EXPECT_EQ(OvRWDebugGetEnableQueryCount(), 0u);
}

TEST_F(OvDebugApiTest, SinkReceivesEachLineAsSent)
{
    OvDebugLine("g3tomesh.cpp", 42, "Degenerated edge", 0);
    // An empty message and a non-zero level reach the sink unchanged.
    OvDebugLine("meshtog3.cpp", 7, "", 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].file, "g3tomesh.cpp");
    EXPECT_EQ(lines[0].line, 42);
    EXPECT_EQ(lines[0].message, "Degenerated edge");
    EXPECT_EQ(lines[0].level, 0);
    EXPECT_EQ(lines[1].file, "meshtog3.cpp");
    EXPECT_EQ(lines[1].message, "");
    EXPECT_EQ(lines[1].level, 3);
}

TEST_F(OvDebugApiTest, LinesAreSentWhateverTheSettings)
{
    // The caller decides whether a line is wanted; OvDebugLine does not second-guess it.
    OvDebugLine("a.cpp", 1, "off", 0);
    OvDebugSetEnable(true);
    OvDebugLine("a.cpp", 2, "on", 0);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(OvDebugApiTest, NullTextsArriveAsEmptyStrings)
{
    // Null file and message pointers must arrive as empty strings, because Record builds
    // std::string from them.
    OvDebugLine(nullptr, 5, nullptr, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].file, "");
    EXPECT_EQ(lines[0].message, "");
}

TEST_F(OvDebugApiTest, ReplacedSinkReceivesNoFurtherLines)
{
    std::vector<Line> other;
    OvDebugLine("a.cpp", 1, "first", 0);
    OvDebugSetSink(&Record, &other);
    OvDebugLine("a.cpp", 2, "second", 0);
    // After the switch, lines still holds only "first" and other holds only "second".
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].message, "second");
}

TEST_F(OvDebugApiTest, DefaultSinkWritesFileLineAndMessageToStandardError)
{
    // Passing null selects the default writer, so the fixture's lines must stay empty.
    OvDebugSetSink(nullptr, nullptr);
    ::testing::internal::CaptureStderr();
    OvDebugLine("g3tomesh.cpp", 120, "Faces should have 3 vertices only", 0);
    OvDebugLine("x.cpp", 3, "tagged", 2);
    const std::string text = ::testing::internal::GetCapturedStderr();
    // Level 0 prints no tag, and a non-zero level adds "[level N] " before the message.
    EXPECT_EQ(text, "g3tomesh.cpp(120): Faces should have 3 vertices only\n"
                    "x.cpp(3): [level 2] tagged\n");
    EXPECT_TRUE(lines.empty());
}

// Reentrant records each message and traces again from inside the sink on "outer"; the expected
// order, outer before inner, shows the nested line is delivered during the outer call.
void Reentrant(void* userData, const char* /*file*/, int /*line*/, const char* message,
               int /*level*/)
{
    auto* seen = static_cast<std::vector<std::string>*>(userData);
    seen->push_back(message);
    if (std::string(message) == "outer") {
        OvDebugLine("inner.cpp", 2, "inner", 0);
    }
}

TEST_F(OvDebugApiTest, SinkMayTraceFromInsideItsOwnCall)
{
    std::vector<std::string> seen;
    OvDebugSetSink(&Reentrant, &seen);
    OvDebugLine("outer.cpp", 1, "outer", 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
}

void CountPlain(void* userData, const char*, int, const char*, int)
{
    // Deliberately not atomic: the library delivers one line at a time.
    ++*static_cast<long*>(userData);
}

TEST_F(OvDebugApiTest, ConcurrentQueriesAndLinesAreAllAccountedFor)
{
    long delivered = 0;
    OvDebugSetSink(&CountPlain, &delivered);
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRounds; ++i) {
                OvDebugGetEnable();
                OvRWDebugGetEnable();
                OvDebugLine("t.cpp", i, "x", 0);
                if (t == 0 && i % 100 == 0) {
                    OvDebugSetEnable(i % 200 == 0);
                }
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    // Both counters and the delivered count must equal 4 * 5000 = 20000; any increment lost to a
    // race would show as a lower number.
    EXPECT_EQ(OvDebugGetEnableQueryCount(), static_cast<std::uint64_t>(kThreads * kRounds));
    EXPECT_EQ(OvRWDebugGetEnableQueryCount(), static_cast<std::uint64_t>(kThreads * kRounds));
    EXPECT_EQ(delivered, static_cast<long>(kThreads * kRounds));
}

}  // namespace

int main(int argc, char** argv)
{
    // Both variables are set before InitGoogleTest and every test, because the settings start from
    // the environment.
    host_test::SetEnvironmentVariable("OVDEBUG", "");
    host_test::SetEnvironmentVariable("OVRWDEBUG", "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
