// The exact bytes of state files, and saves that must report failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "StateTestSupport.h"
#include "framework/EdgeAbstract.h"
#include "framework/MeshStateFile.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace {

using statetest::Bytes;
using statetest::PutDouble;
using statetest::PutInt32;

// Writes x, y, z and w as four doubles in that order, 32 bytes, so a vertex record (index plus
// position) is 36 bytes and a triangle record (index, three corners, one Vec4) is 48.
void PutVec4(Bytes& out, double x, double y, double z, double w)
{
    PutDouble(out, x);
    PutDouble(out, y);
    PutDouble(out, z);
    PutDouble(out, w);
}

// The two-triangle mesh of MakeTwoTriangles, encoded by hand.
Bytes TwoTrianglesBytes(bool withEdges)
{
    Bytes b;
    // The vertex count leads the file, then one record per vertex whose stored index equals its
    // place in the list.
    PutInt32(b, 4);
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        PutInt32(b, i);
        PutVec4(b, xy[i][0], xy[i][1], 0, 1);
    }
    // The triangle count follows the 4 * 36 = 144 bytes of vertex records, at offset 148.
    PutInt32(b, 2);
    // The unit square split along the diagonal from vertex 0 to vertex 2, both triangles ordered
    // counter-clockwise in the xy plane.
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i) {
        PutInt32(b, i);
        for (int c : corners[i])
            PutInt32(b, c);
        // Each triangle's corner indices are followed by a Vec4, here (0, 0, 1, 1) for both,
        // completing the 48-byte record.
        PutVec4(b, 0, 0, 1, 1);
    }
    // One list per vertex, in vertex order, of the triangles that use it: vertices 0 and 2 sit on
    // the diagonal and touch both triangles, while vertices 1 and 3 touch only one.
    const std::vector<std::vector<int>> incidence = {{0, 1}, {0}, {0, 1}, {1}};
    for (const auto& tris : incidence) {
        PutInt32(b, static_cast<int>(tris.size()));
        for (int t : tris)
            PutInt32(b, t);
    }
    // Three neighbours per triangle, one per side, where side k runs from corner k to corner k + 1
    // and -1 means a boundary side. Triangle 0's side 2 (2 to 0) and triangle 1's side 0 (0 to 2)
    // are the shared diagonal, so they name each other.
    for (int n : {-1, -1, 1, 0, -1, -1})
        PutInt32(b, n);
    if (withEdges) {
        // Edges are stored as a count and then pairs of vertex indices: 0-1, 1-2, 2-0, 2-3 and
        // 3-0, with the shared diagonal listed only once.
        PutInt32(b, 5);
        for (int end : {0, 1, 1, 2, 2, 0, 2, 3, 3, 0})
            PutInt32(b, end);
    }
    return b;
}

class StateFormatTest : public ::testing::TestWithParam<statetest::Family> {};

TEST_P(StateFormatTest, EmptyMeshIsTwoZeroCounts)
{
    auto factory = GetParam().make();
    std::unique_ptr<MO::MeshAbstract> mesh(factory->CreateMesh());
    const std::string path = statetest::TempPath("empty");
    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), nullptr));
    // With no vertices and no triangles there are no incidence or neighbour entries, leaving just
    // the two zero counts.
    EXPECT_EQ(Bytes(8, 0), statetest::ReadFile(path));

    MO::List edges;
    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges));
    // Passing an edge list, even an empty one, appends its four-byte count, giving 12 bytes.
    EXPECT_EQ(Bytes(12, 0), statetest::ReadFile(path)) << "an empty edge list still has its count";
    std::remove(path.c_str());
}

TEST_P(StateFormatTest, TwoTrianglesHaveTheExactLayout)
{
    auto factory = GetParam().make();
    MO::List edges;
    auto mesh = statetest::MakeTwoTriangles(*factory, &edges);
    const std::string path = statetest::TempPath("two");

    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), nullptr));
    const Bytes plain = statetest::ReadFile(path);
    // 4 + 4 * 36 + 4 + 2 * 48 + (4 * 4 + 6 * 4) + 6 * 4 = 312.
    ASSERT_EQ(312u, plain.size());
    EXPECT_EQ(TwoTrianglesBytes(false), plain);
    // Spot checks written out literally: the vertex count, the first w = 1.0 and the first
    // triangle's neighbours (none, none, triangle 1).
    EXPECT_EQ((Bytes{4, 0, 0, 0}), Bytes(plain.begin(), plain.begin() + 4));
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), Bytes(plain.begin() + 32, plain.begin() + 40));
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}),
              Bytes(plain.begin() + 288, plain.begin() + 300));

    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges));
    const Bytes withEdges = statetest::ReadFile(path);
    // The edge section adds its count plus five records of two int32 ends each.
    EXPECT_EQ(312u + 4u + 5u * 8u, withEdges.size());
    EXPECT_EQ(TwoTrianglesBytes(true), withEdges);
    std::remove(path.c_str());
}

TEST_P(StateFormatTest, IntegersAreLittleEndianTwosComplement)
{
    auto factory = GetParam().make();
    std::unique_ptr<MO::MeshAbstract> mesh(factory->CreateMesh());
    MO::VertexAbstract* a = factory->CreateVertex();
    // Every byte of this index differs, so the expected 4, 3, 2, 1 shows the least significant
    // byte is written first.
    a->index = 0x01020304;
    a->SetPosition(MO::Vec4{-2.0, 0.5, 0, 1});
    mesh->GetVertexList()->Append(a);
    MO::VertexAbstract* b = factory->CreateVertex();
    // -2 in two's complement is FE FF FF FF, checking the sign encoding.
    b->index = -2;
    mesh->GetVertexList()->Append(b);
    const std::string path = statetest::TempPath("endian");
    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), nullptr));

    // The second vertex's position was never set, and its record still carries (0, 0, 0, 1) as
    // written by the save.
    const Bytes expected = {
        2,    0,    0,    0,                                                     // two vertices
        4,    3,    2,    1,                                                     // 0x01020304
        0,    0,    0,    0,    0, 0, 0,    0xC0,                                // -2.0
        0,    0,    0,    0,    0, 0, 0xE0, 0x3F,                                // 0.5
        0,    0,    0,    0,    0, 0, 0,    0,                                   // 0.0
        0,    0,    0,    0,    0, 0, 0xF0, 0x3F,                                // 1.0
        0xFE, 0xFF, 0xFF, 0xFF,                                                  // -2
        0,    0,    0,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0,    0,     // (0, 0, 0, ...
        0,    0,    0,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // ..., 1)
        0,    0,    0,    0,                                                     // no triangles
        0,    0,    0,    0,    0, 0, 0,    0,  // no incident triangles, twice
    };
    EXPECT_EQ(expected, statetest::ReadFile(path));
    std::remove(path.c_str());
}

// Runs every format test once for each factory family, naming each instance after its family.
INSTANTIATE_TEST_SUITE_P(Families, StateFormatTest, ::testing::ValuesIn(statetest::Families()),
                         [](const ::testing::TestParamInfo<statetest::Family>& p) {
                             return p.param.name;
                         });

// Saves that cannot be completed report false.
TEST(StateSaveFailureTest, NullMeshOrUnopenableFile)
{
    mstest::TestFactory factory;
    MO::List edges;
    auto mesh = statetest::MakeTwoTriangles(factory, &edges);
    const std::string path = statetest::TempPath("null");
    EXPECT_FALSE(MO::SaveMeshState(nullptr, path.c_str(), &edges));
    // The null mesh must be refused before any file is opened, so the path must not exist
    // afterwards.
    EXPECT_FALSE(std::ifstream(path).good()) << "nothing is created for a null mesh";
    EXPECT_FALSE(MO::SaveMeshState(mesh.get(), nullptr, &edges));
    // The directory does not exist, so the file cannot be opened and the save must report false.
    const std::string unopenable = ::testing::TempDir() + "no-such-directory/state.bin";
    EXPECT_FALSE(MO::SaveMeshState(mesh.get(), unopenable.c_str(), &edges));
}

TEST(StateSaveFailureTest, FullDeviceFailsOnWriteAndOnClose)
{
#if defined(_WIN32)
    // Windows has no such device; under wine the path opens the host's, but writes to it succeed.
    GTEST_SKIP() << "no /dev/full on Windows";
#endif
    // Opening /dev/full for reading is used only to detect whether the device exists; the tests
    // are skipped when it does not.
    if (!std::ifstream("/dev/full").good())
        GTEST_SKIP() << "no /dev/full on this platform";
    mstest::TestFactory factory;
    std::unique_ptr<MO::MeshAbstract> empty(factory.CreateMesh());
    // 8 bytes stay in the stdio buffer until the close, so only the close can report the error.
    EXPECT_FALSE(MO::SaveMeshState(empty.get(), "/dev/full", nullptr));

    MO::List edges;
    auto big = mstest::BuildMesh(mstest::MakeSphere(12, 16), factory, edges);
    // A sphere has far more records than the empty mesh's eight bytes, so this also covers a
    // failure met while still writing.
    EXPECT_FALSE(MO::SaveMeshState(big.get(), "/dev/full", &edges));
}

TEST(StateSaveFailureTest, MissingReferencesAreRefusedNotFollowed)
{
    mstest::TestFactory factory;
    const std::string path = statetest::TempPath("missing");
    {
        MO::List edges;
        auto mesh = statetest::MakeTwoTriangles(factory, &edges);
        // Clears one corner of the last triangle, so saving would have to follow a null vertex
        // pointer; the save must return false instead.
        static_cast<MO::TriAbstract*>(mesh->GetTriList()->last)->SetVertex1(nullptr);
        EXPECT_FALSE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges)) << "triangle corner";
    }
    {
        MO::List edges;
        auto mesh = statetest::MakeTwoTriangles(factory, &edges);
        // Puts a null entry among the first vertex's incident triangles; the save must refuse it
        // rather than write it.
        static_cast<MO::VertexAbstract*>(mesh->GetVertexList()->first)
            ->GetTris()
            ->push_back(nullptr);
        EXPECT_FALSE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges)) << "incident triangle";
    }
    for (int end = 0; end < 2; ++end) {
        MO::List edges;
        auto mesh = statetest::MakeTwoTriangles(factory, &edges);
        // The same mesh and edge list save fine before the bad edge is added, so the later failure
        // can only come from that edge.
        EXPECT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges));
        MO::EdgeAbstract* unset = factory.CreateEdge();
        // For end 0 only the second end is set, leaving the first as the factory created it; for
        // end 1 the roles swap.
        if (end == 0)
            unset->SetVertex1(static_cast<MO::VertexAbstract*>(mesh->GetVertexList()->first));
        else
            unset->SetVertex0(static_cast<MO::VertexAbstract*>(mesh->GetVertexList()->first));
        edges.Append(unset);
        EXPECT_FALSE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges)) << "edge end " << end;
    }
    std::remove(path.c_str());
}

}  // namespace
