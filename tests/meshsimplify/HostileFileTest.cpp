// Hostile and careless input files: refused with one message naming the file, what is wrong and
// where (exit 1, nothing written), or read correctly.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GltfFiles.h"
#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// Binary mode writes the bytes unchanged, with no newline translation. The unnamed stream
// truncates any existing file and is closed at the end of the statement, so the file is complete
// before the next step reads it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The three-byte UTF-8 byte-order mark, placed in front of an existing file's bytes in
// ByteOrderMarkTest.
const char* const kByteOrderMark = "\xEF\xBB\xBF";

// One refused-file case. The label names the test instance. prepare builds the files inside the
// test directory. input is the argument handed to the tool. Every string in messageParts must be
// found somewhere in the one line written to stderr.
struct RefusedFile {
    const char* label;
    std::function<void(const std::string& dir)> prepare;  // writes the file "in.<ext>" and more
    const char* input;
    std::vector<std::string> messageParts;  // each must appear in the single error line
};

// Google Test calls this to show a failing parameter, so a failure shows the short label instead
// of the struct's raw bytes.
void PrintTo(const RefusedFile& c, std::ostream* out)
{
    *out << c.label;
}

// Returns a prepare step that builds the 4 x 4 grid, lets change spoil one field, and writes it as
// in.gltf. The grid has 25 vertices and 32 triangles, and bufferUri is left empty, so the buffer
// sits in a data URI. change is captured by value because the lambda runs later, after
// RefusedFiles has returned.
std::function<void(const std::string&)> Gltf(std::function<void(GltfLayout&)> change)
{
    return [change](const std::string& dir) {
        GltfLayout layout = GridGltf(4);
        change(layout);
        WriteText(dir + "/in.gltf", GltfText(layout));
    };
}

// The same as Gltf, but the spoiled layout is written as a single in.glb with its buffer in the
// binary chunk.
std::function<void(const std::string&)> Glb(std::function<void(GltfLayout&)> change)
{
    return [change](const std::string& dir) {
        GltfLayout layout = GridGltf(4);
        change(layout);
        WriteText(dir + "/in.glb", GlbBytes(layout));
    };
}

// The worked numbers behind the expected messages: a VEC3 float element takes 12 bytes, so strides
// of 1 and 4 are both too small. The 4 x 4 grid has vertices 0 to 24, so 25 is the first index out
// of range. 1000 scene copies of a 32-triangle node give 32000 faces.
std::vector<RefusedFile> RefusedFiles()
{
    return {
        {"gltf_stride_smaller_than_element",
         Gltf([](GltfLayout& s) { s.positionStride = 1; }),
         "in.gltf",
         {"in.gltf", "accessor 0", "byteStride 1", "smaller than its element"}},
        {"glb_stride_smaller_than_element",
         Glb([](GltfLayout& s) { s.positionStride = 4; }),
         "in.glb",
         {"in.glb", "accessor 0", "byteStride 4", "smaller than its element"}},
        {"gltf_index_beyond_vertices",
         Gltf([](GltfLayout& s) { s.indices[7] = 25; }),
         "in.gltf",
         {"in.gltf", "mesh 0, primitive 0", "element 7", "vertex 25", "25 vertices"}},
        {"glb_index_beyond_vertices",
         Glb([](GltfLayout& s) { s.indices.back() = 1000; }),
         "in.glb",
         {"in.glb", "vertex 1000", "beyond"}},
        {"gltf_positions_vec2",
         Gltf([](GltfLayout& s) { s.positionType = "VEC2"; }),
         "in.gltf",
         {"in.gltf", "positions (accessor 0)", "VEC2", "must be VEC3 of 32-bit floats"}},
        {"gltf_positions_integers",
         Gltf([](GltfLayout& s) { s.positionComponent = 5122; }),
         "in.gltf",
         {"in.gltf", "positions", "signed 16-bit integers", "must be VEC3 of 32-bit floats"}},
        {"gltf_indices_floats",
         Gltf([](GltfLayout& s) { s.indexComponent = 5126; }),
         "in.gltf",
         {"in.gltf", "indices (accessor 1)", "32-bit floats", "unsigned"}},
        {"gltf_scene_lists_a_node_a_thousand_times",
         Gltf([](GltfLayout& s) { s.sceneCopies = 1000; }),
         "in.gltf",
         {"in.gltf", "32000 faces", "more than one per byte of the file"}},
        {"gltf_buffer_is_a_fifo",
         [](const std::string& d) {
             // A 2 x 2 grid is enough here. With bufferUri set, the JSON names an outside file,
             // and its bytes are not requested because the FIFO takes that path.
             GltfLayout layout = GridGltf(2);
             layout.bufferUri = "pipe.bin";
             WriteText(d + "/in.gltf", GltfText(layout));
             // Creates a named pipe where the buffer should be. Opening a FIFO for reading waits
             // for a writer, so the expected message shows the tool refused it by file type. On
             // failure, ASSERT only returns from this lambda.
             ASSERT_EQ(mkfifo((d + "/pipe.bin").c_str(), 0600), 0);
         },
         "in.gltf",
         {"in.gltf", "buffer 0 ('pipe.bin')", "FIFO", "not a regular file"}},
        {"gltf_buffer_missing",
         [](const std::string& d) {
             // The JSON names gone.bin, but that file is never written.
             GltfLayout layout = GridGltf(2);
             layout.bufferUri = "gone.bin";
             WriteText(d + "/in.gltf", GltfText(layout));
         },
         "in.gltf",
         {"in.gltf", "buffer 0 ('gone.bin') is missing"}},
        {"symbolic_link_loop",
         [](const std::string& d) {
             // in.obj points to b.obj, which points back to in.obj, so resolving either one loops.
             // The first link is made while its target is still missing, which create_symlink
             // allows. Both targets resolve relative to the links' own directory.
             std::filesystem::create_symlink("b.obj", d + "/in.obj");
             std::filesystem::create_symlink("in.obj", d + "/b.obj");
         },
         "in.obj",
         {"in.obj", "symbolic link", "loop"}},
        {"ply_x_declared_twice",
         [](const std::string& d) {
             // Each vertex row has four values, one for each declared property, so the repeated x
             // is the only fault in the file.
             WriteText(d + "/in.ply", "ply\nformat ascii 1.0\nelement vertex 3\n"
                                      "property float x\nproperty float x\nproperty float y\n"
                                      "property float z\nelement face 1\n"
                                      "property list uchar int vertex_indices\nend_header\n"
                                      "0 0 0 0\n1 1 0 0\n0 0 1 0\n3 0 1 2\n");
         },
         "in.ply",
         {"in.ply", "'vertex' element", "'x' property twice"}},
        {"stl_vertex_with_two_coordinates",
         [](const std::string& d) {
             // The second vertex of the first facet has only two numbers; it is on the file's
             // fifth line.
             WriteText(d + "/in.stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                      "vertex 1 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
         },
         "in.stl",
         {"in.stl", "line 5", "facet 1", "three coordinates"}},
    };
}

// Combines ToolTest's working directory and tool runner with one RefusedFile per instance.
class RefusedFileTest : public ToolTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFileTest, OneMessageNamingTheFileWhatAndWhere)
{
    const RefusedFile& c = GetParam();
    // The case's files go into the fixture's directory dir_ before the tool starts.
    c.prepare(dir_);
    ToolRun run = Run({c.input, "-o", "out.obj"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // rfind with position 0 can only match at the start, so this checks that stderr begins with
    // the prefix.
    EXPECT_EQ(run.err.rfind("meshsimplify: error: ", 0), 0u) << run.err;
    // Exactly one newline means the error line is the whole of stderr: no warnings and nothing
    // after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const std::string& part : c.messageParts)
        EXPECT_NE(run.err.find(part), std::string::npos)
            << "missing '" << part << "' in: " << run.err;
    // A refused input writes no output, and LeftoverStaging must report nothing either.
    EXPECT_FALSE(Exists("out.obj"));
    EXPECT_TRUE(LeftoverStaging().empty());
}

// The label becomes the test's name, so labels must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::ValuesIn(RefusedFiles()),
                         [](const ::testing::TestParamInfo<RefusedFile>& param) {
                             return std::string(param.param.label);
                         });

// A text file with a UTF-8 byte-order mark reads as the same file without one.
struct MarkedText {
    // label names the instance. name is the file name, whose extension picks the format. write
    // produces the file without a mark at the given path.
    const char* label;
    const char* name;
    std::function<void(const std::string& path)> write;
};

void PrintTo(const MarkedText& c, std::ostream* out)
{
    *out << c.label;
}

class ByteOrderMarkTest : public ToolTest, public ::testing::WithParamInterface<MarkedText> {};

TEST_P(ByteOrderMarkTest, ReadsAsTheFileWithoutIt)
{
    const MarkedText& c = GetParam();
    const std::string plain = std::string("plain-") + c.name;
    const std::string marked = std::string("marked-") + c.name;
    c.write(Path(plain));
    // The marked copy is built from the plain file's own bytes, so the two differ only in the
    // first three bytes.
    WriteText(Path(marked), kByteOrderMark + ReadFile(Path(plain)));

    ToolRun plainRun = Run({plain, "-o", "plain.obj", "--ratio", "0.5", "--json"});
    ToolRun markedRun = Run({marked, "-o", "marked.obj", "--ratio", "0.5", "--json"});
    ASSERT_EQ(plainRun.exitCode, 0) << plainRun.err;
    ASSERT_EQ(markedRun.exitCode, 0) << markedRun.err;
    // The mark must be read silently, not reported as something skipped.
    EXPECT_EQ(markedRun.err.find("warning"), std::string::npos) << markedRun.err;
    // The JSON counts are compared as raw text, so they must match digit for digit.
    for (const char* key : {"input_vertices", "input_triangles", "output_triangles"})
        EXPECT_EQ(JsonValue(markedRun.out, key), JsonValue(plainRun.out, key)) << key;
    // Canonical ignores triangle order and each triangle's starting corner, so only real geometric
    // differences fail.
    EXPECT_EQ(ReadWithAssimp(Path("marked.obj")).Canonical(),
              ReadWithAssimp(Path("plain.obj")).Canonical());
}

// Each format is written from the same 6 x 6 grid of quads. STL gets it triangulated first. Binary
// PLY is covered too, because its text header is what follows the mark.
INSTANTIATE_TEST_SUITE_P(
    Formats, ByteOrderMarkTest,
    ::testing::Values(
        MarkedText{"obj", "in.obj", [](const std::string& p) { WriteObj(WavyGrid(6, false), p); }},
        MarkedText{"off", "in.off", [](const std::string& p) { WriteOff(WavyGrid(6, false), p); }},
        MarkedText{"ply_ascii", "in.ply",
                   [](const std::string& p) { WritePly(WavyGrid(6, false), p, false, false); }},
        MarkedText{"ply_binary", "in.ply",
                   [](const std::string& p) { WritePly(WavyGrid(6, false), p, true, false); }},
        MarkedText{
            "stl_ascii", "in.stl",
            [](const std::string& p) { WriteStl(Triangulated(WavyGrid(6, false)), p, false); }}),
    [](const ::testing::TestParamInfo<MarkedText>& param) {
        return std::string(param.param.label);
    });

TEST_F(ToolTest, GltfBufferInAFileOfItsOwnIsRead)
{
    GltfLayout layout = GridGltf(4);
    // A space in the buffer's name tests how the tool resolves an outside file named in the JSON.
    layout.bufferUri = "grid data.bin";
    std::string buffer;
    // GltfText returns the buffer bytes through the pointer, and they are then written under the
    // name that the JSON uses.
    WriteText(Path("grid.gltf"), GltfText(layout, &buffer));
    WriteText(Path("grid data.bin"), buffer);
    // A fresh layout has no bufferUri, so the GLB carries the same grid in its binary chunk.
    WriteText(Path("grid.glb"), GlbBytes(GridGltf(4)));
    for (const char* input : {"grid.gltf", "grid.glb"}) {
        ToolRun run = Run({input, "-o", "out.obj", "--json"});
        ASSERT_EQ(run.exitCode, 0) << input << ": " << run.err;
        // 4 x 4 quads at two triangles each give 32 triangles, read in full from both files.
        EXPECT_EQ(JsonValue(run.out, "input_triangles"), "32") << input;
        EXPECT_EQ(JsonValue(run.out, "dropped_faces"), "0") << input;
    }
}

TEST_F(ToolTest, MaterialLibraryNamedOftenIsReadOnceAndAlike)
{
    // With materials, WriteObj also writes in.mtl beside in.obj and names it in an mtllib line.
    WriteObj(WavyGrid(4, true), Path("in.obj"));
    std::string text = ReadFile(Path("in.obj"));
    std::string repeated;
    for (int i = 0; i < 2000; ++i)
        repeated += "mtllib in.mtl\nmtllib ./in.mtl\n";
    // The 4000 added lines name the same library in two spellings, ahead of the file's own mtllib
    // line.
    WriteText(Path("many.obj"), repeated + text);
    ToolRun run = Run({"many.obj", "-o", "out.obj"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ReadBack back = ReadWithAssimp(Path("out.obj"));
    ASSERT_TRUE(back.ok);
    // The colours come from in.mtl, so they prove the library was read and applied despite the
    // repetition.
    EXPECT_EQ(back.colours.at("red"), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(back.colours.at("blue"), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(ToolTest, MaterialLibraryThatIsADeviceIsNamedAsSuch)
{
    // /dev/null is a character device. The two faces still give a valid mesh, so the run must
    // succeed.
    WriteText(Path("in.obj"),
              "mtllib /dev/null\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 1\nf 1 2 3\nf 1 3 4\n");
    ToolRun run = Run({"in.obj", "-o", "out.obj"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The library is only warned about; the run still exits with 0.
    EXPECT_NE(run.err.find("material library '/dev/null' is a device, not a regular file"),
              std::string::npos)
        << run.err;
    // The message must speak of a material library, not of a mesh file.
    EXPECT_EQ(run.err.find("mesh file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tooltest
