// Regression tests for the faults the simplifier guards against: targets and constraint planes
// that depended on the mesh's units or placement, a survivor deleted while still in use, and
// contractions that left a manifold surface pinched or glued together at its border.

#include <gtest/gtest.h>

#include <cmath>

#include "N2TestSupport.h"

namespace n2test {
namespace {

using MO::Vec4;

Vec4 P(double x, double y, double z = 0.0)
{
    return Vec4{x, y, z, 1.0};
}

// Where along its edge each pair's target lies, in pair order, for a mesh set up in mode.
std::vector<double> TargetFractions(const mstest::IndexedMesh& input, int mode)
{
    N2Mesh mesh(input);
    TestableSimplifier_n2 s;
    s.Attach(mesh.mesh.get(), mode);
    if (mode != 1)
        s.CollectBoundaryVertices();
    s.InitQuadrics();
    s.CreatePairs(&mesh.edges, -1.0);
    std::vector<double> fractions;
    for (MO::List::Node* n = s.vertPairs.first; n; n = n->next) {
        auto* p = static_cast<MO::VertPair_n2*>(n);
        fractions.push_back(
            FractionAlong(p->vertex0->position, p->vertex1->position, p->target.position));
    }
    return fractions;
}

TEST(N2SoundBehaviour, TargetSitsAtTheSameFractionOfItsEdgeAtAnyScale)
{
    // Big enough that its planes survive the 1e-6 area threshold even at scale 0.001.
    const mstest::IndexedMesh base = mstest::MakeWavyGrid(4, 4, 10.0, 2.0);
    const std::vector<double> reference = TargetFractions(base, 1);
    int inside = 0;  // pairs whose target is strictly inside the segment
    for (double f : reference)
        inside += f > 0.01 && f < 0.99 ? 1 : 0;
    ASSERT_GE(inside, 5) << "the fixture must put some targets inside their edges";
    for (double scale : {0.001, 1000.0}) {
        SCOPED_TRACE(scale);
        const std::vector<double> scaled =
            TargetFractions(mstest::Transformed(base, scale, Vec4{0, 0, 0, 1}), 1);
        ASSERT_EQ(scaled.size(), reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i) {
            EXPECT_NEAR(scaled[i], reference[i], 1e-5) << "pair " << i;
            EXPECT_GE(scaled[i], 0.0);
            EXPECT_LE(scaled[i], 1.0);
        }
    }
}

TEST(N2SoundBehaviour, ConstraintPlanesDoNotDependOnWhereTheMeshLies)
{
    const mstest::IndexedMesh base = mstest::MakeWavyGrid(4, 4, 1.0, 0.3);
    const Vec4 offsets[] = {{0.01, 0.0, 0.0, 0.0},
                            {0.0, 0.02, 0.0, 0.0},
                            {0.0, 0.0, 0.03, 0.0},
                            {-0.02, 0.01, 0.005, 0.0}};
    for (int mode : {2, 4}) {
        for (int vertex : {0, 2, 10, 6}) {  // corner, bottom border, right border, interior
            SCOPED_TRACE("mode " + std::to_string(mode) + " vertex " + std::to_string(vertex));
            std::vector<double> errors[2];
            const Vec4 shifts[2] = {{0, 0, 0, 1}, {3.0, -2.0, 5.0, 1}};
            for (int k = 0; k < 2; ++k) {
                N2Mesh mesh(mstest::Transformed(base, 1.0, shifts[k]));
                TestableSimplifier_n2 s;
                s.Attach(mesh.mesh.get(), mode);
                s.CollectBoundaryVertices();
                s.InitQuadrics();
                MO::Vertex_n2 probe;
                probe.quadric = mesh.Vertex(vertex)->quadric;
                for (const Vec4& d : offsets) {
                    const Vec4& at = mesh.Vertex(vertex)->position;
                    probe.position = P(at.x + d.x, at.y + d.y, at.z + d.z);
                    errors[k].push_back(MO::MeshSimplifier_n2::VertexError(probe));
                }
            }
            for (std::size_t i = 0; i < errors[0].size(); ++i)
                EXPECT_NEAR(errors[1][i], errors[0][i], 1e-6 * std::max(1.0, errors[0][i]));
            if (vertex != 6) {
                // Leaving the border across its constraint planes is expensive.
                EXPECT_GT(errors[0][0] + errors[0][1], 1e3);
            }
        }
    }
}

TEST(N2SoundBehaviour, SecondPairJoiningTheSurvivorDoesNotDeleteIt)
{
    //  2 ---- 3
    //  |    / |      plus a separate triangle (4, 5, 6).
    //  |  /   |      Contracting the diagonal collapses both triangles of the square, so the
    //  0 ---- 1      survivor keeps no triangle; a second pair joins the same two vertices.
    mstest::IndexedMesh input = mstest::MakeGrid(1, 1);
    input.positions.push_back(P(3, 0));
    input.positions.push_back(P(4, 0));
    input.positions.push_back(P(3, 1));
    input.triangles.push_back({4, 5, 6});
    N2Mesh mesh(input);
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    ASSERT_EQ(s.Prepare(mesh.mesh.get(), &mesh.edges, 1, &queue), 1);
    MO::VertPair_n2* diagonal = s.FindPair(mesh.Vertex(0), mesh.Vertex(3));
    ASSERT_NE(diagonal, nullptr);
    s.AddPair(diagonal->vertex1, diagonal->vertex0, &queue);
    ASSERT_TRUE(s.CheckBookkeeping(&queue).empty());

    EXPECT_TRUE(s.Step(diagonal, &queue));
    EXPECT_EQ(mesh.Tris(), 1);
    EXPECT_EQ(mesh.Vertices(), 3);  // the square's four vertices are gone, survivor included
    for (int i : {4, 5, 6})
        EXPECT_NE(mesh.Vertex(i), nullptr);
    EXPECT_EQ(s.vertPairs.count, 3);
    EXPECT_TRUE(s.CheckBookkeeping(&queue).empty()) << mstest::Describe(s.CheckBookkeeping(&queue));
    EXPECT_TRUE(MeshProblems(*mesh.mesh).empty()) << mstest::Describe(MeshProblems(*mesh.mesh));
    s.Release(&queue);
}

TEST(N2SoundBehaviour, ChordBetweenTwoBorderVerticesIsNotContracted)
{
    //  3 ---- 4 ---- 5
    //  |    / |    / |    The side 1-4 joins the two borders. Contracting it would leave
    //  |  /   |  /   |    (0, 1, 3) and (1, 2, 5) meeting only at the survivor: a pinch.
    //  0 ---- 1 ---- 2
    N2Mesh mesh(mstest::MakeGrid(2, 1));
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    ASSERT_EQ(s.Prepare(mesh.mesh.get(), &mesh.edges, 1, &queue), 1);
    const MeshState before = Capture(*mesh.mesh);
    EXPECT_FALSE(s.ContractPair(s.FindPair(mesh.Vertex(1), mesh.Vertex(4)), &queue));
    EXPECT_TRUE(Capture(*mesh.mesh) == before);
    s.Release(&queue);

    // And a whole run on the same strip never pinches it.
    RunResult run = SimplifyCopy(mstest::MakeGrid(2, 1), 0, 1);
    EXPECT_TRUE(MeshProblems(*run.mesh->mesh).empty())
        << mstest::Describe(MeshProblems(*run.mesh->mesh));
}

TEST(N2SoundBehaviour, TwoBorderSidesAreNeverGluedTogether)
{
    //            O2
    //           /  \           A ring around the triangular hole (I0, I1, I2). Contracting
    //          / I2 \          the hole's side I0-I1 to its midpoint collapses (O0, I1, I0)
    //         / /  \ \         and would glue the hole's other two sides into one, closing
    //        / I0--I1 \        the hole while both triangles still saw a border there.
    //      O0 -------- O1
    mstest::IndexedMesh ring;
    ring.positions = {P(0, 0), P(6, 0), P(3, 5), P(2, 1), P(4, 1), P(3.5, 3)};
    enum { O0, O1, O2, I0, I1, I2 };
    ring.triangles = {{O0, O1, I1}, {O0, I1, I0}, {O1, O2, I2},
                      {O1, I2, I1}, {O2, O0, I0}, {O2, I0, I2}};
    N2Mesh mesh(ring);
    ASSERT_EQ(mstest::EulerCharacteristic(*mesh.mesh), 0);
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    ASSERT_EQ(s.Prepare(mesh.mesh.get(), &mesh.edges, 1, &queue), 1);
    MO::VertPair_n2* side = s.FindPair(mesh.Vertex(I0), mesh.Vertex(I1));
    side->target.position = P(3, 1);  // nothing turns over: only the gluing is wrong
    const MeshState before = Capture(*mesh.mesh);
    EXPECT_FALSE(s.ContractPair(side, &queue));
    EXPECT_TRUE(Capture(*mesh.mesh) == before);
    s.Release(&queue);

    // Whole runs keep the hole open.
    for (int mode : {1, 2}) {
        RunResult run = SimplifyCopy(ring, 0, mode);
        EXPECT_EQ(mstest::EulerCharacteristic(*run.mesh->mesh), 0);
        EXPECT_TRUE(MeshProblems(*run.mesh->mesh).empty())
            << mstest::Describe(MeshProblems(*run.mesh->mesh));
    }
}

TEST(N2SoundBehaviour, FlatBorderTriangleHoldingAFanTogetherStays)
{
    //   P2 ------- P1         The survivor S (below A) is moved to (0, 1), onto the border side
    //    | \     / |          P2-P1: (A, P1, P2) becomes (S, P1, P2), flat, on the border. Its
    //  L  \  \ /  /  R        removal would leave S with (S, R, P1) and (S, P2, L) meeting only
    //   `--- A ---'           at S, so it stays (flat), as one with a too short side does.
    //        |
    //        S
    mstest::IndexedMesh fan;
    fan.positions = {P(0, 0), P(2, 0), P(1, 1), P(-1, 1), P(-2, 0), P(0, -1)};
    fan.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    N2Mesh mesh(fan);
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    ASSERT_EQ(s.Prepare(mesh.mesh.get(), &mesh.edges, 1, &queue), 1);
    MO::VertPair_n2* pair = s.FindPair(mesh.Vertex(5), mesh.Vertex(0));
    ASSERT_EQ(pair->vertex0, mesh.Vertex(5));
    pair->target.position = P(0, 1);
    EXPECT_TRUE(s.Step(pair, &queue));
    EXPECT_EQ(mesh.Tris(), 3);
    EXPECT_EQ(CountPinchedVertices(*mesh.mesh), 0);
    EXPECT_TRUE(MeshProblems(*mesh.mesh).empty()) << mstest::Describe(MeshProblems(*mesh.mesh));
    EXPECT_TRUE(s.CheckBookkeeping(&queue).empty()) << mstest::Describe(s.CheckBookkeeping(&queue));
    s.Release(&queue);
}

}  // namespace
}  // namespace n2test
