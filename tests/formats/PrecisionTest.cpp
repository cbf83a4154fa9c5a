// Coordinates that need every bit of a double survive the text formats and binary PLY with
// double properties, read and written, bit for bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "MeshFiles.h"
#include "MeshReader.h"
#include "MeshWriter.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// Each needs all 17 digits, or is extreme: a far offset, tiny and subnormal, the largest
// double, one that rounds differently when parsed sloppily, and a negative zero.
const double kFine[] = {123456789.123456789, 1e-300,   1e-320, 1.7976931348623157e308,
                        0.30000000000000004, -2.5e-17, -0.0,   0.1};

// A strip of triangles whose corners take the values above as coordinates.
struct Strip {
    // Coordinates kept as doubles, so every bit of kFine reaches the writers.
    std::vector<std::array<double, 3>> positions;
    // Zero-based vertex indices, three per triangle.
    std::vector<std::array<int, 3>> triangles;
};

// Builds a strip with count + 2 = 10 vertices and 8 triangles, where triangle i joins vertices i,
// i+1 and i+2. For example, vertex 0 is (kFine[0], kFine[3], kFine[5]), and vertex 9 is (kFine[1],
// kFine[4] + 9, kFine[6]).
Strip FineStrip()
{
    Strip strip;
    // The array size divided by the element size gives 8, the number of values in kFine.
    const int count = static_cast<int>(sizeof kFine / sizeof kFine[0]);
    for (int i = 0; i < count + 2; ++i)
        strip.positions.push_back(
            {kFine[i % count], kFine[(i + 3) % count] + i, kFine[(i + 5) % count]});
    for (int i = 0; i < count; ++i)
        strip.triangles.push_back({i, i + 1, i + 2});
    return strip;
}

// %.17g gives 17 significant digits, enough for any double to parse back to the same bits; the
// longest result, such as -1.7976931348623157e+308, fits in 40 characters.
std::string Text(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Writes the strip by hand in the chosen format, so the readers are tested against files the
// program did not write.
void WriteInput(const std::string& kind, const Strip& strip, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    const std::size_t nv = strip.positions.size();
    const std::size_t nf = strip.triangles.size();
    if (kind == "ply_binary_double") {
        out << "ply\nformat binary_little_endian 1.0\nelement vertex " << nv
            << "\nproperty double x\nproperty double y\nproperty double z\nelement face " << nf
            << "\nproperty list uchar int vertex_indices\nend_header\n";
        for (const auto& p : strip.positions)
            out.write(reinterpret_cast<const char*>(p.data()), 24);
        for (const auto& t : strip.triangles) {
            // The uchar count 3 is followed by 12 bytes, the three 4-byte ints named in the
            // header's list property.
            out.put(3);
            out.write(reinterpret_cast<const char*>(t.data()), 12);
        }
        // Binary PLY is complete here; the text writing below must not append to it.
        return;
    }
    // The OFF header gives vertex and face counts and an edge count of 0.
    if (kind == "off")
        out << "OFF\n" << nv << ' ' << nf << " 0\n";
    if (kind == "ply_ascii")
        out << "ply\nformat ascii 1.0\nelement vertex " << nv
            << "\nproperty double x\nproperty double y\nproperty double z\nelement face " << nf
            << "\nproperty list uchar int vertex_indices\nend_header\n";
    // Only OBJ lines start with "v "; OFF and ASCII PLY vertex lines hold the bare coordinates.
    for (const auto& p : strip.positions)
        out << (kind == "obj" ? "v " : "") << Text(p[0]) << ' ' << Text(p[1]) << ' ' << Text(p[2])
            << "\n";
    for (const auto& t : strip.triangles) {
        // OBJ indices start at 1, so 1 is added; OFF and PLY faces start with their corner count,
        // 3.
        if (kind == "obj")
            out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << "\n";
        else
            out << "3 " << t[0] << ' ' << t[1] << ' ' << t[2] << "\n";
    }
}

// Compares bit patterns instead of values, since == treats -0.0 and 0.0 as equal and would miss a
// lost sign.
std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void ExpectSameBits(const std::vector<std::array<double, 3>>& got,
                    const std::vector<std::array<double, 3>>& expected, const std::string& where)
{
    // A size mismatch stops the check before the loop indexes past the shorter vector.
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (std::size_t v = 0; v < got.size(); ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Bits(got[v][k]), Bits(expected[v][k]))
                << where << ": vertex " << v << " coordinate " << k << " is " << Text(got[v][k])
                << ", not " << Text(expected[v][k]);
}

class PrecisionTest : public ToolTest, public ::testing::WithParamInterface<const char*> {};

// Read the input, write it as each full-precision format, read that back: the same bits.
TEST_P(PrecisionTest, CoordinatesSurviveReadingAndWritingBitForBit)
{
    const std::string kind = GetParam();
    const Strip strip = FineStrip();
    const std::string input = Path(kind + (kind == "obj"   ? ".obj"
                                           : kind == "off" ? ".off"
                                                           : ".ply"));
    WriteInput(kind, strip, input);

    // Calls the reader directly, without the program, so read and write can be checked on their
    // own.
    ReadResult read = ReadMesh(input);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.warning, "");
    // The reader must mark these coordinates as doubles; the writers below depend on that flag to
    // keep full precision.
    EXPECT_TRUE(read.mesh.doubleCoordinates);
    ExpectSameBits(read.mesh.positions, strip.positions, "read " + kind);
    ASSERT_EQ(read.mesh.FaceCount(), strip.triangles.size());

    // Every input kind is written as each of the three text or double-capable formats and read
    // back, so each reader is paired with each writer.
    for (const char* ext : {"obj", "off", "ply"}) {
        const std::string written = Path(std::string("written.") + ext);
        ASSERT_EQ(WriteMesh(read.mesh, written), "") << ext;
        ReadResult again = ReadMesh(written);
        ASSERT_EQ(again.error, "") << ext;
        ExpectSameBits(again.mesh.positions, strip.positions, kind + " written as " + ext);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PrecisionTest,
                         ::testing::Values("obj", "off", "ply_ascii", "ply_binary_double"));

// Through the program, a mesh far from the origin keeps every vertex bit when nothing is
// simplified, and its PLY output keeps the double properties of its PLY input.
TEST_F(ToolTest, ProgramKeepsEveryBitOfAFarMesh)
{
    Strip grid;
    const int n = 4;
    // Builds a 5 × 5 grid of 25 vertices, 0.001 apart, far from the origin, with z values that are
    // multiples of 1e-300.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid.positions.push_back({123456789.123456789 + i * 0.001,
                                      987654321.98765432 + j * 0.001, 1e-300 * (i + j)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // a is the cell's lower-left vertex; a + 1 is to its right, and a + n + 1 and a + n +
            // 2 are the row above. For example, cell (0, 0) gives the triangles (0, 1, 6) and (0,
            // 6, 5).
            const int a = j * (n + 1) + i;
            grid.triangles.push_back({a, a + 1, a + n + 2});
            grid.triangles.push_back({a, a + n + 2, a + n + 1});
        }
    WriteInput("ply_binary_double", grid, Path("far.ply"));
    for (const char* out : {"out.ply", "out.obj", "out.off"}) {
        ToolRun run = Run({"far.ply", "-o", out, "--ratio", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ReadResult back = ReadMesh(Path(out));
        ASSERT_EQ(back.error, "");
        // Compared as sets of bit patterns, so vertices may come back in any order but each must
        // keep every bit.
        std::set<std::array<std::uint64_t, 3>> got;
        std::set<std::array<std::uint64_t, 3>> expected;
        for (const auto& p : back.mesh.positions)
            got.insert({Bits(p[0]), Bits(p[1]), Bits(p[2])});
        for (const auto& p : grid.positions)
            expected.insert({Bits(p[0]), Bits(p[1]), Bits(p[2])});
        EXPECT_EQ(got, expected) << out;
    }
    // The PLY output's header must still declare double coordinates, not floats.
    EXPECT_NE(ReadFile(Path("out.ply")).find("property double x"), std::string::npos);
}

}  // namespace
}  // namespace tooltest
