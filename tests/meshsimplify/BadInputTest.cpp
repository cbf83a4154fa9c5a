// Bad input and bad output paths: one clear message naming the file and the problem, a
// non-zero exit code, and nothing written or overwritten.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// One refusal scenario: the files to prepare, the command line, the expected exit code and the
// pieces of text its first error line must hold; exit code 2 marks option errors, 1 file and
// output errors.
struct BadCase {
    const char* label;
    // May be null, as for missing_file, when the case needs no file at all.
    std::function<void(const std::string& dir)> prepare;  // writes the files the case needs
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> messageParts;  // each must appear in the single error line
};

// Writes the text byte for byte: binary mode keeps "\n" from becoming "\r\n" on Windows, which
// matters where a case relies on exact byte counts or offsets.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A small valid input, in.obj, for cases whose fault lies in the options or the output.
void GoodObj(const std::string& dir)
{
    WriteObj(WavyGrid(4, false), dir + "/in.obj");
}

// A glTF file whose scene is a chain of depth nodes, the last holding one triangle.
std::string NestedGltf(int depth)
{
    // Node i lists node i + 1 as its only child, so a depth of 3 gives the chain 0 -> 1 -> 2, and
    // the last node holds mesh 0; a depth of 1 gives that node alone.
    std::string nodes;
    for (int i = 0; i + 1 < depth; ++i)
        nodes += "{\"children\":[" + std::to_string(i + 1) + "]},";
    nodes += "{\"mesh\":0}";
    // The buffer is embedded as a data URI, so the file needs no companion file beside it.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)" + nodes +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
           R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
}

// Byte k holds bits 8k to 8k + 7, lowest first: 2 becomes the bytes 02 00 00 00.
std::string LittleEndian32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int k = 0; k < 4; ++k)
        bytes[static_cast<std::size_t>(k)] = static_cast<char>(value >> (8 * k) & 0xFFu);
    return bytes;
}

// A GLB whose header claims 4 GB in a file of a few dozen bytes.
std::string GlbClaimingTooMuch()
{
    // This JSON is 27 bytes long and is padded with one space to 28; trailing spaces are allowed
    // in JSON.
    std::string json = R"({"asset":{"version":"2.0"}})";
    json.resize((json.size() + 3) / 4 * 4, ' ');  // chunks are 4-byte aligned
    // GLB layout: magic, version 2, total length, then the first chunk's length and type; the
    // total length 0xFFFFFFF0 is far beyond the few dozen bytes that follow.
    return "glTF" + LittleEndian32(2) + LittleEndian32(0xFFFFFFF0u) +
           LittleEndian32(static_cast<std::uint32_t>(json.size())) + "JSON" + json;
}

// A one-triangle ASCII PLY whose face indices are doubles, written as given.
void WritePlyWithRealIndices(const std::string& dir, const std::string& corners)
{
    // The 3 is the uchar list length; the corners follow it exactly as the caller writes them.
    WriteText(dir + "/real.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                 "property float y\nproperty float z\nelement face 1\n"
                                 "property list uchar double vertex_indices\nend_header\n"
                                 "0 0 0\n1 0 0\n0 1 0\n3 " +
                                     corners + "\n");
}

const char* const kTriangleOff = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n";

// gtest prints a parameter with this function, so failures name the case by its label rather than
// dumping its bytes.
void PrintTo(const BadCase& c, std::ostream* out)
{
    *out << c.label;
}

// Written to out.obj before each run; it must still be there, unchanged, afterwards.
const std::string kSentinel = "existing output, must survive\n";

// Parameterised over BadCase, on top of the ToolTest folder and runner.
class BadInputTest : public ToolTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInputTest, FailsClearlyAndWritesNothing)
{
    const BadCase& c = GetParam();
    // prepare writes into the test's folder before the sentinel output is written.
    if (c.prepare)
        c.prepare(dir_);
    WriteText(Path("out.obj"), kSentinel);  // an earlier result that must not be clobbered

    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // rfind at position 0 tests that stderr begins with the tool's error prefix.
    EXPECT_EQ(run.err.rfind("meshsimplify: error: ", 0), 0u) << run.err;
    // Only the first line is searched, so every part must be in the one message, not spread over
    // several lines.
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    for (const std::string& part : c.messageParts)
        EXPECT_NE(firstLine.find(part), std::string::npos)
            << "missing '" << part << "' in: " << run.err;
    // The failed run left the earlier out.obj exactly as it was.
    EXPECT_EQ(ReadFile(Path("out.obj")), kSentinel);
    EXPECT_TRUE(LeftoverStaging().empty());
}

// Files that are missing, empty, of the wrong kind or hold numbers that are not finite.
std::vector<BadCase> FileCases()
{
    // NaN and infinity are put into the positions and written by the mesh writers, not typed as
    // text.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"missing_file",
         nullptr,
         {"nothere.obj", "-o", "out.obj"},
         1,
         {"nothere.obj", "no such file"}},
        {"folder_as_input",
         [](const std::string& d) { std::filesystem::create_directory(d + "/folder.obj"); },
         {"folder.obj", "-o", "out.obj"},
         1,
         {"folder.obj", "is a directory"}},
        {"empty_file",
         [](const std::string& d) { WriteText(d + "/empty.stl", ""); },
         {"empty.stl", "-o", "out.obj"},
         1,
         {"empty.stl", "is empty"}},
        {"not_a_mesh",
         [](const std::string& d) {
             WriteText(d + "/garbage.ply", "hello, I am not a PLY file\n");
         },
         {"garbage.ply", "-o", "out.obj"},
         1,
         {"garbage.ply", "not a readable mesh"}},
        {"truncated_binary_stl",
         [](const std::string& d) {
             WriteStl(Cube(), d + "/cut.stl", true);
             // A binary STL has an 84-byte header and count, then 50 bytes per triangle; this
             // length keeps five triangles and 7 bytes of the sixth.
             std::filesystem::resize_file(d + "/cut.stl", 84 + 50 * 5 + 7);
         },
         {"cut.stl", "-o", "out.obj"},
         1,
         {"cut.stl", "not a readable mesh"}},
        {"face_index_out_of_range",
         [](const std::string& d) {
             TestMesh mesh = WavyGrid(2, false);
             // 42 lies beyond the vertices of this small grid.
             mesh.faces[1][2] = 42;
             WritePly(mesh, d + "/bad.ply", false, false);
         },
         {"bad.ply", "-o", "out.obj"},
         1,
         {"bad.ply", "vertex that does not exist"}},
        {"unsupported_input_extension",
         [](const std::string& d) {
             GoodObj(d);
             // The content is a valid OBJ, so the refusal comes from the extension alone.
             std::filesystem::copy(d + "/in.obj", d + "/in.xyz");
         },
         {"in.xyz", "-o", "out.obj"},
         1,
         {"in.xyz", "unsupported file type '.xyz'"}},
        {"no_triangles",
         [](const std::string& d) {
             // Only line elements, no faces.
             WriteText(d + "/lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n");
         },
         {"lines.obj", "-o", "out.obj"},
         1,
         {"lines.obj", "no triangles"}},
        {"nan_coordinate",
         [nan](const std::string& d) {
             TestMesh mesh = WavyGrid(2, false);
             mesh.positions[4][2] = nan;
             WritePly(mesh, d + "/nan.ply", true, false);
         },
         {"nan.ply", "-o", "out.obj"},
         1,
         {"nan.ply", "not a finite number"}},
        {"infinite_coordinate",
         [inf](const std::string& d) {
             // Triangulated first, as STL holds triangles only.
             TestMesh mesh = Triangulated(WavyGrid(2, false));
             mesh.positions[3][0] = inf;
             WriteStl(mesh, d + "/inf.stl", true);
         },
         {"inf.stl", "-o", "out.obj"},
         1,
         {"inf.stl", "not a finite number"}},
    };
}

// Hostile and damaged OFF files: refused before any large allocation, naming what is wrong.
std::vector<BadCase> DamagedOffCases()
{
    return {
        {"off_count_beyond_int",
         [](const std::string& d) {
             // 3500000000000 is beyond the range of a 32-bit int.
             WriteText(d + "/huge.off", "OFF\n3500000000000 1 0\n0 0 0\n3 0 0 0\n");
         },
         {"huge.off", "-o", "out.obj"},
         1,
         {"huge.off", "vertex count '3500000000000'"}},
        {"off_counts_beyond_file_size",
         [](const std::string& d) {
             // Two billion vertices and faces claimed in a file of a few bytes; the message must
             // set the claim against the file's bytes.
             WriteText(d + "/big.off", "OFF\n2000000000 2000000000 0\n0 0 0\n");
         },
         {"big.off", "-o", "out.obj"},
         1,
         {"big.off", "claims 2000000000 vertices", "bytes"}},
        {"off_face_names_vertex_7_of_3",
         [](const std::string& d) {
             WriteText(d + "/seven.off", std::string(kTriangleOff) + "3 0 1 7\n");
         },
         {"seven.off", "-o", "out.obj"},
         1,
         {"seven.off", "line 6", "vertex 7", "does not exist", "0 to 2"}},
        {"off_truncated_inside_faces",
         [](const std::string& d) {
             // Four faces claimed; the second face line stops after two of its three corners, with
             // no line end.
             WriteText(d + "/cut.off", "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 1 2\n3 0 1");
         },
         {"cut.off", "-o", "out.obj"},
         1,
         {"cut.off", "ends inside face 1 of 4", "truncated"}},
        {"off_ends_before_its_faces",
         [](const std::string& d) {
             // Two faces claimed, only one given.
             WriteText(d + "/short.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
         },
         {"short.off", "-o", "out.obj"},
         1,
         {"short.off", "after 1 of its 2 faces"}},
        {"off_word_not_a_number",
         [](const std::string& d) {
             WriteText(d + "/word.off", "OFF\n3 1 0\n0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n");
         },
         {"word.off", "-o", "out.obj"},
         1,
         {"word.off", "line 4", "'zero'", "not a number"}},
        {"binary_off",
         [](const std::string& d) { WriteText(d + "/bin.off", "OFF BINARY\n"); },
         {"bin.off", "-o", "out.obj"},
         1,
         {"bin.off", "binary OFF"}},
    };
}

// Hostile and damaged PLY files, as above.
std::vector<BadCase> DamagedPlyCases()
{
    return {
        {"ply_header_never_ends",
         [](const std::string& d) {
             // A header of 100000 comment lines that never reaches end_header.
             std::string text = "ply\nformat ascii 1.0\nelement vertex 3\n";
             for (int i = 0; i < 100000; ++i)
                 text += "comment no end in sight\n";
             WriteText(d + "/endless.ply", text);
         },
         {"endless.ply", "-o", "out.obj"},
         1,
         {"endless.ply", "end_header"}},
        {"ply_count_beyond_file_size",
         [](const std::string& d) {
             // The header asks for a billion vertices of three 4-byte floats each, and the file
             // ends with the header.
             WriteText(d + "/big.ply",
                       "ply\nformat binary_little_endian 1.0\nelement vertex 1000000000\n"
                       "property float x\nproperty float y\nproperty float z\nend_header\n");
         },
         {"big.ply", "-o", "out.obj"},
         1,
         {"big.ply", "1000000000 'vertex' items", "bytes left"}},
        {"ply_list_beyond_file_size",
         [](const std::string& d) {
             // A uint list length of 4000000000 fits its type but far exceeds what is left of the
             // file.
             WriteText(d + "/list.ply",
                       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 1\n"
                       "property list uint int vertex_indices\nend_header\n"
                       "0 0 0\n1 0 0\n0 1 0\n4000000000 0 1 2\n");
         },
         {"list.ply", "-o", "out.obj"},
         1,
         {"list.ply", "list of 4000000000"}},
    };
}

// PLY index lists stored as reals (a huge value, NaN and a fraction name no vertex),
// counts beyond their type and elements without end.
std::vector<BadCase> PlyIndexAndElementCases()
{
    return {
        {"ply_real_index_huge",
         [](const std::string& d) { WritePlyWithRealIndices(d, "0 1 2.5e106"); },
         {"real.ply", "-o", "out.obj"},
         1,
         {"real.ply", "vertex 2.5e+106, a vertex that does not exist"}},
        {"ply_real_index_nan",
         [](const std::string& d) { WritePlyWithRealIndices(d, "0 nan 2"); },
         {"real.ply", "-o", "out.obj"},
         1,
         {"real.ply", "vertex nan,"}},
        {"ply_real_index_fraction",
         [](const std::string& d) { WritePlyWithRealIndices(d, "0 1.5 2"); },
         {"real.ply", "-o", "out.obj"},
         1,
         {"real.ply", "vertex 1.5,"}},
        {"ply_ascii_count_beyond_its_type",  // a "uchar" list length of 1e25
         [](const std::string& d) {
             // 1e25 is not an integer a uchar can hold.
             WriteText(d + "/count.ply",
                       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 1\n"
                       "property list uchar int vertex_indices\nend_header\n"
                       "0 0 0\n1 0 0\n0 1 0\n1e25 0 1 2\n");
         },
         {"count.ply", "-o", "out.obj"},
         1,
         {"count.ply", "'1e25' in 'face' item 0 is not a number of its"}},
        {"ply_endless_element_without_properties",
         [](const std::string& d) {
             // An element of 2^63 - 1 items without properties takes no bytes per item, so its
             // count costs nothing in file size; the message expected concerns the trillion
             // vertices after it, which do not fit the three coordinates that follow.
             WriteText(d + "/empty.ply",
                       "ply\nformat ascii 1.0\nelement nothing 9223372036854775807\n"
                       "element vertex 1000000000000\nproperty float x\nproperty float y\n"
                       "property float z\nend_header\n0 0 0\n");
         },
         {"empty.ply", "-o", "out.obj"},
         1,
         {"empty.ply", "1000000000000 'vertex' items"}},
    };
}

// Hostile and damaged glTF, GLB, STL and OBJ files, and inputs that are not files.
std::vector<BadCase> DamagedContainerCases()
{
    return {
        {"glb_claims_huge_length",
         [](const std::string& d) { WriteText(d + "/huge.glb", GlbClaimingTooMuch()); },
         {"huge.glb", "-o", "out.obj"},
         1,
         {"huge.glb", "claims 4294967280 bytes"}},
        {"glb_chunk_beyond_file",
         [](const std::string& d) {
             // A second chunk header claiming 0x7FFFFFF0 bytes, of type "BIN" followed by a zero
             // byte.
             std::string glb = GlbClaimingTooMuch() + LittleEndian32(0x7FFFFFF0u) + "BIN";
             glb += '\0';
             // The total length at offset 8 is then set to the true file size, so only the chunk's
             // own length is wrong.
             glb.replace(8, 4, LittleEndian32(static_cast<std::uint32_t>(glb.size())));
             WriteText(d + "/chunk.glb", glb);
         },
         {"chunk.glb", "-o", "out.obj"},
         1,
         {"chunk.glb", "chunk claims 2147483632 bytes"}},
        {"gltf_100000_nested_nodes",
         [](const std::string& d) { WriteText(d + "/deep.gltf", NestedGltf(100000)); },
         {"deep.gltf", "-o", "out.obj"},
         1,
         {"deep.gltf", "more than 1000 levels deep"}},
        {"gltf_node_cycle",
         [](const std::string& d) {
             // Node 2 also gets node 1 as a child, so node 1 has both node 0 and node 2 as parents
             // and 1 -> 2 -> 1 forms a cycle.
             std::string text = NestedGltf(3);
             // 10 is the length of {"mesh":0}.
             text.replace(text.find("{\"mesh\":0}"), 10, "{\"mesh\":0,\"children\":[1]}");
             WriteText(d + "/cycle.gltf", text);
         },
         {"cycle.gltf", "-o", "out.obj"},
         1,
         {"cycle.gltf", "node 1", "two parents"}},
        {"binary_stl_count_does_not_match_size",
         [](const std::string& d) {
             WriteStl(Cube(), d + "/count.stl", true);
             std::string bytes = ReadFile(d + "/count.stl");
             // Offset 80, just after the header, holds the triangle count; 13 does not match the
             // triangles present.
             bytes.replace(80, 4, LittleEndian32(13));
             WriteText(d + "/count.stl", bytes);
         },
         {"count.stl", "-o", "out.obj"},
         1,
         {"count.stl", "announces 13 triangles", "has 684 bytes"}},
        {"ascii_stl_facet_with_four_corners",
         [](const std::string& d) {
             // A facet with four vertex lines where ASCII STL allows three.
             WriteText(d + "/quad.stl",
                       "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                       "vertex 1 1 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
         },
         {"quad.stl", "-o", "out.obj"},
         1,
         {"quad.stl", "facet 1", "4 corners"}},
        {"fifo_as_input",
         [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/pipe.obj").c_str(), 0600), 0); },
         {"pipe.obj", "-o", "out.obj"},
         1,
         {"pipe.obj", "FIFO"}},
        {"obj_corner_beyond_vertices",
         [](const std::string& d) {
             WriteText(d + "/far.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n");
         },
         {"far.obj", "-o", "out.obj"},
         1,
         {"far.obj", "line 5", "vertex 9", "does not exist"}},
        {"obj_negative_corner_before_vertices",
         [](const std::string& d) { WriteText(d + "/neg.obj", "v 0 0 0\nf -1 -2 -3\n"); },
         {"neg.obj", "-o", "out.obj"},
         1,
         {"neg.obj", "line 2", "-2"}},
        {"only_zero_area_triangles",
         [](const std::string& d) {
             // Four points on the x axis: every triangle has zero area, so none is left to write.
             WriteText(d + "/line.obj",
                       "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf 1 2 3\nf 2 3 4\nf 1 3 4\n");
         },
         {"line.obj", "-o", "out.obj"},
         1,
         {"line.obj: all 3 triangles are flat", "no surface to write"}},
    };
}

// Options out of range or in conflict.
std::vector<BadCase> OptionCases()
{
    // Every option case uses GoodObj as its input, so only the option is at fault, and each ends
    // with exit code 2.
    return {
        {"ratio_above_one",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--ratio", "1.5"},
         2,
         {"--ratio", "out of range"}},
        {"ratio_not_a_number",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--ratio", "nan"},
         2,
         {"--ratio"}},
        {"percent_above_hundred",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--percent", "150"},
         2,
         {"--percent", "out of range"}},
        {"negative_percent",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--percent=-1"},
         2,
         {"--percent"}},
        {"negative_target", GoodObj, {"in.obj", "-o", "out.obj", "--target=-5"}, 2, {"--target"}},
        {"two_targets",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--ratio", "0.5", "--target", "3"},
         2,
         {"excludes"}},
        {"unknown_border",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--border", "soft"},
         2,
         {"--border"}},
        {"unknown_quality",
         GoodObj,
         {"in.obj", "-o", "out.obj", "--quality", "high"},
         2,
         {"--quality"}},
        {"no_output_given", GoodObj, {"in.obj"}, 2, {"-o"}},
    };
}

// Outputs that cannot be written.
std::vector<BadCase> OutputCases()
{
    // The input is valid in each case here; only the output path is at fault, and the exit code is
    // 1.
    return {
        {"output_folder_missing",
         GoodObj,
         {"in.obj", "-o", "nowhere/out.obj"},
         1,
         {"nowhere/out.obj", "does not exist"}},
        {"output_is_a_folder",
         [](const std::string& d) {
             GoodObj(d);
             // A folder stands where the output file would go.
             std::filesystem::create_directory(d + "/sub.obj");
         },
         {"in.obj", "-o", "sub.obj"},
         1,
         {"sub.obj", "is a folder"}},
        {"output_inside_a_file",
         GoodObj,
         {"in.obj", "-o", "in.obj/out.obj"},
         1,
         {"in.obj/out.obj", "not a folder"}},
        {"unsupported_output_extension",
         GoodObj,
         {"in.obj", "-o", "out.xyz"},
         1,
         {"out.xyz", "unsupported file type '.xyz'"}},
        // The last step fails (the .mtl cannot replace a folder): the old out.obj stays.
        {"companion_file_blocked",
         [](const std::string& d) {
             GoodObj(d);
             // out.mtl/x makes out.mtl a folder that is not empty.
             std::filesystem::create_directories(d + "/out.mtl/x");
         },
         {"in.obj", "-o", "out.obj"},
         1,
         {"out.obj", "cannot be written"}},
    };
}

// Gathers the groups, in order, into one list; the labels become test names, so each must be
// unique and made of letters, digits and underscores only.
std::vector<BadCase> Cases()
{
    std::vector<BadCase> all;
    for (auto part : {FileCases, DamagedOffCases, DamagedPlyCases, PlyIndexAndElementCases,
                      DamagedContainerCases, OptionCases, OutputCases}) {
        std::vector<BadCase> cases = part();
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

// Each instance is named Cases/BadInputTest.FailsClearlyAndWritesNothing/ followed by its label.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
}  // namespace tooltest
