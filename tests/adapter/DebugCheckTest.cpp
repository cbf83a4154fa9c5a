/*
 * Tests for the DEBUG_CHECK macro, run under a TraceCapture whose two constructor arguments set
 * the first and second enable settings. Each test counts how often the condition runs (through
 * Failing and g_evaluations), how often each setting is queried (the Ov...QueryCount functions),
 * and which lines reach the capture. The last test covers UnitFileName, which gives the file name
 * a trace line carries.
 */
#include <gtest/gtest.h>

#include "MeshSimplifierAdapter/DebugCheck.h"
#include "TraceCapture.h"

namespace {

// Counts calls to Failing, so a test can tell whether DEBUG_CHECK evaluated its condition at all;
// reset to zero before each use.
int g_evaluations = 0;

// Always false, so any check over it fails whenever its condition is evaluated.
bool Failing()
{
    ++g_evaluations;
    return false;
}

TEST(DebugCheckTest, OffMeansNoLineAndNoEvaluation)
{
    mstest::TraceCapture trace(false, false);
    g_evaluations = 0;
    DEBUG_CHECK(Failing(), "one");
    DEBUG_CHECK(Failing(), "two");
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(g_evaluations, 0);
    // Both settings are off, so each of the two checks queries the first setting once: two
    // queries.
    EXPECT_EQ(OvDebugGetEnableQueryCount(), 2u);
    EXPECT_EQ(OvRWDebugGetEnableQueryCount(), 2u) << "asked once per check after the first said no";
}

TEST(DebugCheckTest, OnThroughTheFirstSettingNeverAsksTheSecond)
{
    mstest::TraceCapture trace(true, false);
    g_evaluations = 0;
    DEBUG_CHECK(Failing(), "failed");
    DEBUG_CHECK(true, "passed");
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].message, "failed");
    EXPECT_EQ(trace.lines[0].file, "DebugCheckTest.cpp");
    // Points back five lines, to the DEBUG_CHECK(Failing(), "failed") call; inserting a line
    // between them breaks this expectation.
    EXPECT_EQ(trace.lines[0].line, __LINE__ - 5);
    EXPECT_EQ(trace.lines[0].level, 0);
    EXPECT_EQ(g_evaluations, 1);
    // The first setting answered yes, so the second one was never queried.
    EXPECT_EQ(OvRWDebugGetEnableQueryCount(), 0u);
}

TEST(DebugCheckTest, OnThroughTheSecondSetting)
{
    mstest::TraceCapture trace(false, true);
    DEBUG_CHECK(Failing(), "second");
    EXPECT_EQ(trace.Messages(), (std::vector<std::string>{"second"}));
}

// Turning tracing off while the line is sent ends the check after one more look.
void SwitchOff(void* lines, const char*, int, const char*, int)
{
    // The untyped pointer is the &lines registered with OvDebugSetSink; it counts the lines
    // delivered.
    ++*static_cast<int*>(lines);
    OvDebugSetEnable(false);
}

TEST(DebugCheckTest, SwitchedOffDuringTheLineEndsTheCheck)
{
    mstest::TraceCapture trace(true, false);
    int lines = 0;
    OvDebugSetSink(&SwitchOff, &lines);
    g_evaluations = 0;
    DEBUG_CHECK(Failing(), "once");
    EXPECT_EQ(lines, 1);
    // One line was sent and the condition ran once, so the check stopped after the sink switched
    // tracing off.
    EXPECT_EQ(g_evaluations, 1);
}

TEST(DebugCheckTest, UnitFileNameStripsFolders)
{
    // The static_assert proves UnitFileName can run at compile time; the 'g' shows that everything
    // up to the last '/' is dropped.
    static_assert(MO::detail::UnitFileName("a/b/g3tomesh.cpp")[0] == 'g');
    // Backslash separators are stripped as well.
    EXPECT_STREQ(MO::detail::UnitFileName("C:\\src\\meshtog3.cpp"), "meshtog3.cpp");
    EXPECT_STREQ(MO::detail::UnitFileName("/x/y/MeshSimplifiertoGeometryAdapter.cpp"),
                 "MeshSimplifiertoGeometryAdapter.cpp");
    // A name with no separator comes back unchanged.
    EXPECT_STREQ(MO::detail::UnitFileName("plain.cpp"), "plain.cpp");
}

}  // namespace
