// --blocks: the program simplifying in blocks reports them, keeps a locked border and the
// materials, takes only sensible settings, and writes a valid partial result on a Ctrl-C during
// the first pass.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

TEST_F(ToolTest, BlocksAreReportedAndKeepALockedBorderAndTheMaterials)
{
    const TestMesh grid = WavyGrid(40, true);  // 1,600 quads, 3,200 triangles
    WriteObj(grid, Path("grid.obj"));
    ToolRun run = Run({"grid.obj", "-o", "out.obj", "--ratio", "0.1", "--border", "lock",
                       "--blocks", "300", "-j", "2", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(JsonValue(run.out, "blocks"), "");
    EXPECT_NE(run.out.find("\"count\": 16"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"workers\": 2"), std::string::npos) << run.out;
    EXPECT_EQ(JsonValue(run.out, "target"), "320");
    EXPECT_EQ(JsonValue(run.out, "stop_reason"), "\"target_reached\"");
    const ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_LE(back.triangles.size(), 320u);
    EXPECT_GE(back.triangles.size(), 318u);
    EXPECT_EQ(back.BorderPositions(), BorderPositions(grid));
    EXPECT_EQ(std::set<std::string>(back.material.begin(), back.material.end()),
              (std::set<std::string>{"red", "blue"}));

    // The summary in words.
    run = Run({"grid.obj", "-o", "out2.obj", "--ratio", "0.1", "--blocks", "300", "-j", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("blocks  16 on 1 worker: partition"), std::string::npos) << run.out;

    // A small mesh takes one call unless told otherwise.
    for (const char* blocks : {"auto", "off"}) {
        run = Run({"grid.obj", "-o", "out3.obj", "--ratio", "0.1", "--blocks", blocks, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(JsonValue(run.out, "blocks"), "") << blocks;
    }
}

// --quality reaches both passes: best in blocks keeps the locked border and gives another
// result than standard in blocks.
TEST_F(ToolTest, BlocksCarryTheQualitySetting)
{
    const TestMesh grid = WavyGrid(40, false);
    WriteObj(grid, Path("grid.obj"));
    for (const char* quality : {"standard", "best"}) {
        ToolRun run = Run({"grid.obj", "-o", std::string(quality) + ".obj", "--ratio", "0.1",
                           "--border", "lock", "--blocks", "300", "--quality", quality});
        ASSERT_EQ(run.exitCode, 0) << quality << ": " << run.err;
        const ReadBack back = ReadWithAssimp(Path(std::string(quality) + ".obj"));
        ASSERT_TRUE(back.ok) << quality;
        EXPECT_EQ(back.BorderPositions(), BorderPositions(grid)) << quality;
    }
    EXPECT_NE(ReadFile(Path("standard.obj")), ReadFile(Path("best.obj")));
}

TEST_F(ToolTest, BlocksSettingMustBeAutoOffOrACount)
{
    WriteObj(Cube(), Path("cube.obj"));
    for (const char* bad : {"0", "-5", "many", "1.5", "99999999999", ""}) {
        SCOPED_TRACE(bad);
        ToolRun run = Run({"cube.obj", "-o", "out.obj", "--blocks", bad});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("--blocks"), std::string::npos) << run.err;
        EXPECT_FALSE(Exists("out.obj"));
    }
}

TEST_F(ToolTest, InterruptDuringTheFirstPassWritesAValidPartialResult)
{
    // The demo mesh in 40 blocks on one worker: its first pass takes a few seconds.
    const pid_t pid = StartTool(
        {"--ratio", "0.001", "--blocks", "5000", "-j", "1", "-o", "partial.obj", "--json"}, dir_,
        Path("stdout"), Path("stderr"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForText(Path("stderr"), "built-in demo mesh", std::chrono::seconds(120)));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(pid, SIGINT);
    EXPECT_EQ(WaitTool(pid), 130);
    const std::string err = ReadFile(Path("stderr"));
    const std::string out = ReadFile(Path("stdout"));
    EXPECT_EQ(JsonValue(out, "interrupted"), "true");
    if (JsonValue(out, "ok") != "true") {
        // Stopped before the first contraction (a slow machine): nothing to write.
        EXPECT_NE(err.find("interrupted during set-up"), std::string::npos) << err;
        EXPECT_FALSE(Exists("partial.obj"));
        return;
    }
    EXPECT_NE(err.find("wrote the partial result to partial.obj"), std::string::npos) << err;
    EXPECT_EQ(JsonValue(out, "stop_reason"), "\"interrupted\"");
    // Landing in the first pass (the usual case) skips the second; landing later, the second
    // pass's partial result is written. Either way the file is one valid surface.
    const long long triangles = std::stoll(JsonValue(out, "output_triangles"));
    EXPECT_LT(triangles, 200000);
    EXPECT_GT(triangles, 200);
    // Blocks not begun keep the demo's quads, so the file is read here, not through Assimp:
    // every face's corners exist, every side is carried by one or two faces, and the open
    // border is no longer than the demo's two circles.
    std::istringstream obj(ReadFile(Path("partial.obj")));
    std::string line;
    long long vertices = 0;
    long long faces = 0;
    std::map<std::pair<long long, long long>, int> sides;
    while (std::getline(obj, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v")
            ++vertices;
        if (kind != "f")
            continue;
        ++faces;
        std::vector<long long> corners;
        for (std::string word; words >> word;)
            corners.push_back(std::stoll(word.substr(0, word.find('/'))));
        ASSERT_GE(corners.size(), 3u);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const long long a = corners[k];
            const long long b = corners[(k + 1) % corners.size()];
            ASSERT_TRUE(a >= 1 && a <= vertices);
            ++sides[{std::min(a, b), std::max(a, b)}];
        }
    }
    EXPECT_EQ(faces, triangles);
    int border = 0;
    for (const auto& side : sides) {
        EXPECT_LE(side.second, 2);
        border += side.second == 1 ? 1 : 0;
    }
    EXPECT_GT(border, 0);
    EXPECT_LE(border, 800);
}

}  // namespace
}  // namespace tooltest
