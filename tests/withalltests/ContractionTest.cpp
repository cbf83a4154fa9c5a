// The contraction: entry tests, the merge and its tests, the undo, the pair-list merge, and one
// whole step of the loop around it.

#include <algorithm>
#include <set>
#include <utility>

#include "WithAllTestsHarness.h"
#include "withalltests/MeshSimplifierWithAllTestsContractionRecord.h"

namespace {

using MO::MeshSimplifierWithAllTests;
using wattest::Built;

class ContractionTest : public wattest::InTempDir {
protected:
    int Prepare(Built& b, unsigned mode)
    {
        EXPECT_TRUE(b.simplifier.BeginRun(b.mesh.get(), mode));
        return b.simplifier.SetUp(&b.edges, queue);
    }
    MO::VertPairWithAllTests* Pair(Built& b, int i, int j)
    {
        MO::VertPairWithAllTests* p = b.simplifier.FindPair(b.Vertex(i), b.Vertex(j));
        EXPECT_NE(p, nullptr) << "pair " << i << " " << j;
        return p;
    }
    // Takes the pair out of the queue, as the loop does before contracting it.
    bool Contract(Built& b, MO::VertPairWithAllTests* p)
    {
        queue.Remove(p->QueueNode(), false);
        p->parent = p->left = p->right = nullptr;
        p->descendants = 0;
        return b.simplifier.ContractPair(p, queue);
    }
    void TearDown() override
    {
        queue.Clear(false);
        InTempDir::TearDown();
    }
    MO::PriorityQueue queue;
};

// A refused contraction leaves every vertex, triangle, list and link as it was.
struct RefusalCase {
    const char* name;
    mstest::IndexedMesh (*make)();
    unsigned mode;
    int v0, v1;
    bool forceFarTarget;  // move the target far beyond vertex1 to fold triangles over
};

mstest::IndexedMesh Tetra()
{
    return mstest::MakeTetrahedron();
}
mstest::IndexedMesh Square()
{
    return mstest::MakeGrid(1, 1);
}
mstest::IndexedMesh Grid3()
{
    return mstest::MakeGrid(3, 3);
}
mstest::IndexedMesh Wavy3()
{
    return mstest::MakeWavyGrid(3, 3);
}
mstest::IndexedMesh Fin()
{
    return mstest::MakeNonManifoldFin();
}
mstest::IndexedMesh Strip2()
{
    return mstest::MakeGrid(2, 1);
}

class RefusalTest : public ContractionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, LeavesEverythingAsItWas)
{
    const RefusalCase& c = GetParam();
    Built b(c.make());
    Prepare(b, c.mode);
    MO::VertPairWithAllTests* p = Pair(b, c.v0, c.v1);
    ASSERT_NE(p, nullptr);
    if (c.forceFarTarget) {
        MO::VertexWithAllTests* a = p->vertex0;
        MO::VertexWithAllTests* z = p->vertex1;
        p->target.position = MO::Vec4{a->position.x + 3 * (z->position.x - a->position.x),
                                      a->position.y + 3 * (z->position.y - a->position.y),
                                      a->position.z + 3 * (z->position.z - a->position.z), 1.0};
    }
    const wattest::Snapshot before = wattest::Take(b.Mesh());
    MO::VertPairWithAllTests copy;
    copy.CopyFrom(*p);
    EXPECT_FALSE(Contract(b, p));
    EXPECT_TRUE(wattest::Take(b.Mesh()) == before);
    EXPECT_EQ(p->vertex0, copy.vertex0);
    EXPECT_EQ(p->vertex1, copy.vertex1);
    EXPECT_EQ(p->target.position.x, copy.target.position.x);
    EXPECT_EQ(mstest::Describe(b.simplifier.CheckBookkeeping(&queue, p)), "");
}

INSTANTIATE_TEST_SUITE_P(
    WithAllTests, RefusalTest,
    ::testing::Values(
        // Two triangles would become one: the duplicate-triangle test.
        RefusalCase{"TetrahedronDuplicate", Tetra, 1, 0, 1, false},
        // Both triangles collapse and none would be left: the last-triangles test.
        RefusalCase{"LastTriangles", Square, 1, 0, 3, false},
        // Vertex 5 moved far past vertex 10 turns its other triangles over.
        RefusalCase{"FoldOver", Grid3, 1, 5, 10, true},
        // Mode 4 never contracts a pair with a border vertex.
        RefusalCase{"BorderVertexMode4", Wavy3, 4, 1, 5, false},
        // Locked vertices of a non-manifold edge.
        RefusalCase{"LockedVertex", Fin, 1, 5, 10, false},
        //  3 ---- 4 ---- 5
        //  |    / |    / |    The side 1-4 joins the strip's two borders: contracting it would
        //  |  /   |  /   |    leave (0, 4, 3) and (1, 2, 5) meeting only at the survivor.
        //  0 ---- 1 ---- 2
        RefusalCase{"PinchAcrossStrip", Strip2, 1, 1, 4, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// 3x3 grid, vertices 5 = (1/3, 1/3) and 10 = (2/3, 2/3) interior; the diagonal 5-10 carries
// triangles (5, 6, 10) and (5, 10, 9).
TEST_F(ContractionTest, InnerEdgeCollapsesTwoTrianglesAndMergesPairs)
{
    Built b(mstest::MakeWavyGrid(3, 3));
    Prepare(b, 1);
    MO::VertPairWithAllTests* p = Pair(b, 5, 10);
    MO::VertexWithAllTests* v0 = p->vertex0;
    MO::VertexWithAllTests* v1 = p->vertex1;
    const int tris = b.mesh->GetTriList()->count;
    ASSERT_TRUE(Contract(b, p));
    EXPECT_EQ(b.mesh->GetTriList()->count, tris - 2);
    EXPECT_TRUE(v1->tris.empty());
    EXPECT_TRUE(v1->pairs.empty());
    EXPECT_EQ(v0->position.x, p->target.position.x);
    // Every triangle of the survivor lists it; none uses vertex1.
    for (MO::List::Node* n = b.mesh->GetTriList()->first; n; n = n->next)
        for (MO::VertexAbstract* c : static_cast<MO::TriWithAllTests*>(n)->vertices)
            EXPECT_NE(c, v1);
    // Exactly one pair per neighbour of the merged vertex: pairs of vertex1 to common neighbours
    // (6 and 9) were redundant and are gone; the others now join vertex0 under their new key.
    std::set<int> neighbours;
    for (MO::VertPairWithAllTests* q : v0->pairs) {
        if (q == p)
            continue;
        MO::VertexWithAllTests* other = q->vertex0 == v0 ? q->vertex1 : q->vertex0;
        EXPECT_TRUE(neighbours.insert(other->index).second) << "two pairs to " << other->index;
        EXPECT_EQ(b.simplifier.FindPair(v0, other), q);
    }
    EXPECT_EQ(neighbours, (std::set<int>{0, 1, 4, 6, 9, 11, 14, 15}));
    // The contracted pair is still listed by vertex0 for the caller to erase.
    EXPECT_EQ(std::count(v0->pairs.begin(), v0->pairs.end(), p), 1);
    EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*b.mesh)), "");
}

TEST_F(ContractionTest, BorderEdgeCollapsesOneTriangleAndUnlinksItsNeighbour)
{
    Built b(mstest::MakeWavyGrid(3, 3));
    EXPECT_EQ(Prepare(b, 1), 1);
    MO::VertPairWithAllTests* p = Pair(b, 1, 2);
    wattest::MakeCheapest(queue, p);
    const int tris = b.mesh->GetTriList()->count;
    b.simplifier.ContractCheapestPair(queue);
    EXPECT_EQ(b.mesh->GetTriList()->count, tris - 1);
    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckBordersLinked(*b.mesh)), "");
    EXPECT_EQ(b.Vertex(1) == nullptr, b.Vertex(2) != nullptr);
}

// A contraction that leaves a zero-area triangle with two border corners: accepted in modes 1 and
// 2 (the flat triangles lie on the border and are deleted), refused in mode 4.
//
//   3x3 grid (vertex at(i, j) = 4j + i at (i/3, j/3)); 6 is contracted into 5, which is sent to
//   (1/6, 0) on the border. (1, 6, 5) and (5, 6, 10) collapse; (0, 1, 5) and (1, 2, 6 -> 5) lose
//   their area, with border corners 0, 1 and 1, 2; nothing turns over. Both flat triangles are
//   deleted, and with them vertex 1, left without triangles.
TEST_F(ContractionTest, FlatTriangleWithTwoBorderCornersDependsOnMode)
{
    for (unsigned mode : {1u, 2u, 4u}) {
        Built b(mstest::MakeGrid(3, 3));
        Prepare(b, mode);
        MO::VertPairWithAllTests* p = Pair(b, 5, 6);
        if (p->vertex0 != b.Vertex(5)) {
            b.simplifier.pairMap.erase({p->vertex0, p->vertex1});
            std::swap(p->vertex0, p->vertex1);
            b.simplifier.pairMap.insert({{p->vertex0, p->vertex1}, p});
        }
        p->target.position = MO::Vec4{1.0 / 6.0, 0.0, 0.0, 1.0};
        if (mode == 4) {
            const wattest::Snapshot before = wattest::Take(b.Mesh());
            EXPECT_FALSE(Contract(b, p));
            EXPECT_TRUE(wattest::Take(b.Mesh()) == before);
            EXPECT_EQ(mstest::Describe(b.simplifier.CheckBookkeeping(&queue, p)), "");
        } else {
            wattest::MakeCheapest(queue, p);
            b.simplifier.ContractCheapestPair(queue);
            EXPECT_EQ(b.mesh->GetTriList()->count, 14) << "mode " << mode;
            EXPECT_EQ(b.Vertex(1), nullptr);
            EXPECT_EQ(b.Vertex(6), nullptr);
            EXPECT_EQ(b.Vertex(5)->position.y, 0.0);
            EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "") << "mode " << mode;
            EXPECT_EQ(mstest::Describe(mstest::CheckBordersLinked(*b.mesh)), "");
        }
        queue.Clear(false);
        b.simplifier.CleanUp(queue);
    }
}

//   diamond                       far away
//      2                          6
//    /   \        (0, 1, 2)      |  \        (4, 5, 6)
//   0 --- 1                      4 -- 5
//    \   /        (1, 0, 3)
//      3
// Contracting 0-1 collapses both diamond triangles, leaving vertex 0 without triangles. A second
// pair joining 0 and 1 is redundant with the contracted one: it must go alone, not take the
// survivor with it; the step then deletes the survivor, 2 and 3 with all their pairs.
TEST_F(ContractionTest, SecondPairBetweenTheSameVerticesDeletesOnlyThePair)
{
    mstest::IndexedMesh input;
    input.positions = {{0, 0, 0, 1},  {1, 0, 0, 1},  {0.5, 1, 0, 1}, {0.5, -1, 0, 1},
                       {10, 0, 0, 1}, {11, 0, 0, 1}, {10, 1, 0, 1}};
    input.triangles = {{0, 1, 2}, {1, 0, 3}, {4, 5, 6}};
    Built b(input);
    Prepare(b, 1);
    MO::VertPairWithAllTests* p = Pair(b, 0, 1);
    b.simplifier.AddPair(p->vertex1, p->vertex0, queue);
    ASSERT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");

    wattest::MakeCheapest(queue, p);
    b.simplifier.ContractCheapestPair(queue);
    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    EXPECT_EQ(b.mesh->GetTriList()->count, 1);
    for (int gone : {0, 1})
        EXPECT_EQ(b.Vertex(gone), nullptr) << gone;
    EXPECT_EQ(b.simplifier.vertPairs.count, 3);  // the far triangle's sides
    EXPECT_EQ(b.simplifier.pairMap.size(), 3u);
}

// A pair of vertex1 that duplicates a pair of vertex0 goes; when its far vertex is left without
// triangles, that vertex goes with all its pairs.
TEST_F(ContractionTest, RedundantPairTakesAnIsolatedFarVertexWithIt)
{
    //   2          triangles (0, 1, 2) and (1, 3, 2) and a spare (4, 5, 6) so that the mesh
    //   | \        keeps a triangle. Contracting 2 into 1 collapses both; 0 and 3 lose their
    //   0--1--3    last triangles; their pairs with 2 duplicate pairs of 1.
    mstest::IndexedMesh input;
    input.positions = {{0, 0, 0, 1},  {1, 0, 0, 1},  {0.5, 1, 0, 1}, {2, 0, 0, 1},
                       {10, 0, 0, 1}, {11, 0, 0, 1}, {10, 1, 0, 1}};
    input.triangles = {{0, 1, 2}, {1, 3, 2}, {4, 5, 6}};
    Built b(input);
    Prepare(b, 1);
    MO::VertPairWithAllTests* p = Pair(b, 1, 2);
    wattest::MakeCheapest(queue, p);
    b.simplifier.ContractCheapestPair(queue);
    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    EXPECT_EQ(b.mesh->GetTriList()->count, 1);
    EXPECT_EQ(b.mesh->GetVertexList()->count, 3);
    EXPECT_EQ(b.simplifier.vertPairs.count, 3);
}

// --- A manifold input stays manifold ---------------------------------------------------------

TEST_F(ContractionTest, TwoOpenBorderSidesAreNotGluedIntoOne)
{
    //            O2
    //           /  \           A ring around the triangular hole (I0, I1, I2). Contracting the
    //          / I2 \          hole's side I0-I1 to its midpoint collapses (O0, I1, I0) and
    //         / /  \ \         would make the hole's other two sides one side, closing the hole
    //        / I0--I1 \        while neither triangle along it has a neighbour there. Nothing
    //      O0 -------- O1      turns over.
    auto at = [](double x, double y) { return MO::Vec4{x, y, 0.0, 1.0}; };
    mstest::IndexedMesh ring;
    ring.positions = {at(0, 0), at(6, 0), at(3, 5), at(2, 1), at(4, 1), at(3.5, 3)};
    enum { O0, O1, O2, I0, I1, I2 };
    ring.triangles = {{O0, O1, I1}, {O0, I1, I0}, {O1, O2, I2},
                      {O1, I2, I1}, {O2, O0, I0}, {O2, I0, I2}};
    Built b(ring);
    ASSERT_EQ(mstest::EulerCharacteristic(*b.mesh), 0);
    Prepare(b, 1);
    MO::VertPairWithAllTests* side = Pair(b, I0, I1);
    ASSERT_NE(side, nullptr);
    side->target.position = at(3, 1);
    const wattest::Snapshot before = wattest::Take(b.Mesh());
    EXPECT_FALSE(Contract(b, side));
    EXPECT_TRUE(wattest::Take(b.Mesh()) == before);
    EXPECT_EQ(mstest::Describe(b.simplifier.CheckBookkeeping(&queue, side)), "");
}

// Whole runs on manifold inputs that used to end glued shut (a sphere with one triangle missing:
// its hole) or pinched (a strip one quad wide): every step keeps the borders linked and every
// vertex a single fan, and the surface keeps its topology.
struct ManifoldRunCase {
    const char* name;
    mstest::IndexedMesh (*make)();
    unsigned mode;
};

mstest::IndexedMesh HoledSphere()
{
    mstest::IndexedMesh sphere = mstest::MakeSphere(8, 12);
    sphere.triangles.erase(sphere.triangles.begin() + 20);
    return sphere;
}
mstest::IndexedMesh Strip8()
{
    return mstest::MakeGrid(8, 1);
}

class ManifoldRunTest : public ContractionTest,
                        public ::testing::WithParamInterface<ManifoldRunCase> {};

TEST_P(ManifoldRunTest, NeverGluesBordersNorPinchesAVertex)
{
    const ManifoldRunCase& c = GetParam();
    const mstest::IndexedMesh input = c.make();
    Built b(input);
    const int euler = mstest::EulerCharacteristic(*b.mesh);
    ASSERT_EQ(mstest::Describe(wattest::ManifoldProblems(*b.mesh)), "");
    int steps = 0;
    EXPECT_EQ(wattest::RunChecked(b, 0, c.mode, &steps, true), 1);
    EXPECT_GT(steps, 0);
    EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*b.mesh)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckBordersLinked(*b.mesh)), "");
    EXPECT_TRUE(mstest::PinchedVertices(*b.mesh).empty());
    const int tris = b.mesh->GetTriList()->count;
    EXPECT_GT(tris, 0);
    EXPECT_LT(tris, static_cast<int>(input.triangles.size()));
    EXPECT_EQ(mstest::EulerCharacteristic(*b.mesh), euler);
}

INSTANTIATE_TEST_SUITE_P(WithAllTests, ManifoldRunTest,
                         ::testing::Values(ManifoldRunCase{"HoledSphereMode1", HoledSphere, 1},
                                           ManifoldRunCase{"StripMode1", Strip8, 1}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The loop after a refusal: the pair is dropped, and vertices left without triangles go.
TEST_F(ContractionTest, RefusedStepDropsOnlyThePair)
{
    Built b(mstest::MakeTetrahedron());
    Prepare(b, 1);
    const int pairs = b.simplifier.vertPairs.count;
    const wattest::Snapshot before = wattest::Take(b.Mesh());
    b.simplifier.ContractCheapestPair(queue);
    EXPECT_EQ(b.simplifier.vertPairs.count, pairs - 1);
    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    // The pair left the vertices' lists: compare positions and triangles only.
    const wattest::Snapshot after = wattest::Take(b.Mesh());
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.tris, before.tris);
    EXPECT_EQ(after.triLinks, before.triLinks);
}

TEST_F(ContractionTest, SaveAndRestoreRoundTrip)
{
    Built b(mstest::MakeWavyGrid(3, 3));
    Prepare(b, 2);
    MO::VertPairWithAllTests* p = Pair(b, 5, 10);
    const wattest::Snapshot before = wattest::Take(b.Mesh());
    MO::MeshSimplifierWithAllTests::ContractionRecord record(&b.simplifier);
    b.simplifier.SaveState(record, p);
    p->vertex0->position = p->target.position;
    p->vertex0->quadric = p->target.quadric;
    EXPECT_TRUE(b.simplifier.MergeTopology(p->vertex0, p->vertex1, record));
    EXPECT_EQ(record.collapsedTris.size(), 2u);
    EXPECT_FALSE(record.cornerChanges.empty());
    b.simplifier.RestoreState(record, p);
    EXPECT_TRUE(wattest::Take(b.Mesh()) == before);
    EXPECT_TRUE(record.cornerChanges.empty());
    EXPECT_TRUE(record.savedNormals.empty());
}

}  // namespace
