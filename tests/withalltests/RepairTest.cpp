// Flat-triangle repair: the flip across the longest side, and the finishing of a contraction.

#include <array>
#include <set>
#include <string>

#include "WithAllTestsHarness.h"
#include "withalltests/MeshSimplifierWithAllTestsContractionRecord.h"

namespace {

using wattest::Built;

// A flat triangle t = (0, 1, 2) with one neighbour on each side, each with its own apex:
// side 0 (0, 1) -> (1, 0, 3), side 1 (1, 2) -> (2, 1, 4), side 2 (2, 0) -> (0, 2, 5).
struct FlipCase {
    const char* name;
    MO::Vec4 p0, p1, p2;
    int side;  // expected side to flip
};

mstest::IndexedMesh FlatWithNeighbours(const FlipCase& c)
{
    mstest::IndexedMesh m;
    m.positions = {c.p0, c.p1, c.p2, {0.5, -2, 1, 1}, {2, 1, 1, 1}, {-1, 1, 1, 1}};
    m.triangles = {{0, 1, 2}, {1, 0, 3}, {2, 1, 4}, {0, 2, 5}};
    return m;
}

class FlipTest : public wattest::InTempDir, public ::testing::WithParamInterface<FlipCase> {
protected:
    void TearDown() override
    {
        queue.Clear(false);
        InTempDir::TearDown();
    }
    MO::PriorityQueue queue;
};

TEST_P(FlipTest, ReplacesBothTrianglesOnTheOtherDiagonal)
{
    const FlipCase& c = GetParam();
    Built b(FlatWithNeighbours(c));
    // The set-up steps without the normal repair, which would delete the neighbours that have
    // no area either (in the cases with coincident corners).
    ASSERT_TRUE(b.simplifier.BeginRun(b.mesh.get(), 1));
    b.simplifier.InitQuadrics();
    b.simplifier.CreatePairs(&b.edges);
    b.simplifier.BuildPairMap();
    b.simplifier.FillQueue(queue);
    const int a = c.side;
    const int bb = (c.side + 1) % 3;
    const int cc = (c.side + 2) % 3;
    const int d = 3 + c.side;
    const int m = 1 + c.side;
    ASSERT_NE(b.simplifier.FindPair(b.Vertex(a), b.Vertex(bb)), nullptr);

    MO::MeshSimplifierWithAllTests::ContractionRecord record(&b.simplifier);
    b.simplifier.FlipLongestSide(b.Tri(0), record, queue);

    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckBordersLinked(*b.mesh)), "");
    EXPECT_EQ(b.mesh->GetTriList()->count, 4);
    const mstest::IndexedMesh out = mstest::ToIndexed(*b.mesh);
    // T1 = (c, a, d) takes t's index, T2 = (b, c, d) takes m's, appended in that order.
    EXPECT_EQ(out.triangles[2], (std::array<int, 3>{cc, a, d}));
    EXPECT_EQ(out.triangles[3], (std::array<int, 3>{bb, cc, d}));
    auto* t1 = static_cast<MO::TriWithAllTests*>(b.mesh->GetTriList()->last->prev);
    auto* t2 = static_cast<MO::TriWithAllTests*>(b.mesh->GetTriList()->last);
    EXPECT_EQ(t1->index, 0);
    EXPECT_EQ(t2->index, m);
    EXPECT_EQ(b.simplifier.FindPair(b.Vertex(a), b.Vertex(bb)), nullptr);
    MO::VertPairWithAllTests* diagonal = b.simplifier.FindPair(b.Vertex(d), b.Vertex(cc));
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal->vertex0, b.Vertex(d));
    EXPECT_EQ(diagonal->vertex1, b.Vertex(cc));
    // Quadrics follow the triangles: every vertex's quadric is again the sum of its faces'.
    for (MO::List::Node* n = b.mesh->GetVertexList()->first; n; n = n->next) {
        auto* v = static_cast<MO::VertexWithAllTests*>(n);
        MO::Mat4 expected;
        for (MO::TriAbstract* t : v->tris) {
            MO::Vec4 plane;
            MO::PlaneFromPoints(*t->GetVertex0()->GetPosition(), *t->GetVertex1()->GetPosition(),
                                *t->GetVertex2()->GetPosition(), plane);
            MO::Mat4AddInPlace(expected, MO::MeshSimplifierWithAllTests::PlaneQuadric(plane));
        }
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(v->quadric.m[i], expected.m[i], 1e-12) << "vertex " << v->index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WithAllTests, FlipTest,
    ::testing::Values(
        // 2 on side (0, 1): side 0 is the longest.
        FlipCase{"Side0", {0, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 1}, 0},
        // 0 on side (1, 2).
        FlipCase{"Side1", {1, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, 1},
        // 1 on side (2, 0).
        FlipCase{"Side2", {0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, 2},
        // 0 and 2 at one point: sides 0 and 1 tie for the longest, so side 2 (of length 0) goes.
        FlipCase{"TieSelectsSide2", {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, 2},
        // All three corners at one point.
        FlipCase{"AllCornersTogether", {0.5, 0.5, 0, 1}, {0.5, 0.5, 0, 1}, {0.5, 0.5, 0, 1}, 2}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Two adjacent flat triangles waiting for repair: flipping the first replaces the second's entry
// by the new T2, which is then flipped (or deleted) in its turn.
TEST_F(FlipTest, AdjacentFlatTrianglesAreRepairedInTurn)
{
    // Quad strip: t = (0, 1, 2) flat with 2 on side (0, 1); its neighbour across (0, 1) is
    // m = (1, 0, 3) with 3 also on the line, so m is flat as well; all sides have neighbours.
    mstest::IndexedMesh in;
    in.positions = {{0, 0, 0, 1}, {3, 0, 0, 1},     {1, 0, 0, 1},
                    {2, 0, 0, 1}, {1.5, 1, 0.5, 1}, {1.5, -1, 0.5, 1}};
    in.triangles = {{0, 1, 2}, {1, 0, 3}, {2, 1, 4}, {0, 2, 4},
                    {3, 0, 5}, {1, 3, 5}, {4, 1, 5}, {0, 4, 5}};
    Built b(in);
    ASSERT_EQ(mstest::Describe(mstest::CheckClosedManifold(*b.mesh)), "");
    ASSERT_TRUE(b.simplifier.BeginRun(b.mesh.get(), 1));
    ASSERT_EQ(b.simplifier.SetUp(&b.edges, queue), 1);
    MO::MeshSimplifierWithAllTests::ContractionRecord record(&b.simplifier);
    record.savedPair.vertex0 = b.Vertex(4);
    record.savedPair.vertex1 = b.Vertex(5);
    record.flatTris = {b.Tri(0), b.Tri(1)};
    b.simplifier.FinishContraction(record, &b.Mesh(), queue);
    EXPECT_TRUE(record.flatTris.empty());
    EXPECT_EQ(b.mesh->GetTriList()->count, 8);
    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckClosedManifold(*b.mesh)), "");
    // Triangle indices stay the input's, each used once.
    std::set<int> indices;
    for (MO::List::Node* n = b.mesh->GetTriList()->first; n; n = n->next)
        indices.insert(static_cast<MO::TriWithAllTests*>(n)->index);
    EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
