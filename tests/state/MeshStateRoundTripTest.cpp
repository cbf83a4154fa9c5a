// Save then load, through every family that is built: the reloaded mesh must be the saved one,
// element for element and bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>

#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "MeshInvariants.h"
#include "StateTestSupport.h"
#include "framework/EdgeAbstract.h"
#include "framework/MeshStateFile.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace {

using statetest::Family;

// One named input mesh for the round trip; closedManifold asks that the reloaded copy also pass
// CheckClosedManifold.
struct Fixture {
    const char* name;
    mstest::IndexedMesh (*make)();
    bool closedManifold;
};

// gtest picks up this PrintTo so that a failing parameter is printed by its name rather than as
// raw bytes.
void PrintTo(const Fixture& fixture, std::ostream* os)
{
    *os << fixture.name;
}

// Vertex 2 sits between used vertices in list order, so the loaded copy must keep a vertex that no
// triangle names, in its place, with an empty incidence list.
mstest::IndexedMesh TwoTrianglesWithLooseVertex()
{
    mstest::IndexedMesh m;
    m.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {5, 5, 5, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    m.triangles = {{0, 1, 3}, {0, 3, 4}};  // vertex 2 has no triangle: an empty incidence list
    return m;
}

// Each fixture is crossed with every family below; the open ones (loose vertex, grid, fin,
// duplicate triangle) skip the closed-manifold check but still must keep whatever structural
// problems they have.
const Fixture kFixtures[] = {
    {"TwoTrianglesWithLooseVertex", TwoTrianglesWithLooseVertex, false},
    {"Tetrahedron", [] { return mstest::MakeTetrahedron(); }, true},
    {"Grid3x2", [] { return mstest::MakeGrid(3, 2); }, false},
    {"Sphere4x6", [] { return mstest::MakeSphere(4, 6); }, true},
    {"Torus6x4", [] { return mstest::MakeTorus(6, 4); }, true},
    {"NonManifoldFin", mstest::MakeNonManifoldFin, false},
    {"GridWithDuplicateTriangle", [] { return mstest::MakeGridWithDuplicateTriangle(2, 2); },
     false},
};

// Copies the 64 bits straight into a double through memcpy, so Scramble can set a component from
// an exact bit pattern rather than from arithmetic.
double FromBits(std::uint64_t bits)
{
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Makes the mesh harder to reproduce by accident: indices unrelated to list positions (some
// negative), list orders that differ from creation order, incidence lists out of creation order,
// and doubles whose bits a careless copy would change.
void Scramble(MO::MeshAbstract& mesh)
{
    // Vertex indices by list position: 0 gets 100, 1 gets -103, 2 gets 106, 3 gets -109, so no
    // index equals its position and half are negative; odd positions also get their incidence
    // lists reversed.
    int i = 0;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next, ++i) {
        auto* v = static_cast<MO::VertexAbstract*>(n);
        v->index = (i % 2 == 0 ? 1 : -1) * (100 + 3 * i);
        if (i % 2 == 1)
            v->GetTris()->reverse();
    }
    // Triangle indices by list position: 0 gets 5000, 1 gets -9, 2 gets 5004, 3 gets -13; the odd
    // formula starts at -7 and only falls further.
    i = 0;
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next, ++i) {
        // Odd triangles get negative indices, never -1 (which the file reserves for "none").
        static_cast<MO::TriAbstract*>(n)->SetIndex(i % 2 == 0 ? 5000 + 2 * i : -(7 + 2 * i));
    }

    // The first vertex gets -0.0, the smallest denormal, an exact bit pattern and 0.1, none of
    // which survive a round trip unless every bit is copied.
    auto* v0 = static_cast<MO::VertexAbstract*>(mesh.GetVertexList()->first);
    v0->SetPosition(MO::Vec4{-0.0, std::numeric_limits<double>::denorm_min(),
                             FromBits(0x7FF8000000012345ull), 0.1});
    // Infinities of both signs and -0.0 in the first triangle's normal check the same for normals.
    auto* t0 = static_cast<MO::TriAbstract*>(mesh.GetTriList()->first);
    t0->SetNormal(MO::Vec4{std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), -0.0, 0.5});

    // Last vertex and last triangle to the front.
    for (MO::List* list : {mesh.GetVertexList(), mesh.GetTriList()}) {
        // Done after the indices are set, so the element now first in each list carries the index
        // given to the last position, and list order no longer matches creation order.
        MO::List::Node* last = list->last;
        list->Remove(last, false);
        list->Prepend(last);
    }
}

// Parameter is one family paired with one fixture.
class RoundTripTest : public ::testing::TestWithParam<std::tuple<Family, Fixture>> {};

TEST_P(RoundTripTest, ReproducesMeshAndEdgesExactly)
{
    const auto& [family, fixture] = GetParam();
    auto factory = family.make();
    MO::List edges;
    // BuildMesh also fills edges, so the same mesh can be saved with and without its edge list.
    auto original = mstest::BuildMesh(fixture.make(), *factory, edges);
    Scramble(*original);
    // Taken once, before any save, so both passes below compare against the same scrambled
    // original.
    const statetest::MeshSnapshot expected = statetest::Snapshot(*original, &edges);

    // The first pass passes nullptr for the edge list to both Save and Load, so loadedEdges stays
    // empty; the second passes both lists.
    for (const bool withEdges : {false, true}) {
        SCOPED_TRACE(withEdges ? "with edge list" : "without edge list");
        // A separate file per pass, so the second pass can never read what the first wrote.
        const std::string path = statetest::TempPath(withEdges ? "edges" : "plain");
        ASSERT_TRUE(MO::SaveMeshState(original.get(), path.c_str(), withEdges ? &edges : nullptr));

        // A fresh mesh from the same factory, so Load builds elements of the family it was saved
        // from.
        std::unique_ptr<MO::MeshAbstract> loaded(factory->CreateMesh());
        MO::List loadedEdges;
        ASSERT_TRUE(MO::LoadMeshState(loaded.get(), path.c_str(), factory.get(),
                                      withEdges ? &loadedEdges : nullptr));

        statetest::MeshSnapshot got = statetest::Snapshot(*loaded, &loadedEdges);
        statetest::MeshSnapshot want = expected;
        // Nothing was loaded into loadedEdges on this pass, so the expected edge list must be
        // empty too.
        if (!withEdges)
            want.edges.clear();
        statetest::ExpectSameSnapshot(want, got);
        // Checks the lists' own links as well as what the snapshot compares.
        EXPECT_TRUE(loaded->GetVertexList()->CheckInvariants());
        EXPECT_TRUE(loaded->GetTriList()->CheckInvariants());
        EXPECT_TRUE(loadedEdges.CheckInvariants());

        // Whatever the original's structural problems (the fin, the duplicate triangle), the copy
        // has exactly the same ones; the closed fixtures stay closed manifolds.
        EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*original)),
                  mstest::Describe(mstest::CheckMeshInvariants(*loaded)));
        if (fixture.closedManifold) {
            const auto problems = mstest::CheckClosedManifold(*loaded);
            EXPECT_TRUE(problems.empty()) << mstest::Describe(problems);
        }

        // Saving the copy gives the same bytes again.
        const std::string again = statetest::TempPath(withEdges ? "edges-again" : "plain-again");
        // Equal bytes show that Load kept everything Save writes and that Save is deterministic.
        ASSERT_TRUE(
            MO::SaveMeshState(loaded.get(), again.c_str(), withEdges ? &loadedEdges : nullptr));
        EXPECT_EQ(statetest::ReadFile(path), statetest::ReadFile(again));
        // Only reached when no ASSERT above failed; an early return leaves the temp files behind.
        std::remove(path.c_str());
        std::remove(again.c_str());
    }
}

// Every family times every fixture; the test name joins both names, for example
// TestFamily_Tetrahedron.
INSTANTIATE_TEST_SUITE_P(FamiliesAndFixtures, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(statetest::Families()),
                                            ::testing::ValuesIn(kFixtures)),
                         [](const ::testing::TestParamInfo<RoundTripTest::ParamType>& p) {
                             return std::get<0>(p.param).name + "_" + std::get<1>(p.param).name;
                         });

class FamilyStateTest : public ::testing::TestWithParam<Family> {};

// Loads the two-triangle file into a mesh and edge list that already hold a sphere, to show that
// Load replaces their contents rather than adding to them.
TEST_P(FamilyStateTest, LoadReplacesWhatTheMeshAndEdgeListHeld)
{
    auto factory = GetParam().make();
    MO::List sourceEdges;
    auto source = statetest::MakeTwoTriangles(*factory, &sourceEdges);
    const std::string path = statetest::TempPath("two");
    ASSERT_TRUE(MO::SaveMeshState(source.get(), path.c_str(), &sourceEdges));

    MO::List edges;
    auto mesh = mstest::BuildMesh(mstest::MakeSphere(4, 6), *factory, edges);
    // More than two triangles beforehand means a count of 2 afterwards can only come from
    // replacement.
    ASSERT_GT(mesh->GetTriList()->count, 2);
    ASSERT_TRUE(MO::LoadMeshState(mesh.get(), path.c_str(), factory.get(), &edges));

    EXPECT_EQ(4, mesh->GetVertexList()->count);
    EXPECT_EQ(2, mesh->GetTriList()->count);
    // MakeTwoTriangles writes five edges, one per side, with the shared side counted once.
    EXPECT_EQ(5, edges.count);
    statetest::ExpectSameSnapshot(statetest::Snapshot(*source, &sourceEdges),
                                  statetest::Snapshot(*mesh, &edges));
    std::remove(path.c_str());
}

// Three ways for Load to fail before it starts: a file that cannot be opened, a null factory and a
// null mesh or path; each must return false and leave mesh and edges untouched.
TEST_P(FamilyStateTest, LoadThatCannotStartLeavesEverythingAsItWas)
{
    auto factory = GetParam().make();
    MO::List edges;
    auto mesh = mstest::BuildMesh(mstest::MakeTetrahedron(), *factory, edges);
    const statetest::MeshSnapshot before = statetest::Snapshot(*mesh, &edges);
    const std::string path = statetest::TempPath("tetra");
    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges));

    // The directory does not exist, so the file cannot be opened.
    const std::string missing = ::testing::TempDir() + "no-such-directory/none.bin";
    EXPECT_FALSE(MO::LoadMeshState(mesh.get(), missing.c_str(), factory.get(), &edges));
    statetest::ExpectSameSnapshot(before, statetest::Snapshot(*mesh, &edges));

    EXPECT_FALSE(MO::LoadMeshState(mesh.get(), path.c_str(), nullptr, &edges));
    statetest::ExpectSameSnapshot(before, statetest::Snapshot(*mesh, &edges));

    // With no mesh there is nothing to compare; only the result is checked.
    EXPECT_FALSE(MO::LoadMeshState(nullptr, path.c_str(), factory.get(), &edges));
    EXPECT_FALSE(MO::LoadMeshState(mesh.get(), nullptr, factory.get(), &edges));
    statetest::ExpectSameSnapshot(before, statetest::Snapshot(*mesh, &edges));
    std::remove(path.c_str());
}

// Loading a file saved from an empty mesh over a tetrahedron must clear both lists down to null
// first pointers and empty the edge list.
TEST_P(FamilyStateTest, EmptyMeshRoundTrips)
{
    auto factory = GetParam().make();
    std::unique_ptr<MO::MeshAbstract> empty(factory->CreateMesh());
    MO::List noEdges;
    const std::string path = statetest::TempPath("empty");
    ASSERT_TRUE(MO::SaveMeshState(empty.get(), path.c_str(), &noEdges));

    MO::List edges;
    auto mesh = mstest::BuildMesh(mstest::MakeTetrahedron(), *factory, edges);
    ASSERT_TRUE(MO::LoadMeshState(mesh.get(), path.c_str(), factory.get(), &edges));
    EXPECT_EQ(0, mesh->GetVertexList()->count);
    EXPECT_EQ(nullptr, mesh->GetVertexList()->first);
    EXPECT_EQ(0, mesh->GetTriList()->count);
    EXPECT_EQ(nullptr, mesh->GetTriList()->first);
    EXPECT_EQ(0, edges.count);
    std::remove(path.c_str());
}

// Duplicate indices: every record is loaded as it stands, and every reference by index goes to
// the first element of that index in list order. Saving the result gives the same bytes.
TEST_P(FamilyStateTest, DuplicateIndicesResolveToTheFirstElement)
{
    auto factory = GetParam().make();
    std::unique_ptr<MO::MeshAbstract> mesh(factory->CreateMesh());
    // Indices 7, 7, 8, 9: v[0] and v[1] share index 7, so a reference by index to 7 is ambiguous.
    MO::VertexAbstract* v[4] = {};
    const int vertexIndex[4] = {7, 7, 8, 9};
    for (int i = 0; i < 4; ++i) {
        v[i] = factory->CreateVertex();
        v[i]->index = vertexIndex[i];
        v[i]->SetPosition(MO::Vec4{double(i), 0, 0, 1});
        mesh->GetVertexList()->Append(v[i]);
    }
    // Both triangles carry index 5; the second uses the second vertex of index 7.
    MO::TriAbstract* t[2] = {};
    // Triangle 0 uses the first vertex 7, triangle 1 the second; both name v[2] and v[3].
    const int corners[2][3] = {{0, 2, 3}, {1, 3, 2}};
    for (int i = 0; i < 2; ++i) {
        t[i] = factory->CreateTri();
        t[i]->SetIndex(5);
        for (int k = 0; k < 3; ++k) {
            t[i]->GetVertices()[k] = v[corners[i][k]];
            v[corners[i][k]]->GetTris()->push_back(t[i]);
        }
        t[i]->SetNormal(MO::Vec4{0, 0, double(i + 1), 1});
        mesh->GetTriList()->Append(t[i]);
    }
    // Each triangle names the other across its side 1.
    t[0]->adjacent[1] = t[1];
    t[1]->adjacent[1] = t[0];
    MO::List edges;
    // The edge starts at v[1], the second vertex 7, so its reloaded end shows which one index 7
    // resolves to.
    MO::EdgeAbstract* e = factory->CreateEdge();
    e->SetVertex0(v[1]);
    e->SetVertex1(v[3]);
    edges.Append(e);

    const std::string path = statetest::TempPath("dup");
    ASSERT_TRUE(MO::SaveMeshState(mesh.get(), path.c_str(), &edges));
    std::unique_ptr<MO::MeshAbstract> loaded(factory->CreateMesh());
    MO::List loadedEdges;
    ASSERT_TRUE(MO::LoadMeshState(loaded.get(), path.c_str(), factory.get(), &loadedEdges));

    const statetest::MeshSnapshot s = statetest::Snapshot(*loaded, &loadedEdges);
    // Records are kept as saved: four vertices with their own indices and positions; only
    // references are resolved.
    EXPECT_EQ((std::vector<std::int32_t>{7, 7, 8, 9}), s.vertexIndex);
    EXPECT_EQ(statetest::BitsOf(MO::Vec4{1, 0, 0, 1}), s.position[1]) << "own record kept";
    // Triangle 1's corner v[1] comes back as list position 0, because index 7 resolves to the
    // first vertex 7.
    EXPECT_EQ((std::vector<std::array<int, 3>>{{0, 2, 3}, {0, 3, 2}}), s.corners)
        << "the corner of index 7 is the first vertex 7";
    // v[1] held triangle 1, and v[2] and v[3] held both triangles, but every reference to index 5
    // comes back as the first triangle, position 0.
    EXPECT_EQ((std::vector<std::vector<int>>{{0}, {0}, {0, 0}, {0, 0}}), s.incidence)
        << "triangle index 5 names the first triangle";
    // Both adjacency links name index 5, so both now lead to position 0, triangle 0 pointing at
    // itself.
    EXPECT_EQ((std::vector<std::array<int, 3>>{{-1, 0, -1}, {-1, 0, -1}}), s.neighbours);
    EXPECT_EQ((std::vector<std::array<int, 2>>{{0, 3}}), s.edges);
    // Triangle 1 keeps its own normal record although references to it resolve to triangle 0.
    EXPECT_EQ(statetest::BitsOf(MO::Vec4{0, 0, 2, 1}), s.normal[1]);

    const std::string again = statetest::TempPath("dup-again");
    ASSERT_TRUE(MO::SaveMeshState(loaded.get(), again.c_str(), &loadedEdges));
    // The file stores references by index, and the resolved pointers carry the same indices, so
    // the bytes match.
    EXPECT_EQ(statetest::ReadFile(path), statetest::ReadFile(again));
    std::remove(path.c_str());
    std::remove(again.c_str());
}

// Test names carry the family name.
INSTANTIATE_TEST_SUITE_P(Families, FamilyStateTest, ::testing::ValuesIn(statetest::Families()),
                         [](const ::testing::TestParamInfo<Family>& p) { return p.param.name; });

}  // namespace
