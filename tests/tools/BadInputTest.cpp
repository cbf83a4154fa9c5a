// Bad input and bad output paths: one clear message naming the file and the problem, a
// non-zero exit code, and nothing written or overwritten.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// One failing invocation: the files it sets up, the arguments, the exit code expected and the
// phrases its error line must contain.
struct BadCase {
    const char* label;
    std::function<void(const std::string& dir)> prepare;  // writes the files the case needs
    std::vector<std::string> args;
    // The cases use 1 for a problem with a named input or output file and 2 for a bad or
    // conflicting option.
    int exitCode;
    std::vector<std::string> messageParts;  // each must appear in the single error line
};

// Binary mode keeps the text byte for byte, and the temporary stream is flushed and closed at the
// end of the statement.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Writes a valid in.obj for cases whose fault lies in the options or the output path, not in the
// input.
void GoodObj(const std::string& dir)
{
    WriteObj(WavyGrid(4, false), dir + "/in.obj");
}

// Googletest finds this overload through argument lookup, so a failing case is shown by its label
// rather than as raw bytes.
void PrintTo(const BadCase& c, std::ostream* out)
{
    *out << c.label;
}

const std::string kSentinel = "existing output, must survive\n";

class BadInputTest : public ToolTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInputTest, FailsClearlyAndWritesNothing)
{
    const BadCase& c = GetParam();
    // Null for missing_file, whose input must not exist.
    if (c.prepare)
        c.prepare(dir_);
    WriteText(Path("out.obj"), kSentinel);  // an earlier result that must not be clobbered

    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the program's error prefix.
    EXPECT_EQ(run.err.rfind("meshsimplify: error: ", 0), 0u) << run.err;
    // With no newline, find gives npos and substr keeps the whole stream; every expected part must
    // sit on this first line.
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    for (const std::string& part : c.messageParts)
        EXPECT_NE(firstLine.find(part), std::string::npos) << "missing '" << part << "' in: " << run.err;
    // The sentinel must be unchanged even in cases such as companion_file_blocked, which name
    // out.obj and fail only at the last step.
    EXPECT_EQ(ReadFile(Path("out.obj")), kSentinel);
    // LeftoverStaging must report nothing, so a failed run leaves no staging files behind either.
    EXPECT_TRUE(LeftoverStaging().empty());
}

std::vector<BadCase> Cases()
{
    // Captured by value in the lambdas below, which outlive this function inside the returned
    // cases.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"missing_file", nullptr, {"nothere.obj", "-o", "out.obj"}, 1, {"nothere.obj", "no such file"}},
        {"folder_as_input",
         [](const std::string& d) { std::filesystem::create_directory(d + "/folder.obj"); },
         {"folder.obj", "-o", "out.obj"}, 1, {"folder.obj", "is a directory"}},
        {"empty_file", [](const std::string& d) { WriteText(d + "/empty.stl", ""); },
         {"empty.stl", "-o", "out.obj"}, 1, {"empty.stl", "is empty"}},
        {"not_a_mesh",
         [](const std::string& d) { WriteText(d + "/garbage.ply", "hello, I am not a PLY file\n"); },
         {"garbage.ply", "-o", "out.obj"}, 1, {"garbage.ply", "not a readable mesh"}},
        {"truncated_binary_stl",
         [](const std::string& d) {
             WriteStl(Cube(), d + "/cut.stl", true);
             // 84 bytes of header and triangle count, then five 50-byte triangle records and 7
             // bytes of a sixth, so the file ends inside a record.
             std::filesystem::resize_file(d + "/cut.stl", 84 + 50 * 5 + 7);
         },
         {"cut.stl", "-o", "out.obj"}, 1, {"cut.stl", "not a readable mesh"}},
        {"face_index_out_of_range",
         [](const std::string& d) {
             TestMesh mesh = WavyGrid(2, false);
             // The third corner of the second face now points at index 42, which the error must
             // report as a vertex that does not exist.
             mesh.faces[1][2] = 42;
             WritePly(mesh, d + "/bad.ply", false, false);
         },
         {"bad.ply", "-o", "out.obj"}, 1, {"bad.ply", "vertex that does not exist"}},
        {"unsupported_input_extension", [](const std::string& d) { GoodObj(d); std::filesystem::copy(d + "/in.obj", d + "/in.xyz"); },
         {"in.xyz", "-o", "out.obj"}, 1, {"in.xyz", "unsupported file type '.xyz'"}},
        {"no_triangles",
         [](const std::string& d) { WriteText(d + "/lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n"); },
         {"lines.obj", "-o", "out.obj"}, 1, {"lines.obj", "no triangles"}},
        {"nan_coordinate",
         [nan](const std::string& d) {
             TestMesh mesh = WavyGrid(2, false);
             // The z coordinate of vertex 4 becomes NaN, which the reader must reject.
             mesh.positions[4][2] = nan;
             WritePly(mesh, d + "/nan.ply", true, false);
         },
         {"nan.ply", "-o", "out.obj"}, 1, {"nan.ply", "not a finite number"}},
        {"infinite_coordinate",
         [inf](const std::string& d) {
             TestMesh mesh = Triangulated(WavyGrid(2, false));
             // The x coordinate of vertex 3 becomes infinity, so the same finiteness check is
             // reached through the binary STL reader.
             mesh.positions[3][0] = inf;
             WriteStl(mesh, d + "/inf.stl", true);
         },
         {"inf.stl", "-o", "out.obj"}, 1, {"inf.stl", "not a finite number"}},
        {"ratio_above_one", GoodObj, {"in.obj", "-o", "out.obj", "--ratio", "1.5"}, 2, {"--ratio", "out of range"}},
        {"ratio_not_a_number", GoodObj, {"in.obj", "-o", "out.obj", "--ratio", "nan"}, 2, {"--ratio"}},
        {"percent_above_hundred", GoodObj, {"in.obj", "-o", "out.obj", "--percent", "150"}, 2, {"--percent", "out of range"}},
        {"negative_percent", GoodObj, {"in.obj", "-o", "out.obj", "--percent=-1"}, 2, {"--percent"}},
        {"negative_target", GoodObj, {"in.obj", "-o", "out.obj", "--target=-5"}, 2, {"--target"}},
        {"two_targets", GoodObj, {"in.obj", "-o", "out.obj", "--ratio", "0.5", "--target", "3"}, 2, {"excludes"}},
        {"unknown_border", GoodObj, {"in.obj", "-o", "out.obj", "--border", "soft"}, 2, {"--border"}},
        {"no_output_given", GoodObj, {"in.obj"}, 2, {"-o"}},
        {"output_folder_missing", GoodObj, {"in.obj", "-o", "nowhere/out.obj"}, 1, {"nowhere/out.obj", "does not exist"}},
        {"output_is_a_folder", [](const std::string& d) { GoodObj(d); std::filesystem::create_directory(d + "/sub.obj"); },
         {"in.obj", "-o", "sub.obj"}, 1, {"sub.obj", "is a folder"}},
        {"output_inside_a_file", GoodObj, {"in.obj", "-o", "in.obj/out.obj"}, 1, {"in.obj/out.obj", "not a folder"}},
        {"unsupported_output_extension", GoodObj, {"in.obj", "-o", "out.xyz"}, 1, {"out.xyz", "unsupported file type '.xyz'"}},
        // The last step fails (the .mtl cannot replace a folder): the old out.obj stays.
        {"companion_file_blocked", [](const std::string& d) { GoodObj(d); std::filesystem::create_directories(d + "/out.mtl/x"); },
         {"in.obj", "-o", "out.obj"}, 1, {"out.obj", "cannot be written"}},
    };
}

// Each case is named by its label, so labels must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
}  // namespace tooltest
