// Set-up: input checks, vertex classes, quadrics, pairs and their targets, index, normal repair.

#include <algorithm>
#include <cmath>
#include <set>

#include "WithAllTestsHarness.h"

namespace {

using MO::MeshSimplifierWithAllTests;
using wattest::Built;

class SetUpTest : public wattest::InTempDir {
protected:
    // Begins a run on b and runs the set-up into queue; returns its result.
    int Prepare(Built& b, unsigned mode)
    {
        EXPECT_TRUE(b.simplifier.BeginRun(b.mesh.get(), mode));
        const int result = b.simplifier.SetUp(&b.edges, queue);
        return result;
    }
    void TearDown() override
    {
        queue.Clear(false);
        InTempDir::TearDown();
    }
    MO::PriorityQueue queue;
};

// Fraction along vertex0 -> vertex1 at which the pair's target lies.
double TargetFraction(const MO::VertPairWithAllTests* p)
{
    const MO::Vec4& a = p->vertex0->position;
    const MO::Vec4& b = p->vertex1->position;
    const MO::Vec4& t = p->target.position;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return ((t.x - a.x) * dx + (t.y - a.y) * dy + (t.z - a.z) * dz) / (dx * dx + dy * dy + dz * dz);
}

TEST_F(SetUpTest, OnePairPerEdgeIndexedAndQueued)
{
    Built b(mstest::MakeGrid(3, 3));
    EXPECT_EQ(Prepare(b, 1), 1);
    EXPECT_EQ(b.simplifier.vertPairs.count, b.edges.count);
    EXPECT_EQ(static_cast<int>(b.simplifier.pairMap.size()), b.edges.count);
    EXPECT_EQ(mstest::Describe(b.simplifier.CheckBookkeeping(&queue)), "");
    // Keys are minus the target errors; on a flat grid every error is zero.
    for (MO::List::Node* n = b.simplifier.vertPairs.first; n; n = n->next) {
        auto* p = static_cast<MO::VertPairWithAllTests*>(n);
        EXPECT_EQ(p->key, -MeshSimplifierWithAllTests::VertexError(&p->target));
        EXPECT_NEAR(p->key, 0.0, 1e-20);
        EXPECT_EQ(b.simplifier.FindPair(p->vertex1, p->vertex0), p);
    }
    EXPECT_TRUE(b.simplifier.lockedVertices.empty());
    EXPECT_TRUE(b.simplifier.boundaryVertices.empty());  // mode 1 collects none
}

TEST_F(SetUpTest, BorderVerticesCollectedInModesTwoAndFour)
{
    for (unsigned mode : {2u, 4u}) {
        Built b(mstest::MakeGrid(3, 3));
        EXPECT_EQ(Prepare(b, mode), 1);
        std::set<int> border;
        for (MO::VertexWithAllTests* v : b.simplifier.boundaryVertices)
            border.insert(v->index);
        EXPECT_EQ(border, (std::set<int>{0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}));
        queue.Clear(false);
        b.simplifier.CleanUp(queue);
    }
}

TEST_F(SetUpTest, NonManifoldEdgeLocksBothEnds)
{
    Built b(mstest::MakeNonManifoldFin());
    EXPECT_EQ(Prepare(b, 1), 2);
    std::set<int> locked;
    for (MO::VertexWithAllTests* v : b.simplifier.lockedVertices)
        locked.insert(v->index);
    EXPECT_EQ(locked, (std::set<int>{5, 10}));
}

TEST_F(SetUpTest, DuplicateEdgeLocksItsVerticesAndIndexKeepsTheFirstPair)
{
    for (bool reversed : {false, true}) {
        Built b(mstest::MakeGrid(2, 2));
        auto* first = static_cast<MO::EdgeAbstract*>(b.edges.first);
        MO::EdgeAbstract* copy = b.factory.CreateEdge();
        copy->SetVertex0(reversed ? first->GetVertex1() : first->GetVertex0());
        copy->SetVertex1(reversed ? first->GetVertex0() : first->GetVertex1());
        b.edges.Append(copy);
        EXPECT_EQ(Prepare(b, 1), 2);
        EXPECT_EQ(b.simplifier.lockedVertices.size(), 2u);
        EXPECT_TRUE(b.simplifier.lockedVertices.count(
            static_cast<MO::VertexWithAllTests*>(first->GetVertex0())));
        EXPECT_EQ(b.simplifier.vertPairs.count, b.edges.count);
        auto* firstPair = static_cast<MO::VertPairWithAllTests*>(b.simplifier.vertPairs.first);
        auto* lastPair = static_cast<MO::VertPairWithAllTests*>(b.simplifier.vertPairs.last);
        EXPECT_EQ(b.simplifier.FindPair(firstPair->vertex0, firstPair->vertex1), firstPair);
        // The same key twice: the first pair keeps it. Reversed, both keys are distinct.
        EXPECT_EQ(b.simplifier.pairMap.count({lastPair->vertex0, lastPair->vertex1}), 1u);
        EXPECT_EQ(b.simplifier.pairMap.at({lastPair->vertex0, lastPair->vertex1}),
                  reversed ? lastPair : firstPair);
        EXPECT_EQ(static_cast<int>(b.simplifier.pairMap.size()),
                  reversed ? b.edges.count : b.edges.count - 1);
        queue.Clear(false);
        b.simplifier.CleanUp(queue);
    }
}

TEST_F(SetUpTest, DuplicateTriangleLocksItsCorners)
{
    mstest::IndexedMesh input = mstest::MakeGrid(2, 2);
    input.triangles.push_back(
        {input.triangles[2][1], input.triangles[2][2], input.triangles[2][0]});
    Built b(input);
    EXPECT_EQ(Prepare(b, 1), 2);
    std::set<int> locked;
    for (MO::VertexWithAllTests* v : b.simplifier.lockedVertices)
        locked.insert(v->index);
    EXPECT_EQ(locked, (std::set<int>{1, 2, 5}));
}

// --- Quadrics.

TEST_F(SetUpTest, FaceQuadricsVanishOnTheirPlane)
{
    Built b(mstest::MakeGrid(3, 3));
    Prepare(b, 1);
    MO::VertexWithAllTests probe;
    for (MO::List::Node* n = b.Mesh().vertices.first; n; n = n->next) {
        auto* v = static_cast<MO::VertexWithAllTests*>(n);
        probe.quadric = v->quadric;
        probe.position = MO::Vec4{v->position.x + 0.3, v->position.y - 0.2, 0.0, 1.0};
        EXPECT_NEAR(MeshSimplifierWithAllTests::VertexError(&probe), 0.0, 1e-24);
        probe.position.z = 0.5;  // each face plane adds 0.25
        EXPECT_NEAR(MeshSimplifierWithAllTests::VertexError(&probe), 0.25 * v->tris.size(), 1e-12);
    }
}

TEST_F(SetUpTest, BorderVertexGetsConstraintPlanesOnlyWhenBordersAreConstrained)
{
    // Moving corner vertex 1 (on the y = 0 border) across the border costs nothing in mode 1,
    // and the weighted constraint in mode 2.
    for (unsigned mode : {1u, 2u}) {
        Built b(mstest::MakeGrid(3, 3));
        Prepare(b, mode);
        MO::VertexWithAllTests probe;
        MO::VertexWithAllTests* v = b.Vertex(1);
        probe.quadric = v->quadric;
        probe.position = MO::Vec4{v->position.x, v->position.y - 0.1, 0.0, 1.0};
        const double error = MeshSimplifierWithAllTests::VertexError(&probe);
        if (mode == 1)
            EXPECT_NEAR(error, 0.0, 1e-20);
        else
            EXPECT_GT(error, 1e6);
        queue.Clear(false);
        b.simplifier.CleanUp(queue);
    }
}

// Sound behaviour: the constraint planes pass through the vertex moved along the triangle's
// normal, so they move with the mesh; planes through the bare normal vector would not.
TEST_F(SetUpTest, ConstraintQuadricDoesNotDependOnWhereTheMeshLies)
{
    const mstest::IndexedMesh grid = mstest::MakeWavyGrid(3, 3);
    const MO::Vec4 offsets[] = {{0, 0, 0, 1}, {10, -5, 3, 1}, {-250, 40, 1000, 1}};
    const MO::Vec4 moves[] = {{0.05, 0.0, 0.0, 1}, {0.0, -0.07, 0.02, 1}, {0.03, 0.03, 0.1, 1}};
    std::vector<double> reference;
    for (const MO::Vec4& offset : offsets) {
        Built b(mstest::Transformed(grid, 1.0, offset));
        Prepare(b, 2);
        std::vector<double> errors;
        for (int index : {0, 1, 2, 7, 13}) {
            MO::VertexWithAllTests* v = b.Vertex(index);
            ASSERT_TRUE(b.simplifier.boundaryVertices.count(v));
            for (const MO::Vec4& d : moves) {
                MO::VertexWithAllTests probe;
                probe.quadric = v->quadric;
                probe.position =
                    MO::Vec4{v->position.x + d.x, v->position.y + d.y, v->position.z + d.z, 1.0};
                errors.push_back(MeshSimplifierWithAllTests::VertexError(&probe));
            }
        }
        if (reference.empty()) {
            reference = errors;
        } else {
            for (std::size_t i = 0; i < errors.size(); ++i)
                EXPECT_NEAR(errors[i], reference[i], 1e-6 * std::fabs(reference[i]) + 1e-3)
                    << "offset (" << offset.x << ", " << offset.y << ", " << offset.z << ") probe "
                    << i;
        }
        queue.Clear(false);
        b.simplifier.CleanUp(queue);
    }
    // The probes really measure the constraint: moving off the border costs a lot.
    EXPECT_GT(*std::max_element(reference.begin(), reference.end()), 1e5);
}

// --- Pair targets.

// Sound behaviour: the search covers exactly the segment between the two vertices, as a fraction
// of it, so the target sits at the same fraction whatever the mesh's scale.
//
// The meshes start at size 100: the shared plane routine drops planes of triangles whose doubled
// area is below 1e-6, which would leave a mesh of size 0.001 without any quadric.
TEST_F(SetUpTest, TargetFractionDoesNotDependOnScale)
{
    for (auto make : {+[] { return mstest::MakeTetrahedron(100.0); },
                      +[] { return mstest::MakeSphere(5, 7, 100.0); }}) {
        std::vector<double> reference;
        for (double scale : {1.0, 0.001, 1000.0}) {
            Built b(mstest::Transformed(make(), scale, MO::Vec4{0, 0, 0, 1}));
            Prepare(b, 1);
            std::vector<double> fractions;
            for (MO::List::Node* n = b.simplifier.vertPairs.first; n; n = n->next) {
                const double f = TargetFraction(static_cast<MO::VertPairWithAllTests*>(n));
                EXPECT_GE(f, 0.0);
                EXPECT_LE(f, 1.0);
                fractions.push_back(f);
            }
            if (reference.empty()) {
                reference = fractions;
            } else {
                ASSERT_EQ(fractions.size(), reference.size());
                for (std::size_t i = 0; i < fractions.size(); ++i)
                    EXPECT_NEAR(fractions[i], reference[i], 1e-5)
                        << "scale " << scale << " pair " << i;
            }
            queue.Clear(false);
            b.simplifier.CleanUp(queue);
        }
    }
}

struct SegmentCase {
    double length;
    double minimumAt;  // fraction of the segment where the error is least
};

class UpdatePairTest : public ::testing::TestWithParam<SegmentCase> {};

// Error = squared distance to the plane x = minimumAt * length, perpendicular to the segment.
TEST_P(UpdatePairTest, FindsTheLeastErrorOnTheSegment)
{
    const SegmentCase c = GetParam();
    MO::VertexWithAllTests a;
    MO::VertexWithAllTests b;
    a.position = MO::Vec4{0, 0, 0, 1};
    b.position = MO::Vec4{c.length, 0, 0, 1};
    const MO::Mat4 q =
        MeshSimplifierWithAllTests::PlaneQuadric(MO::Vec4{1.0, 0.0, 0.0, -c.minimumAt * c.length});
    a.quadric = q;
    b.quadric = MO::Mat4{};
    MO::VertPairWithAllTests pair;
    pair.vertex0 = &a;
    pair.vertex1 = &b;
    wattest::TestableSimplifierWithAllTests s(nullptr);
    s.UpdatePair(&pair);
    const double expected = std::min(std::max(c.minimumAt, 0.0), 1.0);
    EXPECT_NEAR(TargetFraction(&pair), expected, 2e-6);
    EXPECT_EQ(pair.target.position.w, 1.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pair.target.quadric.m[i], q.m[i]);
}

INSTANTIATE_TEST_SUITE_P(WithAllTests, UpdatePairTest,
                         ::testing::Values(SegmentCase{1.0, 0.3}, SegmentCase{0.001, 0.3},
                                           SegmentCase{1000.0, 0.3}, SegmentCase{0.5, 0.75},
                                           SegmentCase{2.0, 0.25}, SegmentCase{3.0, 1.0},
                                           SegmentCase{3.0, 2.0}, SegmentCase{1e-4, 0.9}));

TEST(UpdatePairCoincident, GivesVertexZeroPosition)
{
    MO::VertexWithAllTests a;
    MO::VertexWithAllTests b;
    a.position = MO::Vec4{0.25, -3.0, 7.0, 1};
    b.position = a.position;
    a.quadric = MeshSimplifierWithAllTests::PlaneQuadric(MO::Vec4{0, 0, 1, -10});
    b.quadric = MO::Mat4{};
    MO::VertPairWithAllTests pair;
    pair.vertex0 = &a;
    pair.vertex1 = &b;
    wattest::TestableSimplifierWithAllTests s(nullptr);
    s.UpdatePair(&pair);
    EXPECT_EQ(pair.target.position.x, 0.25);
    EXPECT_EQ(pair.target.position.y, -3.0);
    EXPECT_EQ(pair.target.position.z, 7.0);
    EXPECT_EQ(pair.target.position.w, 1.0);
}

// --- Normal repair.

//      3
//    /   \       triangle 0 = (0, 1, 2) has no area (2 lies on side 0-1) and a border side,
//   0--2--1      so the set-up deletes it with the pair of that side; 4 and 5 hang off
//                vertex 1 in a flat triangle of their own and are deleted with it.
TEST_F(SetUpTest, ZeroNormalTrianglesOnTheBorderAreDeleted)
{
    mstest::IndexedMesh input;
    input.positions = {{0, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 1},
                       {1, 1, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}};
    input.triangles = {{0, 1, 2}, {1, 3, 2}, {2, 3, 0}, {1, 4, 5}};
    Built b(input);
    EXPECT_EQ(Prepare(b, 2), 1);
    EXPECT_EQ(b.mesh->GetTriList()->count, 2);
    EXPECT_EQ(b.Tri(0), nullptr);
    EXPECT_EQ(b.Tri(3), nullptr);
    EXPECT_EQ(b.Vertex(4), nullptr);
    EXPECT_EQ(b.Vertex(5), nullptr);
    EXPECT_EQ(b.simplifier.FindPair(b.Vertex(0), b.Vertex(1)), nullptr);
    EXPECT_NE(b.simplifier.FindPair(b.Vertex(1), b.Vertex(2)), nullptr);
    EXPECT_EQ(mstest::Describe(wattest::AllProblems(b, &queue)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckBordersLinked(*b.mesh)), "");
}

TEST_F(SetUpTest, ZeroNormalInsideTakesTheMeanOfItsNeighbours)
{
    // A closed sphere with one triangle squashed onto one of its sides.
    mstest::IndexedMesh input = mstest::MakeSphere(4, 6);
    const auto tri = input.triangles[8];
    input.positions[static_cast<std::size_t>(tri[2])] =
        MO::Vec4{0.5 * (input.positions[static_cast<std::size_t>(tri[0])].x +
                        input.positions[static_cast<std::size_t>(tri[1])].x),
                 0.5 * (input.positions[static_cast<std::size_t>(tri[0])].y +
                        input.positions[static_cast<std::size_t>(tri[1])].y),
                 0.5 * (input.positions[static_cast<std::size_t>(tri[0])].z +
                        input.positions[static_cast<std::size_t>(tri[1])].z),
                 1.0};
    Built b(input);
    MO::TriWithAllTests* flat = b.Tri(8);
    ASSERT_EQ(flat->normal.x * flat->normal.x + flat->normal.y * flat->normal.y +
                  flat->normal.z * flat->normal.z,
              0.0);
    Prepare(b, 1);
    ASSERT_EQ(b.Tri(8), flat);
    MO::Vec4 sum{0, 0, 0, 1};
    for (MO::DualTriGraph::Node* link : flat->adjacent) {
        const MO::Vec4& n = *MO::TriAbstract::FromGraphNode(link)->GetNormal();
        sum.x += n.x;
        sum.y += n.y;
        sum.z += n.z;
    }
    const double length = MO::Length3(sum);
    EXPECT_NEAR(flat->normal.x, sum.x / length, 1e-15);
    EXPECT_NEAR(flat->normal.y, sum.y / length, 1e-15);
    EXPECT_NEAR(flat->normal.z, sum.z / length, 1e-15);
    EXPECT_EQ(flat->normal.w, 1.0);
}

}  // namespace
