// Files the readers must take as they are: every OFF variant, indexed formats keeping their own
// vertices, faces that touch themselves, subnormal numbers, and the formats only Assimp reads.

#include <gtest/gtest.h>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// Binary mode writes the text exactly as given, so the \r\n line ends of the CRLF case reach the
// file unchanged.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The eight corners of the unit cube, one per line, in the order the faces below use.
std::string CubeCorners(const std::string& afterEach = "")
{
    // Bits 0, 1 and 2 of k give x, y and z; for example, k = 5 gives "1 0 1". afterEach is
    // appended before the line end, so a case can add normals, colours or comments.
    std::string text;
    for (int k = 0; k < 8; ++k)
        text += std::to_string(k & 1) + " " + std::to_string((k >> 1) & 1) + " " +
                std::to_string((k >> 2) & 1) + afterEach + "\n";
    return text;
}

// Six quads, each prefixed with its corner count 4, over the corners numbered as CubeCorners
// writes them; together they close the cube.
const char* const kCubeQuads = "4 0 2 3 1\n4 4 5 7 6\n4 0 1 5 4\n4 2 6 7 3\n4 0 4 6 2\n4 1 3 7 5\n";

// label names the test instance; text is the whole OFF file.
struct OffCase {
    const char* label;
    std::string text;
};

void PrintTo(const OffCase& c, std::ostream* out)
{
    *out << c.label;
}

class OffVariantTest : public ToolTest, public ::testing::WithParamInterface<OffCase> {};

// Each variant holds the closed cube of six quads: it must come through whole (12 triangles,
// 8 vertices, no open border), not with faces lost.
TEST_P(OffVariantTest, ReadsTheWholeClosedCube)
{
    // Each case's text is written as cube.off, so the same checks run on every variant.
    WriteText(Path("cube.off"), GetParam().text);
    ToolRun run = Run({"cube.off", "-o", "out.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Reading the file must give no warning, so a variant the reader handles only partially is
    // caught even when the counts come out right.
    EXPECT_EQ(run.err, "");
    // Six quads are counted as six faces before they are split into 12 triangles.
    EXPECT_EQ(JsonValue(run.out, "input_faces"), "6");
    EXPECT_EQ(JsonValue(run.out, "input_vertices"), "8");
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.triangles.size(), 12u);
    EXPECT_TRUE(back.BorderPositions().empty()) << "the cube must stay closed";
}

std::vector<OffCase> OffCases()
{
    // Each coordinate is doubled and followed by the weight 2; for example, k = 3 gives "2 2 0 2".
    std::string homogeneous;  // every corner scaled by its weight 2
    for (int k = 0; k < 8; ++k)
        homogeneous += std::to_string(2 * (k & 1)) + " " + std::to_string(2 * ((k >> 1) & 1)) +
                       " " + std::to_string(2 * ((k >> 2) & 1)) + " 2\n";
    // The third count, edges, is 12 in some cases and 0 in others, and the cube must come through
    // either way. The corners_over_two_lines case splits the first quad's indices across two
    // lines.
    return {
        {"plain", "OFF\n8 6 12\n" + CubeCorners() + kCubeQuads},
        {"comment_lines_first",
         "# a cube\n# of quads\n\nOFF\n# counts next\n8 6 12\n" + CubeCorners() + kCubeQuads},
        {"counts_on_the_keyword_line", "OFF 8 6 12\n" + CubeCorners() + kCubeQuads},
        {"comments_after_numbers",
         "OFF # cube\n8 6 12 # counts\n" + CubeCorners(" # corner") +
             "4 0 2 3 1 # bottom\n4 4 5 7 6\n4 0 1 5 4\n4 2 6 7 3\n4 0 4 6 2\n4 1 3 7 5#last\n"},
        {"noff_normals", "NOFF\n8 6 0\n" + CubeCorners(" 0 0 1") + kCubeQuads},
        {"cnoff_normals_and_colours",
         "CNOFF\n8 6 0\n" + CubeCorners(" 0 0 1 0.5 0.5 0.5 1") + kCubeQuads},
        {"stoff_texture_coordinates", "STOFF\n8 6 0\n" + CubeCorners(" 0.25 0.75") + kCubeQuads},
        {"four_dimensional_homogeneous", "4OFF\n8 6 0\n" + homogeneous + kCubeQuads},
        {"dimension_given", "nOFF\n3\n8 6 0\n" + CubeCorners() + kCubeQuads},
        {"corners_over_two_lines",
         "OFF\n8 6 0\n" + CubeCorners() +
             "4 0 2\n 3 1\n4 4 5 7 6\n4 0 1 5 4\n4 2 6 7 3\n4 0 4 6 2\n4 1 3 7 5\n"},
        {"crlf_line_ends",
         "OFF\r\n8 6 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 1\r\n"
         "4 0 2 3 1\r\n4 4 5 7 6\r\n4 0 1 5 4\r\n4 2 6 7 3\r\n4 0 4 6 2\r\n4 1 3 7 5\r\n"},
    };
}

// Each instance takes its label as its name.
INSTANTIATE_TEST_SUITE_P(Variants, OffVariantTest, ::testing::ValuesIn(OffCases()),
                         [](const ::testing::TestParamInfo<OffCase>& param) {
                             return std::string(param.param.label);
                         });

TEST_F(ToolTest, CoffFaceColoursWithCommentsBecomeMaterials)
{
    // Three quads carry red and three carry blue. Blue is written as integers in some faces, as
    // real values with 1.0 in one face, and with an extra fourth value in the last face. All of
    // them must reach the same two colours.
    WriteText(
        Path("cube.off"),
        "COFF # coloured\n8 6 12 # counts\n" + CubeCorners(" 255 255 255 255 # white") +
            "4 0 2 3 1 255 0 0 #red\n4 4 5 7 6 255 0 0\n4 0 1 5 4 255 0 0\n"
            "4 2 6 7 3 0 0 1.0 # real values: blue\n4 0 4 6 2 0 0 255\n4 1 3 7 5 0 0 255 255\n");
    ToolRun run = Run({"cube.off", "-o", "out.obj", "--ratio", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.triangles.size(), 12u);
    // Counts triangles per material name, so each colour must cover its three quads, that is six
    // triangles.
    std::map<std::string, int> trianglesOf;
    for (const std::string& name : back.material)
        ++trianglesOf[name];
    ASSERT_EQ(trianglesOf.size(), 2u);
    for (const auto& [name, count] : trianglesOf) {
        EXPECT_EQ(count, 6) << name;
        const std::array<int, 3> rgb = back.colours[name];
        EXPECT_TRUE(rgb == (std::array<int, 3>{255, 0, 0}) ||
                    rgb == (std::array<int, 3>{0, 0, 255}))
            << name;
    }
}

// Material names may hold spaces (glTF writes "Material 001"): the whole name is kept, so two
// materials that share a first word stay two, each with its own colour.
TEST_F(ToolTest, ObjMaterialNamesWithSpacesKeepTheirColours)
{
    // The material names contain spaces and share the first word "Paint"; reading only up to the
    // first space would merge them into one.
    WriteText(Path("in.mtl"), "newmtl Paint red\nKd 1 0 0\nnewmtl Paint blue\nKd 0 0 1\n");
    WriteText(Path("in.obj"), "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                              "usemtl Paint red\nf 1 2 3\nusemtl Paint blue\nf 1 3 4\n");
    // Each output is read back by the program itself into again.obj, so the names with spaces must
    // pass both through the OBJ or GLB writer and through its reader.
    for (const char* out : {"out.obj", "out.glb"}) {
        ToolRun run = Run({"in.obj", "-o", out, "--ratio", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ToolRun again = Run({out, "-o", "again.obj", "--ratio", "1"});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        ReadBack back = ReadWithAssimp(Path("again.obj"));
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.triangles.size(), 2u);
        EXPECT_EQ(back.colours["Paint red"], (std::array<int, 3>{255, 0, 0})) << out;
        EXPECT_EQ(back.colours["Paint blue"], (std::array<int, 3>{0, 0, 255})) << out;
    }
}

// Two triangles side by side whose shared side is written twice: the file's four vertices stay
// four (an open seam) unless --weld merges them.
struct IndexedCase {
    // label names the instance, file is the name written, and text is that file's whole content.
    const char* label;
    const char* file;
    std::string text;
};

void PrintTo(const IndexedCase& c, std::ostream* out)
{
    *out << c.label;
}

class IndexedFormatTest : public ToolTest, public ::testing::WithParamInterface<IndexedCase> {};

TEST_P(IndexedFormatTest, KeepsItsOwnVerticesUnlessAskedToWeld)
{
    const IndexedCase& c = GetParam();
    WriteText(Path(c.file), c.text);
    ToolRun kept = Run({c.file, "-o", "kept.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    // Without --weld, the six written vertices stay six, in input and output alike.
    EXPECT_EQ(JsonValue(kept.out, "input_vertices"), "6");
    EXPECT_EQ(JsonValue(kept.out, "output_vertices"), "6");

    ToolRun welded = Run({c.file, "-o", "welded.obj", "--ratio", "1", "--json", "--weld"});
    ASSERT_EQ(welded.exitCode, 0) << welded.err;
    // With --weld, the two repeated positions merge, leaving 4 vertices.
    EXPECT_EQ(JsonValue(welded.out, "input_vertices"), "4");
    EXPECT_EQ(JsonValue(welded.out, "output_vertices"), "4");
}

// Corners 0 and 3 share the position (0, 0, 0), and corners 2 and 4 share (1, 1, 0).
const char* const kSeamCorners = "0 0 0\n1 0 0\n1 1 0\n0 0 0\n1 1 0\n0 1 0\n";

// The same two triangles are given in OFF, ASCII PLY and OBJ; OBJ writes its indices from 1.
INSTANTIATE_TEST_SUITE_P(
    Formats, IndexedFormatTest,
    ::testing::Values(
        IndexedCase{"off", "seam.off",
                    std::string("OFF\n6 2 0\n") + kSeamCorners + "3 0 1 2\n3 3 4 5\n"},
        IndexedCase{
            "ply", "seam.ply",
            std::string(
                "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\n"
                "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
                "end_header\n") +
                kSeamCorners + "3 0 1 2\n3 3 4 5\n"},
        IndexedCase{"obj", "seam.obj",
                    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 4 5 6\n"}),
    [](const ::testing::TestParamInfo<IndexedCase>& param) {
        return std::string(param.param.label);
    });

// A hexagon that passes vertex 1 twice (1 2 3 1 5 6) is two triangles touching at vertex 1:
// it is split into them, with a warning, and the rest of the file is kept.
TEST_F(ToolTest, FaceComingBackToACornerIsSplitNotRefused)
{
    // The first face's corners 1 2 3 1 5 6 pass vertex 1 twice, splitting it into triangles (1, 2,
    // 3) and (1, 5, 6). With the face "2 4 7" that makes 3 input triangles.
    WriteText(Path("touch.obj"),
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 2 0 0\nv 0 -1 0\nv -1 -1 0\nv 2 1 0\n"
              "f 1 2 3 1 5 6\nf 2 4 7\n");
    ToolRun run = Run({"touch.obj", "-o", "out.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("touch.obj: 1 face comes back to a corner"), std::string::npos)
        << run.err;
    // The warning must also name the offending face.
    EXPECT_NE(run.err.find("face 1"), std::string::npos) << run.err;
    EXPECT_EQ(JsonValue(run.out, "input_triangles"), "3");
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    // Builds the expected triangles as a ReadBack with only ok and triangles filled in, so both
    // sides pass through the same Canonical before they are compared.
    const std::multiset<std::array<Position, 3>> expected = ReadBack{
        true,
        {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
         {{{0, 0, 0}, {0, -1, 0}, {-1, -1, 0}}},
         {{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}}},
        {},
        {},
        {}}.Canonical();
    EXPECT_EQ(back.Canonical(), expected);
}

// A quad that goes 1 4 1 2 has no area of its own: it used to fail the whole file (status 0);
// it is dropped alone, with a warning, and the square beside it is simplified.
TEST_F(ToolTest, FaceOfOnlyRepeatedCornersIsDroppedAlone)
{
    // The second face's corners 1 4 1 2 revisit vertex 1. Vertex 4, at (2, 0, 0), belongs to no
    // other face, so it must be absent from the output.
    WriteText(Path("sliver.off"),
              "OFF\n5 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n4 0 1 2 3\n4 1 4 1 2\n");
    ToolRun run = Run({"sliver.off", "-o", "out.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("sliver.off: 1 face comes back to a corner"), std::string::npos)
        << run.err;
    // The JSON must report status 1 and exactly one dropped face, while the square is kept.
    EXPECT_EQ(JsonValue(run.out, "status"), "1");
    EXPECT_EQ(JsonValue(run.out, "dropped_faces"), "1");
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.triangles.size(), 2u);
    EXPECT_EQ(back.positions.count({2.0f, 0.0f, 0.0f}), 0u);
}

TEST_F(ToolTest, SubnormalNumbersAreNumbers)
{
    // Both the z coordinate and the ratio are the subnormal 1e-320, so a number parser that
    // refuses subnormals would fail the read or the option.
    WriteText(Path("tiny.off"), "OFF\n3 1 0\n0 0 1e-320\n1 0 0\n0 1 0\n3 0 1 2\n");
    ToolRun run = Run({"tiny.off", "-o", "out.off", "--ratio", "1e-320"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The text "1e-320" must appear in the output, so the subnormal coordinate is written out, not
    // flushed to zero.
    EXPECT_NE(ReadFile(Path("out.off")).find("1e-320"), std::string::npos)
        << ReadFile(Path("out.off"));
}

// Writing a format of 32-bit floats says when it rounds what the input held; it says nothing
// when the input's coordinates are floats already.
TEST_F(ToolTest, WarnsWhenAFloatFormatRoundsTheInput)
{
    // 0.1 has no exact 32-bit float, while 0.5, 0 and 1 do, so only fine.obj loses anything when
    // written as a float format.
    WriteText(Path("fine.obj"), "v 0.1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteText(Path("coarse.obj"), "v 0.5 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const char* out : {"out.stl", "out.glb", "out.gltf"}) {
        ToolRun fine = Run({"fine.obj", "-o", out, "--ratio", "1"});
        ASSERT_EQ(fine.exitCode, 0) << fine.err;
        EXPECT_NE(fine.err.find("rounded to 32-bit floats"), std::string::npos) << out << fine.err;
        ToolRun coarse = Run({"coarse.obj", "-o", out, "--ratio", "1"});
        ASSERT_EQ(coarse.exitCode, 0) << coarse.err;
        EXPECT_EQ(coarse.err, "") << out;
    }
    // OBJ output keeps doubles, so even the input holding 0.1 produces no warning.
    ToolRun obj = Run({"fine.obj", "-o", "out.obj", "--ratio", "1"});
    EXPECT_EQ(obj.err, "");
}

// Any format the Assimp build imports comes in through the same path: a Collada cube, written
// here with Assimp's exporter.
TEST_F(ToolTest, ReadsOtherAssimpFormats)
{
    // Builds a one-mesh scene by hand. aiScene, aiNode, aiMesh and aiFace free these members in
    // their destructors, which is why every member is allocated with new.
    const TestMesh cube = Cube();
    aiScene scene;
    scene.mRootNode = new aiNode("root");
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh* [1] { new aiMesh() };
    scene.mNumMaterials = 1;
    // The exported mesh needs a material to refer to; aiMesh's material index defaults to 0, which
    // is this one.
    scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
    scene.mRootNode->mNumMeshes = 1;
    // The root node refers to mesh 0, so the exporter finds the mesh through the node tree.
    scene.mRootNode->mMeshes = new unsigned[1]{0};
    aiMesh& mesh = *scene.mMeshes[0];
    mesh.mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh.mNumVertices = static_cast<unsigned>(cube.positions.size());
    mesh.mVertices = new aiVector3D[cube.positions.size()];
    for (std::size_t v = 0; v < cube.positions.size(); ++v)
        mesh.mVertices[v] =
            aiVector3D(cube.positions[v][0], cube.positions[v][1], cube.positions[v][2]);
    mesh.mNumFaces = static_cast<unsigned>(cube.faces.size());
    mesh.mFaces = new aiFace[cube.faces.size()];
    for (std::size_t f = 0; f < cube.faces.size(); ++f) {
        // Each face receives the first three indices of the corresponding Cube face, three per
        // triangle, which yields the 12 triangles counted below.
        mesh.mFaces[f].mNumIndices = 3;
        mesh.mFaces[f].mIndices = new unsigned[3];
        for (int k = 0; k < 3; ++k)
            mesh.mFaces[f].mIndices[k] =
                static_cast<unsigned>(cube.faces[f][static_cast<std::size_t>(k)]);
    }
    ASSERT_EQ(Assimp::Exporter().Export(&scene, "collada", Path("cube.dae")), aiReturn_SUCCESS);

    ToolRun run = Run({"cube.dae", "-o", "out.obj", "--ratio", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "input_vertices"), "8");
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.triangles.size(), 12u);
    EXPECT_TRUE(back.BorderPositions().empty());

    // The help text must list Collada and other formats imported through Assimp alongside the
    // formats the program reads natively.
    ToolRun help = Run({"--help"});
    for (const char* ext : {".dae", ".fbx", ".3ds", ".3mf", ".obj", ".off", ".ply"})
        EXPECT_NE(help.out.find(ext), std::string::npos) << ext;
}

// Assimp reads Collada node trees recursively: 20,000 nested nodes overflow a normal 8 MiB
// stack. The program reads them on a large stack of its own and keeps the triangle.
TEST_F(ToolTest, DeeplyNestedColladaIsReadWithoutCrashing)
{
    // 20,000 nested node elements around a single geometry instance, deep enough to exhaust a
    // normal 8 MiB stack when the nodes are read recursively.
    const int depth = 20000;
    std::string text =
        R"(<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)"
        R"(<library_geometries><geometry id="g"><mesh><source id="p"><float_array id="pa" count="9">)"
        R"(0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#pa" count="3" stride="3">)"
        R"(<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>)"
        R"(</accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/>)"
        R"(</vertices><triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p>)"
        R"(</triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene id="s">)";
    for (int i = 0; i < depth; ++i)
        text += "<node id=\"n" + std::to_string(i) + "\">";
    text += R"(<instance_geometry url="#g"/>)";
    for (int i = 0; i < depth; ++i)
        text += "</node>";
    text +=
        R"(</visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
    WriteText(Path("deep.dae"), text);

    // The run must finish with exit code 0 instead of crashing, and the single triangle must reach
    // the output.
    ToolRun run = Run({"deep.dae", "-o", "out.obj", "--ratio", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.triangles.size(), 1u);
}

}  // namespace
}  // namespace tooltest
