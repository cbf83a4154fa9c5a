// Several files at once: one bad file is reported and does not stop the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// Before each test, writes four inputs: three readable meshes in different formats and one text
// file that is not a mesh.
class BatchTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteObj(WavyGrid(8, false), Path("a.obj"));
        // Neither line is valid mesh data, and the tests expect this to be the only input that
        // fails.
        std::ofstream(Path("broken.obj")) << "this is not a mesh\nf 1 2 x\n";
        WritePly(WavyGrid(8, false), Path("c.ply"), true, false);
        WriteStl(Cube(), Path("d.stl"), true);
    }
};

TEST_F(BatchTest, OneBadFileIsReportedAndTheOthersAreWritten)
{
    ToolRun run = Run({"a.obj", "broken.obj", "c.ply", "d.stl", "--output-dir", "out", "-j", "2"});
    // Exit code 1 means at least one file failed; the run with only good files below exits 0.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Exists("out/a.obj"));
    EXPECT_TRUE(Exists("out/c.ply"));
    EXPECT_TRUE(Exists("out/d.stl"));
    EXPECT_FALSE(Exists("out/broken.obj"));
    EXPECT_NE(run.err.find("broken.obj: "), std::string::npos) << run.err;
    // A single newline means the bad file's message is the only line on stderr.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

    // One line per good file, then the total.
    std::istringstream lines(run.out);
    std::string line;
    int ok = 0;
    while (std::getline(lines, line))
        ok += line.rfind("ok ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(ok, 3) << run.out;
    EXPECT_NE(run.out.find("3 of 4 files simplified"), std::string::npos) << run.out;
    // By default half of WavyGrid(8)'s 128 triangles, 64, are kept.
    EXPECT_EQ(ReadWithAssimp(Path("out/a.obj")).triangles.size(), 64u);
    EXPECT_TRUE(LeftoverStaging().empty());
}

TEST_F(BatchTest, AllGoodFilesExitZero)
{
    ToolRun run = Run({"a.obj", "c.ply", "--output-dir", "out"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Exists("out/a.obj"));
    EXPECT_TRUE(Exists("out/c.ply"));
}

TEST_F(BatchTest, JsonListsEveryFileInInputOrder)
{
    ToolRun run = Run({"broken.obj", "a.obj", "--output-dir", "out", "--json", "-j", "2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(JsonValue(run.out, "succeeded"), "1");
    EXPECT_EQ(JsonValue(run.out, "failed"), "1");
    const auto broken = run.out.find("\"input\": \"broken.obj\"");
    const auto good = run.out.find("\"input\": \"a.obj\"");
    ASSERT_NE(broken, std::string::npos);
    ASSERT_NE(good, std::string::npos);
    // The entries keep the command-line order even with two workers and the failing file given
    // first.
    EXPECT_LT(broken, good);
}

TEST_F(BatchTest, TwoInputsOfTheSameNameDoNotOverwriteEachOther)
{
    std::filesystem::create_directory(Path("other"));
    WriteObj(WavyGrid(4, false), Path("other/a.obj"));
    // Ratio 1 keeps all 128 triangles of the first a.obj. The second input maps to the same
    // out/a.obj and must fail instead of overwriting it, leaving 128 rather than its own 32.
    ToolRun run = Run({"a.obj", "other/a.obj", "--output-dir", "out", "--ratio", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("other/a.obj: "), std::string::npos) << run.err;
    EXPECT_EQ(ReadWithAssimp(Path("out/a.obj")).triangles.size(), 128u);  // the first one's
}

}  // namespace
}  // namespace tooltest
