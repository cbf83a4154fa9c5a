// Welding by position and materials carried from input faces to output faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "MeshFiles.h"
#include "PlyFaceColours.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// Cube() written as binary STL stores every triangle's corners on their own, so the 8 reported
// input vertices can only come from the program merging corners that share a position before it
// simplifies.
TEST_F(ToolTest, StlCornersAreWeldedIntoOneClosedSurface)
{
    WriteStl(Cube(), Path("cube.stl"), true);  // 36 corners
    // With --ratio 1 nothing is removed, so output_vertices equals input_vertices, and both show
    // the welded count rather than the file's corner count.
    ToolRun run = Run({"cube.stl", "-o", "out.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "input_vertices"), "8");
    EXPECT_EQ(JsonValue(run.out, "output_vertices"), "8");
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.triangles.size(), 12u);
    // An empty border means every edge is shared by two triangles; if any corners stayed apart,
    // their triangles would have open edges here.
    EXPECT_TRUE(back.BorderPositions().empty()) << "the welded cube must be closed";
}

TEST_F(ToolTest, WeldedStlGridSimplifiesAsOneSurface)
{
    // A 16 by 16 grid has 17 × 17 = 289 positions and 256 quads, which split into 512 triangles;
    // ASCII STL repeats each shared position once per triangle that uses it.
    const TestMesh grid = Triangulated(WavyGrid(16, false));
    WriteStl(grid, Path("grid.stl"), false);
    ToolRun run = Run({"grid.stl", "-o", "out.stl", "--ratio", "0.25", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "input_vertices"), "289");
    // A quarter of 512 triangles is 128, the most the output may hold.
    EXPECT_LE(std::stoi(JsonValue(run.out, "output_triangles")), 128);
    // One surface: its only open border is the square's outline.
    ReadBack back = ReadWithAssimp(Path("out.stl"));
    ASSERT_TRUE(back.ok);
    ASSERT_FALSE(back.BorderPositions().empty());
    // Each border point must lie within 1e-5 of one of the unit square's four sides; a seam left
    // unwelded inside the grid would put border points in its interior.
    for (const Position& p : back.BorderPositions())
        EXPECT_LT(std::min({p[0], 1 - p[0], p[1], 1 - p[1]}), 1e-5f) << p[0] << ' ' << p[1];
}

// OBJ names its vertices: they are kept as numbered unless --weld asks to merge them.
TEST_F(ToolTest, ObjWithSplitNormalsIsWeldedOnRequest)
{
    // An 8 by 8 grid has 64 quads, giving 256 written vertices; welded, they become the grid's 9 ×
    // 9 = 81 positions.
    WriteObj(WavyGrid(8, false), Path("split.obj"),
             true);  // 64 quads, 4 vertices of their own each
    ToolRun kept = Run({"split.obj", "-o", "kept.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(JsonValue(kept.out, "input_vertices"), "256");
    EXPECT_EQ(JsonValue(kept.out, "output_vertices"), "256");

    // --weld merges the OBJ's numbered vertices by position, so both counts drop from 256 to 81
    // while ratio 1 still keeps every face.
    ToolRun run = Run({"split.obj", "-o", "out.obj", "--ratio", "1", "--json", "--weld"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "input_vertices"), "81");
    EXPECT_EQ(JsonValue(run.out, "output_vertices"), "81");
}

// Each output face keeps the material of the region it came from: red faces stay on the left
// half, blue ones on the right (within the two cells next to the seam that contraction can
// reach across).
void ExpectMaterialsKept(const ReadBack& back, const std::string& red, const std::string& blue)
{
    // The grid has 16 cells across, so one cell is 1/16 wide: red centroids must lie below x =
    // 0.625, and blue ones above x = 0.375.
    ASSERT_TRUE(back.ok);
    int reds = 0;
    int blues = 0;
    for (std::size_t t = 0; t < back.triangles.size(); ++t) {
        const auto& tri = back.triangles[t];
        const float x = (tri[0][0] + tri[1][0] + tri[2][0]) / 3.0f;
        if (back.material[t] == red) {
            ++reds;
            EXPECT_LT(x, 0.5f + 2.0f / 16);
        } else if (back.material[t] == blue) {
            ++blues;
            EXPECT_GT(x, 0.5f - 2.0f / 16);
        } else {
            // Any name other than the two given fails the check, so a renamed or defaulted
            // material is caught.
            ADD_FAILURE() << "unexpected material " << back.material[t];
        }
    }
    // Both counts must be positive, so an output where one material vanished entirely also fails.
    EXPECT_GT(reds, 0);
    EXPECT_GT(blues, 0);
}

TEST_F(ToolTest, ObjMaterialsSurviveWithTheirColours)
{
    WriteObj(WavyGrid(16, true), Path("in.obj"));
    ToolRun run = Run({"in.obj", "-o", "out.obj", "--ratio", "0.3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ExpectMaterialsKept(back, "red", "blue");
    EXPECT_EQ(back.colours["red"], (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(back.colours["blue"], (std::array<int, 3>{0, 0, 255}));
}

TEST_F(ToolTest, MaterialsSurviveThroughGlb)
{
    WriteObj(WavyGrid(16, true), Path("in.obj"));
    // The first run writes the grid as GLB at half size, and the second reads that GLB back. The
    // materials and their colours must therefore pass through both the GLB writer and the GLB
    // reader.
    ASSERT_EQ(Run({"in.obj", "-o", "mid.glb", "--ratio", "0.5"}).exitCode, 0);
    ASSERT_EQ(Run({"mid.glb", "-o", "out.obj", "--ratio", "0.6"}).exitCode, 0);
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ExpectMaterialsKept(back, "red", "blue");
    EXPECT_EQ(back.colours["blue"], (std::array<int, 3>{0, 0, 255}));
}

class PlyColourTest : public ToolTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlyColourTest, FaceColoursBecomeMaterialsAndAreWrittenBack)
{
    // The parameter chooses binary or ASCII PLY; the last argument of WritePly asks for face
    // colours.
    const bool binary = GetParam();
    WritePly(WavyGrid(16, true), Path("in.ply"), binary, true);
    ASSERT_EQ(Run({"in.ply", "-o", "out.obj", "--ratio", "0.3"}).exitCode, 0);
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    // PLY face colours carry no names, so the checks use the names the program gives the two
    // colours in its OBJ output.
    ExpectMaterialsKept(back, "material_0", "material_1");
    EXPECT_EQ(back.colours["material_0"], (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(back.colours["material_1"], (std::array<int, 3>{0, 0, 255}));

    // The second run uses the same input and ratio as the OBJ run, so its PLY must hold one colour
    // per triangle, as many triangles as the OBJ read back.
    ASSERT_EQ(Run({"in.ply", "-o", "out.ply", "--ratio", "0.3"}).exitCode, 0);
    PlyFaceColours colours = ReadPlyFaceColours(Path("out.ply"));
    ASSERT_TRUE(colours.present);
    ASSERT_TRUE(colours.error.empty()) << colours.error;
    ASSERT_EQ(colours.rgba.size(), back.triangles.size());
    // A set drops repeats, leaving exactly the two distinct colours that must appear and no
    // others.
    std::set<std::uint32_t> distinct(colours.rgba.begin(), colours.rgba.end());
    EXPECT_EQ(distinct, (std::set<std::uint32_t>{0xFF0000FFu, 0x0000FFFFu}));
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlyColourTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Names the instances ascii and binary after the parameter, instead
                             // of gtest's numeric suffixes.
                             return param.param ? std::string("binary") : std::string("ascii");
                         });

TEST_F(ToolTest, FilesWithoutMaterialsGetNone)
{
    // Binary PLY without colours: the output must not gain a face colour property.
    WritePly(WavyGrid(8, false), Path("in.ply"), true, false);
    ASSERT_EQ(Run({"in.ply", "-o", "out.ply"}).exitCode, 0);
    EXPECT_FALSE(ReadPlyFaceColours(Path("out.ply")).present);
}

}  // namespace
}  // namespace tooltest
