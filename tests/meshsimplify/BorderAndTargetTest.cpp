// The three border modes and the three ways of giving the target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// The smallest distance in x or y from p to the lines x=0, x=1, y=0 and y=1, with z ignored; e.g.
// (0.25, 0.9) gives 0.1.
float DistanceToOutline(const Position& p)
{
    return std::min({std::abs(p[0]), std::abs(1 - p[0]), std::abs(p[1]), std::abs(1 - p[1])});
}

class BorderModeTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        grid_ = WavyGrid(16, false);
        WriteObj(grid_, Path("grid.obj"));
    }

    // Runs at ratio 0.25 with the given border mode and quality and reads the result back through
    // Assimp. Each mode and quality pair writes its own file, so a second call never reads an
    // earlier output.
    ReadBack Simplify(const std::string& border, const std::string& quality = "standard")
    {
        const std::string out = "out-" + border + "-" + quality + ".obj";
        ToolRun run = Run(
            {"grid.obj", "-o", out, "--ratio", "0.25", "--border", border, "--quality", quality});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ReadBack back = ReadWithAssimp(Path(out));
        EXPECT_TRUE(back.ok);
        // A quarter of the 16-by-16 grid's 512 triangles is 128, the most the output may hold.
        EXPECT_LE(back.triangles.size(), 128u);
        return back;
    }

    TestMesh grid_;
};

TEST_F(BorderModeTest, LockKeepsEveryBorderVertexExactly)
{
    for (const char* quality : {"standard", "best"}) {
        SCOPED_TRACE(quality);
        const ReadBack back = Simplify("lock", quality);
        const std::set<Position> border = BorderPositions(grid_);
        // With 17 vertices along each side, the grid's outline has 4*17-4 = 64 positions.
        ASSERT_EQ(border.size(), 64u);
        // Equal sets means no border vertex moved and none was removed.
        EXPECT_EQ(back.BorderPositions(), border);
    }
}

TEST_F(BorderModeTest, KeepHoldsTheBorderOnItsOutline)
{
    for (const char* quality : {"standard", "best"}) {
        SCOPED_TRACE(quality);
        const ReadBack back = Simplify("keep", quality);
        ASSERT_FALSE(back.BorderPositions().empty());
        for (const Position& p : back.BorderPositions())
            EXPECT_LT(DistanceToOutline(p), 1e-5f) << p[0] << ' ' << p[1];
        // Fewer than the input's 64 border positions shows that keep still removed some.
        EXPECT_LT(back.BorderPositions().size(), 64u) << "keep may still thin out the border";
    }
}

TEST_F(BorderModeTest, FreeLetsTheBorderMoveOffItsOutline)
{
    const ReadBack back = Simplify("free");
    float farthest = 0.0f;
    for (const Position& p : back.BorderPositions())
        farthest = std::max(farthest, DistanceToOutline(p));
    // At least one border vertex ends more than 1e-3 off the outline.
    EXPECT_GT(farthest, 1e-3f);
}

TEST_F(ToolTest, PercentAndTheSameTargetGiveTheSameResult)
{
    // 512 triangles: 40 % is 204.8, truncated to 204 by the library.
    WriteObj(WavyGrid(16, false), Path("grid.obj"));
    ToolRun percent = Run({"grid.obj", "-o", "percent.ply", "--percent", "40", "--json"});
    ToolRun target = Run({"grid.obj", "-o", "target.ply", "--target", "204", "--json"});
    ASSERT_EQ(percent.exitCode, 0) << percent.err;
    ASSERT_EQ(target.exitCode, 0) << target.err;
    EXPECT_EQ(JsonValue(percent.out, "target"), "204");
    EXPECT_EQ(JsonValue(target.out, "target"), "204");
    EXPECT_LE(std::stoi(JsonValue(percent.out, "output_triangles")), 204);
    const std::string a = ReadFile(Path("percent.ply"));
    EXPECT_FALSE(a.empty());
    // The outputs must match byte for byte, since both runs resolve to the same target of 204.
    EXPECT_TRUE(a == ReadFile(Path("target.ply"))) << "the two outputs differ";
}

TEST_F(ToolTest, RatioIsAFractionOfTheTriangles)
{
    WriteObj(WavyGrid(16, false), Path("grid.obj"));
    ToolRun run = Run({"grid.obj", "-o", "out.obj", "--ratio", "0.1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 0.1 of 512 is 51.2, so the target is 51; without any target option it is half, 256, with
    // border mode keep.
    EXPECT_EQ(JsonValue(run.out, "target"), "51");
    ToolRun byDefault = Run({"grid.obj", "-o", "half.obj", "--json"});
    EXPECT_EQ(JsonValue(byDefault.out, "target"), "256");
    EXPECT_EQ(JsonValue(byDefault.out, "border"), "\"keep\"");
}

TEST_F(ToolTest, JsonSummaryReportsCountsStatusAndPhases)
{
    WriteObj(WavyGrid(8, false), Path("grid.obj"));
    ToolRun run =
        Run({"grid.obj", "-o", "out.ply", "--target", "40", "--border", "lock", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // On success with --json, stderr stays empty and stdout starts with the JSON object.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.front(), '{');
    EXPECT_EQ(JsonValue(run.out, "input"), "\"grid.obj\"");
    EXPECT_EQ(JsonValue(run.out, "output"), "\"out.ply\"");
    EXPECT_EQ(JsonValue(run.out, "ok"), "true");
    EXPECT_EQ(JsonValue(run.out, "status"), "1");
    EXPECT_EQ(JsonValue(run.out, "interrupted"), "false");
    EXPECT_EQ(JsonValue(run.out, "border"), "\"lock\"");
    // An 8-by-8 grid has 9*9 = 81 vertices and 2*64 = 128 triangles.
    EXPECT_EQ(JsonValue(run.out, "input_vertices"), "81");
    EXPECT_EQ(JsonValue(run.out, "input_triangles"), "128");
    EXPECT_EQ(JsonValue(run.out, "target"), "40");
    const int triangles = std::stoi(JsonValue(run.out, "output_triangles"));
    EXPECT_LE(triangles, 40);
    EXPECT_EQ(static_cast<int>(ReadWithAssimp(Path("out.ply")).triangles.size()), triangles);
    // A missing phase makes JsonValue give an empty text, and std::stod then throws, which fails
    // the test.
    for (const char* phase : {"load", "simplify", "prepare", "contract", "build", "write"})
        EXPECT_GE(std::stod(JsonValue(run.out, phase)), 0.0) << phase;
    EXPECT_GT(std::stod(JsonValue(run.out, "peak_memory_mib")), 0.0);
}

TEST_F(ToolTest, HumanSummaryNamesStatusAndPhases)
{
    WriteObj(WavyGrid(8, false), Path("grid.obj"));
    ToolRun run = Run({"grid.obj", "-o", "out.obj"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("grid.obj -> out.obj"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status  1: simplified"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("load"), std::string::npos);
    EXPECT_NE(run.out.find("write"), std::string::npos);
    EXPECT_EQ(Run({"grid.obj", "-o", "quiet.obj", "--quiet"}).out, "");
}

TEST_F(ToolTest, DefectiveInputReportsStatusTwoInPlainWords)
{
    // A fin: a third triangle on an inner side of the grid makes that side non-manifold.
    TestMesh mesh = Triangulated(WavyGrid(4, false));
    mesh.positions.push_back({0.5f, 0.5f, 1.0f});
    // The new point gets index 25, after the grid's 25 vertices, and the face 6,12,25 is a third
    // face on the side 6-12.
    mesh.faces.push_back({6, 12, 25});
    mesh.faceMaterial.push_back(-1);
    WriteObj(mesh, Path("fin.obj"));
    ToolRun run = Run({"fin.obj", "-o", "out.obj"});
    // A defect does not fail the run: the exit code stays 0 and only the status changes to 2.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("status  2: simplified, but the input had defects"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("their vertices were kept fixed"), std::string::npos);
    ToolRun json = Run({"fin.obj", "-o", "out.obj", "--json"});
    EXPECT_EQ(JsonValue(json.out, "status"), "2");
    // The ends of the non-manifold side are kept where they were.
    const ReadBack back = ReadWithAssimp(Path("out.obj"));
    EXPECT_EQ(back.positions.count(mesh.positions[6]), 1u);
    EXPECT_EQ(back.positions.count(mesh.positions[12]), 1u);
}

TEST_F(ToolTest, HelpAndVersion)
{
    ToolRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);
    EXPECT_NE(help.out.find("--border"), std::string::npos);
    ToolRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind at position 0 checks that the version text begins with the program name.
    EXPECT_EQ(version.out.rfind("meshsimplify ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace tooltest
