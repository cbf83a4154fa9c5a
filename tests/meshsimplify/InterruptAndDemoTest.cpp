// The built-in demo mesh, and Ctrl-C while it is being simplified.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "DemoMesh.h"
#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// From the demo's announcement to a Ctrl-C. The demo at ratio 0.001 sets up in about half a
// second and contracts for under two on a quiet machine, so this lands in the contraction there;
// a slower machine (or a checked build) is still setting up, which the tests accept too. Much
// later and a fast machine would have finished.
constexpr std::chrono::milliseconds kIntoTheContraction{700};

TEST(DemoMeshTest, IsDeterministicWithCreasesMaterialsAndTwoOpenBorders)
{
    const PolygonMesh a = BuildDemoMesh();
    const PolygonMesh b = BuildDemoMesh();
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.faceVertices, b.faceVertices);
    EXPECT_EQ(a.TriangleCount(), 200000);
    EXPECT_TRUE(a.HasMaterials());
    EXPECT_EQ(std::set<int>(a.faceMaterial.begin(), a.faceMaterial.end()), (std::set<int>{0, 1}));

    // Open border: the sides used by a single face are the two circles, 400 sides each.
    std::map<std::pair<int, int>, int> uses;
    for (std::size_t f = 0; f < a.FaceCount(); ++f)
        for (int k = 0; k < a.FaceSize(f); ++k) {
            int u = a.FaceBegin(f)[k];
            int v = a.FaceBegin(f)[(k + 1) % a.FaceSize(f)];
            ++uses[{std::min(u, v), std::max(u, v)}];
        }
    int border = 0;
    for (const auto& side : uses) {
        EXPECT_LE(side.second, 2);
        border += side.second == 1 ? 1 : 0;
    }
    EXPECT_EQ(border, 800);
    for (const auto& p : a.positions)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
}

TEST_F(ToolTest, WithoutInputTheDemoIsSimplifiedAndItsFileNamed)
{
    ToolRun run = Run({"--ratio", "0.9", "--border", "lock"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("built-in demo mesh"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("The simplified demo mesh is in meshsimplify-demo-lock.obj"),
              std::string::npos)
        << run.out;
    ReadBack back = ReadWithAssimp(Path("meshsimplify-demo-lock.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_LE(back.triangles.size(), 180000u);
    EXPECT_GT(back.triangles.size(), 170000u);
    EXPECT_EQ(back.BorderPositions().size(), 800u) << "lock keeps both circles whole";
    EXPECT_EQ(std::set<std::string>(back.material.begin(), back.material.end()),
              (std::set<std::string>{"surface", "groove"}));
}

TEST_F(ToolTest, FirstInterruptWritesThePartialResult)
{
    const pid_t pid = StartTool({"--ratio", "0.001", "-o", "partial.obj", "--json"}, dir_,
                                Path("stdout"), Path("stderr"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForText(Path("stderr"), "built-in demo mesh", std::chrono::seconds(120)));
    std::this_thread::sleep_for(kIntoTheContraction);
    kill(pid, SIGINT);
    EXPECT_EQ(WaitTool(pid), 130);
    const std::string err = ReadFile(Path("stderr"));
    const std::string out = ReadFile(Path("stdout"));
    EXPECT_EQ(JsonValue(out, "interrupted"), "true");
    if (JsonValue(out, "ok") == "true") {
        // Stopped inside the simplification: what it had reached is written.
        EXPECT_NE(err.find("wrote the partial result to partial.obj"), std::string::npos) << err;
        EXPECT_EQ(JsonValue(out, "stop_reason"), "\"interrupted\"");
        const long long triangles = std::stoll(JsonValue(out, "output_triangles"));
        EXPECT_GT(triangles, 200);
        EXPECT_LT(triangles, 200000) << "a partial result has at least one contraction";
        EXPECT_EQ(static_cast<long long>(ReadWithAssimp(Path("partial.obj")).triangles.size()),
                  triangles);
    } else {
        // Stopped before the first contraction (a slow machine): nothing to write.
        EXPECT_NE(err.find("interrupted during set-up"), std::string::npos) << err;
        EXPECT_FALSE(Exists("partial.obj"));
    }
}

TEST_F(ToolTest, SecondInterruptStopsAtOnceWithoutWriting)
{
    const pid_t pid =
        StartTool({"--ratio", "0.001", "-o", "never.obj"}, dir_, Path("stdout"), Path("stderr"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForText(Path("stderr"), "built-in demo mesh", std::chrono::seconds(120)));
    std::this_thread::sleep_for(kIntoTheContraction);
    kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGINT);
    EXPECT_EQ(WaitTool(pid), 130);
    // On a slow machine the first Ctrl-C still finds the run in its set-up, which it then ends
    // at once by itself, also without writing.
    const std::string err = ReadFile(Path("stderr"));
    EXPECT_TRUE(err.find("interrupted again; stopping without writing") != std::string::npos ||
                err.find("interrupted during set-up") != std::string::npos)
        << err;
    EXPECT_FALSE(Exists("never.obj"));
}

}  // namespace
}  // namespace tooltest
