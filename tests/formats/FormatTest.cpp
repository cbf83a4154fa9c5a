// Every input format read, every output format written, and files written by the program read
// back by it: the geometry must come through unchanged when nothing is simplified.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

enum class Input { Obj, PlyAscii, PlyBinary, StlAscii, StlBinary, Off };

struct InputCase {
    const char* label;
    Input kind;
    const char* file;
};

void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.label;
}

void WriteInput(const InputCase& c, const TestMesh& mesh, const std::string& path)
{
    switch (c.kind) {
    case Input::Obj:
        WriteObj(mesh, path);
        break;
    case Input::PlyAscii:
        WritePly(mesh, path, false, false);
        break;
    case Input::PlyBinary:
        WritePly(mesh, path, true, false);
        break;
    case Input::StlAscii:
        WriteStl(Triangulated(mesh), path, false);
        break;
    case Input::StlBinary:
        WriteStl(Triangulated(mesh), path, true);
        break;
    case Input::Off:
        WriteOff(mesh, path);
        break;
    }
}

class InputFormatTest : public ToolTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputFormatTest, ReadsTheMeshAndSimplifiesIt)
{
    const InputCase& c = GetParam();
    const TestMesh grid = WavyGrid(8, false);
    WriteInput(c, grid, Path(c.file));
    const std::set<Position> inputPositions(grid.positions.begin(), grid.positions.end());

    // Nothing simplified: the same vertices and as many triangles as the faces split into.
    ToolRun same = Run({c.file, "-o", "same.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(JsonValue(same.out, "input_vertices"), std::to_string(grid.positions.size()));
    ReadBack back = ReadWithAssimp(Path("same.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.positions, inputPositions);
    EXPECT_EQ(static_cast<long long>(back.triangles.size()), grid.TriangleCount());

    // Half: at most the target, and nothing outside the input's bounding box.
    ToolRun half = Run({c.file, "-o", "half.obj", "--ratio", "0.5"});
    ASSERT_EQ(half.exitCode, 0) << half.err;
    ReadBack small = ReadWithAssimp(Path("half.obj"));
    ASSERT_TRUE(small.ok);
    EXPECT_GT(small.triangles.size(), 0u);
    EXPECT_LE(static_cast<long long>(small.triangles.size()), grid.TriangleCount() / 2);
    for (const Position& p : small.positions) {
        EXPECT_GE(p[0], 0.0f);
        EXPECT_LE(p[0], 1.0f);
        EXPECT_GE(p[1], 0.0f);
        EXPECT_LE(p[1], 1.0f);
        EXPECT_LE(std::abs(p[2]), 0.1f + 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, InputFormatTest,
                         ::testing::Values(InputCase{"obj", Input::Obj, "in.obj"},
                                           InputCase{"ply_ascii", Input::PlyAscii, "in.ply"},
                                           InputCase{"ply_binary", Input::PlyBinary, "in.ply"},
                                           InputCase{"stl_ascii", Input::StlAscii, "in.stl"},
                                           InputCase{"stl_binary", Input::StlBinary, "in.stl"},
                                           InputCase{"off", Input::Off, "in.off"}),
                         [](const ::testing::TestParamInfo<InputCase>& param) {
                             return std::string(param.param.label);
                         });

class OutputFormatTest : public ToolTest, public ::testing::WithParamInterface<const char*> {};

// Writing to each format and reading that file back (with Assimp, and with the program itself)
// gives exactly the triangles of the OBJ output, corner for corner and in the same winding.
TEST_P(OutputFormatTest, WritesTheSameTrianglesItReadsBack)
{
    const std::string ext = GetParam();
    WriteObj(WavyGrid(8, false), Path("in.obj"));
    ASSERT_EQ(Run({"in.obj", "-o", "reference.obj", "--ratio", "1"}).exitCode, 0);
    const auto reference = ReadWithAssimp(Path("reference.obj")).Canonical();
    ASSERT_EQ(reference.size(), 128u);

    const std::string out = "out." + ext;
    ToolRun run = Run({"in.obj", "-o", out, "--ratio", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ReadBack written = ReadWithAssimp(Path(out));
    ASSERT_TRUE(written.ok) << out;
    EXPECT_EQ(written.Canonical(), reference);

    ToolRun again = Run({out, "-o", "again.obj", "--ratio", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadWithAssimp(Path("again.obj")).Canonical(), reference);
    EXPECT_TRUE(LeftoverStaging().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputFormatTest,
                         ::testing::Values("obj", "ply", "stl", "off", "gltf", "glb"));

TEST_F(ToolTest, GltfWritesItsBufferBesideIt)
{
    WriteObj(WavyGrid(4, false), Path("in.obj"));
    ASSERT_EQ(Run({"in.obj", "-o", "out.gltf"}).exitCode, 0);
    EXPECT_TRUE(Exists("out.gltf"));
    EXPECT_TRUE(Exists("out.bin"));
    EXPECT_NE(ReadFile(Path("out.gltf")).find("\"out.bin\""), std::string::npos);
}

TEST_F(ToolTest, PolygonsReachTheSurfaceUntriangulated)
{
    // Five quads and a hexagon: the JSON summary counts faces before and triangles after the
    // host's triangulation.
    TestMesh mesh = WavyGrid(2, false);
    mesh.positions.push_back({2.0f, 0.0f, 0.0f});
    mesh.positions.push_back({2.5f, 0.5f, 0.0f});
    mesh.positions.push_back({2.0f, 1.0f, 0.0f});
    mesh.faces.push_back({2, 9, 10, 11, 8, 5});
    mesh.faceMaterial.push_back(-1);
    WriteObj(mesh, Path("in.obj"));
    ToolRun run = Run({"in.obj", "-o", "out.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "input_faces"), "5");
    EXPECT_EQ(JsonValue(run.out, "input_triangles"), "12");
    EXPECT_EQ(ReadWithAssimp(Path("out.obj")).triangles.size(), 12u);
}

}  // namespace
}  // namespace tooltest
