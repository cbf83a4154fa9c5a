// Damaged state files: every load must fail cleanly. Each case starts from the valid bytes of
// the two-triangle mesh, damages them, and loads them into a mesh and an edge list that already
// hold elements. A failed load must return false, leave both empty, have deleted every element
// (old and new: the counting factory sees every destructor) and never have created more elements
// than the damaged file could describe.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>

#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "StateTestSupport.h"
#include "framework/MeshStateFile.h"

namespace {

using statetest::Bytes;
using statetest::CountingFactory;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Byte offsets in the two-triangle file (4 vertices, 2 triangles, incidence counts 2, 1, 2, 1,
// 5 edges).
struct Layout {
    static constexpr std::size_t kVertexCount = 0;
    static constexpr std::size_t kTriCount = 4 + 4 * 36;
    static std::size_t Corner(int tri, int k) { return kTriCount + 4 + 48 * tri + 4 + 4 * k; }
    static constexpr std::size_t kIncidence = kTriCount + 4 + 2 * 48;
    // Offsets of each vertex's count in the incidence section.
    static constexpr std::size_t kIncidenceCount[4] = {kIncidence, kIncidence + 12, kIncidence + 20,
                                                       kIncidence + 32};
    static constexpr std::size_t kNeighbours = kIncidence + 4 * 4 + 6 * 4;
    static std::size_t Neighbour(int tri, int side) { return kNeighbours + 12 * tri + 4 * side; }
    static constexpr std::size_t kEdgeCount = kNeighbours + 2 * 12;
    static std::size_t EdgeEnd(int edge, int end) { return kEdgeCount + 4 + 8 * edge + 4 * end; }
};
static_assert(Layout::kEdgeCount == 312, "layout of the two-triangle file");

Bytes ValidBytes(bool withEdges)
{
    mstest::TestFactory factory;
    MO::List edges;
    auto mesh = statetest::MakeTwoTriangles(factory, &edges);
    const std::string path = statetest::TempPath(withEdges ? "source-edges" : "source-plain");
    EXPECT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), withEdges ? &edges : nullptr));
    Bytes bytes = statetest::ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

// Loads bytes into a mesh and an edge list pre-filled with a tetrahedron, and checks that the
// load failed cleanly. Returns what the load created.
statetest::Census ExpectCleanFailure(const Bytes& bytes, bool loadWithEdges, const std::string& tag)
{
    CountingFactory factory;
    MO::List edges;
    auto mesh = mstest::BuildMesh(mstest::MakeTetrahedron(), factory, edges);
    const statetest::Census before = factory.census;
    const std::string path = statetest::TempPath(tag);
    statetest::WriteFile(path, bytes);

    EXPECT_FALSE(
        MO::LoadMeshState(mesh.get(), path.c_str(), &factory, loadWithEdges ? &edges : nullptr));
    std::remove(path.c_str());

    EXPECT_EQ(0, mesh->GetVertexList()->count);
    EXPECT_EQ(nullptr, mesh->GetVertexList()->first);
    EXPECT_EQ(nullptr, mesh->GetVertexList()->last);
    EXPECT_EQ(0, mesh->GetTriList()->count);
    EXPECT_EQ(nullptr, mesh->GetTriList()->first);
    EXPECT_EQ(nullptr, mesh->GetTriList()->last);
    if (loadWithEdges) {
        EXPECT_EQ(0, edges.count);
        EXPECT_EQ(nullptr, edges.first);
        EXPECT_EQ(0, factory.census.liveEdges) << "old and new edges deleted";
    }
    EXPECT_EQ(0, factory.census.liveVertices) << "old and new vertices deleted";
    EXPECT_EQ(0, factory.census.liveTris) << "old and new triangles deleted";

    statetest::Census created;
    created.createdVertices = factory.census.createdVertices - before.createdVertices;
    created.createdTris = factory.census.createdTris - before.createdTris;
    created.createdEdges = factory.census.createdEdges - before.createdEdges;
    const std::size_t describable = std::size_t(created.createdVertices) * 36 +
                                    std::size_t(created.createdTris) * 48 +
                                    std::size_t(created.createdEdges) * 8;
    EXPECT_LE(describable, bytes.size()) << "created more elements than the file holds records";
    return created;
}

TEST(StateBadFileTest, ValidBytesLoadIntoTheCountingFamily)
{
    // The damaged cases below are only meaningful if the undamaged ones load.
    for (const bool withEdges : {false, true}) {
        CountingFactory factory;
        MO::List edges;
        auto mesh = mstest::BuildMesh(mstest::MakeTetrahedron(), factory, edges);
        const std::string path = statetest::TempPath(withEdges ? "edges" : "plain");
        statetest::WriteFile(path, ValidBytes(withEdges));
        EXPECT_TRUE(
            MO::LoadMeshState(mesh.get(), path.c_str(), &factory, withEdges ? &edges : nullptr));
        EXPECT_EQ(4, factory.census.liveVertices);
        EXPECT_EQ(2, factory.census.liveTris);
        EXPECT_EQ(withEdges ? 5 : 6, factory.census.liveEdges)
            << "an edge list not given is left alone";
        std::remove(path.c_str());
    }
}

TEST(StateBadFileTest, EveryTruncationFails)
{
    for (const bool withEdges : {false, true}) {
        const Bytes valid = ValidBytes(withEdges);
        for (std::size_t cut = 0; cut < valid.size(); ++cut) {
            SCOPED_TRACE(::testing::Message()
                         << (withEdges ? "edges" : "plain") << " cut at " << cut);
            ExpectCleanFailure(Bytes(valid.begin(), valid.begin() + std::ptrdiff_t(cut)), withEdges,
                               "cut");
            if (::testing::Test::HasFailure())
                return;  // one broken offset says enough
        }
    }
}

struct BadCase {
    const char* name;
    bool savedWithEdges;
    bool loadWithEdges;
    void (*damage)(Bytes&);
    int maxCreated;  // elements the load may create before noticing; -1: only the size bound
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

void Set(Bytes& b, std::size_t offset, std::int32_t value)
{
    statetest::PutInt32At(b, offset, value);
}

const BadCase kBadCases[] = {
    // Counts that are negative or larger than the rest of the file can hold: refused before any
    // element of their section is created.
    {"VertexCountNegative", false, false, [](Bytes& b) { Set(b, Layout::kVertexCount, -1); }, 0},
    {"VertexCountMinimum", false, false, [](Bytes& b) { Set(b, Layout::kVertexCount, kMin); }, 0},
    {"VertexCountMaximum", false, false, [](Bytes& b) { Set(b, Layout::kVertexCount, kMax); }, 0},
    // 8 vertices need 8 * 36 records + 8 incidence counts + 2 counts = 328 > 312 bytes.
    {"VertexCountJustTooLarge", false, false, [](Bytes& b) { Set(b, Layout::kVertexCount, 8); }, 0},
    {"TriCountNegative", false, false, [](Bytes& b) { Set(b, Layout::kTriCount, -1); }, 4},
    {"TriCountMaximum", false, false, [](Bytes& b) { Set(b, Layout::kTriCount, kMax); }, 4},
    // 3 triangles need 3 * 60 + 4 * 4 = 196 > 160 bytes after the count.
    {"TriCountJustTooLarge", false, false, [](Bytes& b) { Set(b, Layout::kTriCount, 3); }, 4},
    {"IncidenceCountNegative", false, false,
     [](Bytes& b) { Set(b, Layout::kIncidenceCount[0], -1); }, 6},
    {"IncidenceCountMaximum", false, false,
     [](Bytes& b) { Set(b, Layout::kIncidenceCount[3], kMax); }, 6},
    {"IncidenceCountPastTheEnd", false, false,
     [](Bytes& b) { Set(b, Layout::kIncidenceCount[3], 8); }, 6},
    {"EdgeCountNegative", true, true, [](Bytes& b) { Set(b, Layout::kEdgeCount, -1); }, 6},
    {"EdgeCountMaximum", true, true, [](Bytes& b) { Set(b, Layout::kEdgeCount, kMax); }, 6},
    {"EdgeCountOneMore", true, true, [](Bytes& b) { Set(b, Layout::kEdgeCount, 6); }, 6},
    {"EdgeCountOneLessLeavesARecordOver", true, true,
     [](Bytes& b) { Set(b, Layout::kEdgeCount, 4); }, 6},

    // Indices that name nothing.
    {"CornerNamesNoVertex", false, false, [](Bytes& b) { Set(b, Layout::Corner(1, 2), 99); }, 5},
    {"CornerIsMinusOne", false, false, [](Bytes& b) { Set(b, Layout::Corner(0, 0), -1); }, 4},
    {"IncidenceNamesNoTriangle", false, false,
     [](Bytes& b) { Set(b, Layout::kIncidenceCount[2] + 8, 42); }, 6},
    {"NeighbourNamesNoTriangle", false, false,
     [](Bytes& b) { Set(b, Layout::Neighbour(1, 2), 42); }, 6},
    {"NeighbourMinusTwo", false, false, [](Bytes& b) { Set(b, Layout::Neighbour(0, 0), -2); }, 6},
    {"EdgeStartNamesNoVertex", true, true, [](Bytes& b) { Set(b, Layout::EdgeEnd(4, 0), 77); }, 10},
    {"EdgeEndNamesNoVertex", true, true, [](Bytes& b) { Set(b, Layout::EdgeEnd(0, 1), -1); }, 6},

    // Edge section against the edge list argument, and trailing bytes.
    {"SavedWithEdgesLoadedWithout", true, false, [](Bytes&) {}, 6},
    {"SavedWithoutEdgesLoadedWith", false, true, [](Bytes&) {}, 6},
    {"TrailingByte", false, false, [](Bytes& b) { b.push_back(0); }, 6},
    {"TrailingZeroCount", false, false, [](Bytes& b) { b.insert(b.end(), 4, 0); }, 6},
    {"TrailingRecordAfterEdges", true, true, [](Bytes& b) { b.insert(b.end(), 8, 0); }, 6},
    {"EmptyFileWithoutEdges", false, false, [](Bytes& b) { b.clear(); }, 0},
    {"EmptyFileWithEdges", false, true, [](Bytes& b) { b.clear(); }, 0},
};

class StateBadCaseTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(StateBadCaseTest, FailsCleanly)
{
    const BadCase& c = GetParam();
    Bytes bytes = ValidBytes(c.savedWithEdges);
    c.damage(bytes);
    const statetest::Census created = ExpectCleanFailure(bytes, c.loadWithEdges, c.name);
    if (c.maxCreated >= 0) {
        EXPECT_LE(created.createdVertices + created.createdTris + created.createdEdges,
                  c.maxCreated);
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, StateBadCaseTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& p) { return p.param.name; });

// A factory that runs out (an exhausted pool) at any point of the load is a failed load too.
TEST(StateBadFileTest, FactoryRunningOutFailsCleanly)
{
    const Bytes valid = ValidBytes(true);
    const std::string path = statetest::TempPath("exhaust");
    statetest::WriteFile(path, valid);
    for (int limit = 0; limit <= 4 + 2 + 5; ++limit) {
        SCOPED_TRACE(::testing::Message() << "factory limit " << limit);
        CountingFactory factory;
        MO::List edges;
        std::unique_ptr<MO::MeshAbstract> mesh(factory.CreateMesh());
        factory.limit = limit;
        const bool loaded = MO::LoadMeshState(mesh.get(), path.c_str(), &factory, &edges);
        EXPECT_EQ(limit == 11, loaded);
        if (!loaded) {
            EXPECT_EQ(0, mesh->GetVertexList()->count);
            EXPECT_EQ(0, mesh->GetTriList()->count);
            EXPECT_EQ(0, edges.count);
            EXPECT_EQ(0, factory.census.Live());
        } else {
            EXPECT_EQ(11, factory.census.Live());
        }
    }
    std::remove(path.c_str());
}

TEST(StateBadFileTest, UnreadablePathFails)
{
    // A directory: on some platforms it cannot be opened, on others it opens and every read
    // fails. Either way the load reports failure and leaves consistent lists.
    CountingFactory factory;
    MO::List edges;
    auto mesh = mstest::BuildMesh(mstest::MakeTetrahedron(), factory, edges);
    EXPECT_FALSE(MO::LoadMeshState(mesh.get(), ::testing::TempDir().c_str(), &factory, &edges));
    EXPECT_TRUE(mesh->GetVertexList()->CheckInvariants());
    EXPECT_TRUE(mesh->GetTriList()->CheckInvariants());
    EXPECT_EQ(factory.census.liveVertices, mesh->GetVertexList()->count);
    EXPECT_EQ(factory.census.liveTris, mesh->GetTriList()->count);
}

}  // namespace
