// The simplifier's steps one by one: input checks, vertex classes, quadrics, pairs and targets,
// contraction with undo, and topology repair.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "N2TestSupport.h"

namespace n2test {
namespace {

using MO::Vec4;

Vec4 P(double x, double y, double z = 0.0)
{
    return Vec4{x, y, z, 1.0};
}

double ErrorAt(const MO::Vertex_n2& v, const Vec4& p)
{
    MO::Vertex_n2 probe;
    probe.quadric = v.quadric;
    probe.position = p;
    return MO::MeshSimplifier_n2::VertexError(probe);
}

// A simplifier set up on a mesh, with its queue, released at the end.
struct Prepared {
    Prepared(const mstest::IndexedMesh& input, int mode,
             MO::SimplifierQuality quality = MO::SimplifierQuality::kStandard)
        : mesh(input)
    {
        simplifier.SetQuality(quality);
        status = simplifier.Prepare(mesh.mesh.get(), &mesh.edges, mode, &queue);
    }
    ~Prepared() { simplifier.Release(&queue); }
    MO::VertPair_n2* Pair(int i, int j)
    {
        return simplifier.FindPair(mesh.Vertex(i), mesh.Vertex(j));
    }
    std::vector<std::string> Bookkeeping() { return simplifier.CheckBookkeeping(&queue); }

    N2Mesh mesh;
    TestableSimplifier_n2 simplifier;
    MO::PriorityQueue queue;
    std::int32_t status = -1;
};

// --- Input checks and vertex classes ---

TEST(N2Checks, RepeatedCornerInAnyPositionFails)
{
    for (const std::array<int, 3>& corners :
         {std::array<int, 3>{0, 0, 1}, std::array<int, 3>{0, 1, 0}, std::array<int, 3>{1, 0, 0}}) {
        mstest::IndexedMesh mesh = mstest::MakeGrid(2, 2);
        mesh.triangles.push_back(corners);
        N2Mesh input(mesh);
        TestableSimplifier_n2 s;
        s.Attach(input.mesh.get(), 1);
        EXPECT_FALSE(s.CheckTriangles());
    }
    N2Mesh good(mstest::MakeGrid(2, 2));
    TestableSimplifier_n2 s;
    s.Attach(good.mesh.get(), 1);
    EXPECT_TRUE(s.CheckTriangles());
}

TEST(N2Checks, EdgeOfThreeTrianglesIsNonManifoldAndEdgeOfTwoIsNot)
{
    N2Mesh fin(mstest::MakeNonManifoldFin());
    TestableSimplifier_n2 s;
    s.Attach(fin.mesh.get(), 1);
    EXPECT_TRUE(s.MarkNonManifoldEdges(&fin.edges));
    // The side was first seen as (10, 5) in triangle (5, 6, 10): the edge's ends in edge order.
    const std::list<MO::Vertex_n2*> expected{fin.Vertex(10), fin.Vertex(5)};
    EXPECT_EQ(s.defectVertices, expected);

    N2Mesh grid(mstest::MakeGrid(3, 3));
    TestableSimplifier_n2 t;
    t.Attach(grid.mesh.get(), 1);
    EXPECT_FALSE(t.MarkNonManifoldEdges(&grid.edges));
    EXPECT_TRUE(t.defectVertices.empty());
}

TEST(N2Checks, ThreeCopiesOfAnEdgeAppendTwiceAndLockTwoVertices)
{
    N2Mesh grid(mstest::MakeGrid(2, 2));
    grid.AddEdge(0, 1);
    grid.AddEdge(1, 0);
    TestableSimplifier_n2 s;
    s.Attach(grid.mesh.get(), 1);
    EXPECT_TRUE(s.MarkDuplicateEdges(&grid.edges));
    EXPECT_EQ(s.defectVertices.size(), 4u);
    s.LockDefectVertices();
    EXPECT_EQ(s.lockedVertices, (std::set<MO::Vertex_n2*>{grid.Vertex(0), grid.Vertex(1)}));

    MO::List empty;
    EXPECT_FALSE(s.MarkDuplicateEdges(&empty));
}

TEST(N2Checks, TrianglesWithTheSameCornersInAnotherOrderAreDuplicates)
{
    mstest::IndexedMesh mesh = mstest::MakeGrid(2, 2);
    mesh.triangles.push_back({4, 1, 0});  // triangle 0 is (0, 1, 4)
    N2Mesh input(mesh);
    TestableSimplifier_n2 s;
    s.Attach(input.mesh.get(), 1);
    EXPECT_TRUE(s.MarkDuplicateTris());
    EXPECT_EQ(s.defectVertices.size(), 3u);

    N2Mesh grid(mstest::MakeGrid(2, 2));
    TestableSimplifier_n2 t;
    t.Attach(grid.mesh.get(), 1);
    EXPECT_FALSE(t.MarkDuplicateTris());
}

TEST(N2Checks, BoundaryVerticesAreTheOutlineOnlyAndOnlyInModesTwoAndFour)
{
    for (int mode : {1, 2, 4}) {
        Prepared p(mstest::MakeGrid(3, 3), mode);
        ASSERT_EQ(p.status, 1);
        std::set<int> border;
        for (MO::Vertex_n2* v : p.simplifier.boundaryVertices)
            border.insert(v->index);
        if (mode == 1) {
            EXPECT_TRUE(border.empty());
        } else {
            EXPECT_EQ(border, (std::set<int>{0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}));
        }
    }
}

// --- Quadrics ---

TEST(N2Quadrics, ModeOneGivesBorderVerticesFacePlanesOnly)
{
    Prepared p(mstest::MakeGrid(3, 3), 1);
    MO::Vertex_n2* corner = p.mesh.Vertex(0);  // two triangles, both in z = 0
    MO::Mat4 expected = MO::MeshSimplifier_n2::PlaneQuadric(Vec4{0, 0, 1, 0});
    MO::Mat4Scale(expected, 2.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(corner->quadric.m[i], expected.m[i]) << "entry " << i;
}

// Best weighs each face plane by its triangle's area over the mean area: a fold of a small and a
// large triangle gives their shared vertex one plane of weight 2/3 and one of 4/3.
TEST(N2Quadrics, BestWeighsFacePlanesByAreaWithMeanWeightOne)
{
    mstest::IndexedMesh fold;
    fold.positions = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, -2)};
    fold.triangles = {{0, 1, 2}, {0, 3, 1}};  // areas 1/2 (z = 0) and 1 (y = 0)
    for (const auto quality : {MO::SimplifierQuality::kStandard, MO::SimplifierQuality::kBest}) {
        Prepared p(fold, 1, quality);
        const bool best = quality == MO::SimplifierQuality::kBest;
        MO::Mat4 expected = MO::MeshSimplifier_n2::PlaneQuadric(Vec4{0, 0, 1, 0});
        MO::Mat4Scale(expected, best ? 2.0 / 3.0 : 1.0);
        MO::Mat4 side = MO::MeshSimplifier_n2::PlaneQuadric(Vec4{0, 1, 0, 0});
        MO::Mat4Scale(side, best ? 4.0 / 3.0 : 1.0);
        MO::Mat4AddInPlace(expected, side);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.mesh.Vertex(0)->quadric.m[i], expected.m[i], 1e-15)
                << "entry " << i << (best ? " best" : " standard");
    }
}

TEST(N2Quadrics, ConstrainedVerticesResistMovingInTheirPlane)
{
    struct Case {
        const char* name;
        mstest::IndexedMesh mesh;
        int mode;
        int vertex;
        bool constrained;
    };
    const Case cases[] = {
        {"border vertex, mode 1", mstest::MakeGrid(3, 3), 1, 1, false},
        {"border vertex, mode 2", mstest::MakeGrid(3, 3), 2, 1, true},
        {"border vertex, mode 4", mstest::MakeGrid(3, 3), 4, 1, true},
        {"interior vertex, mode 2", mstest::MakeGrid(3, 3), 2, 5, false},
        {"locked vertex, mode 1", mstest::MakeNonManifoldFin(), 1, 6, false},
        {"locked vertex, mode 1", mstest::MakeNonManifoldFin(), 1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.vertex));
        Prepared p(c.mesh, c.mode);
        const MO::Vertex_n2& v = *p.mesh.Vertex(c.vertex);
        const Vec4 moved = P(v.position.x + 0.01, v.position.y + 0.02, v.position.z);
        const double error = ErrorAt(v, moved);
        if (c.constrained)
            EXPECT_GT(error, 1e4);
        else
            EXPECT_EQ(error, 0.0);  // in-plane moves cost nothing on a flat mesh
    }
}

TEST(N2Quadrics, VertexWithoutTrianglesKeepsAZeroQuadric)
{
    mstest::IndexedMesh mesh = mstest::MakeGrid(2, 2);
    mesh.positions.push_back(P(5, 5, 5));
    N2Mesh input(mesh);
    TestableSimplifier_n2 s;
    s.Attach(input.mesh.get(), 2);
    input.Vertex(9)->quadric.m[3] = 42.0;  // garbage that InitQuadrics must clear
    s.InitQuadrics();
    for (double entry : input.Vertex(9)->quadric.m)
        EXPECT_EQ(entry, 0.0);
}

TEST(N2Quadrics, PlaneQuadricAndVertexError)
{
    const MO::Mat4 q = MO::MeshSimplifier_n2::PlaneQuadric(Vec4{0, 0, 1, -2});
    EXPECT_EQ(q.m[4 * 2 + 2], 1.0);
    EXPECT_EQ(q.m[4 * 2 + 3], -2.0);
    EXPECT_EQ(q.m[4 * 3 + 2], -2.0);
    EXPECT_EQ(q.m[4 * 3 + 3], 4.0);
    MO::Vertex_n2 v;
    v.quadric = q;
    v.position = P(7, -3, 5);
    EXPECT_EQ(MO::MeshSimplifier_n2::VertexError(v), 9.0);  // squared distance to z = 2
}

// --- Pairs, target and cost ---

// Two free vertices along x, length apart, whose summed quadric is the plane x = minimumAt.
struct LonePair {
    LonePair(double length, double minimumAt)
    {
        a.position = P(0, 0, 0);
        b.position = P(length, 0, 0);
        const MO::Mat4 plane = MO::MeshSimplifier_n2::PlaneQuadric(Vec4{1, 0, 0, -minimumAt});
        a.quadric = plane;  // split the quadric over both ends
        MO::Mat4Scale(a.quadric, 0.25);
        b.quadric = plane;
        MO::Mat4Scale(b.quadric, 0.75);
        pair.vertex0 = &a;
        pair.vertex1 = &b;
        pair.UpdatePair();
    }
    double Fraction() const { return FractionAlong(a.position, b.position, pair.target.position); }
    MO::Vertex_n2 a;
    MO::Vertex_n2 b;
    MO::VertPair_n2 pair;
};

TEST(N2Pairs, TargetMinimisesTheErrorOnTheSegmentWhateverItsLength)
{
    for (double length : {0.5, 1.0, 3.0}) {
        SCOPED_TRACE(length);
        EXPECT_NEAR(LonePair(length, 0.3 * length).Fraction(), 0.3, 1e-6);
        EXPECT_NEAR(LonePair(length, 0.8 * length).Fraction(), 0.8, 1e-6);
        // A minimum beyond vertex1 is not followed off the segment.
        EXPECT_NEAR(LonePair(length, 3.0 * length).Fraction(), 1.0, 1e-6);
        EXPECT_NEAR(LonePair(length, -2.0 * length).Fraction(), 0.0, 1e-6);
    }
    LonePair lone(2.0, 1.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(lone.pair.TargetQuadric().m[i], lone.a.quadric.m[i] + lone.b.quadric.m[i]);
    EXPECT_EQ(lone.pair.target.position.w, 1.0);
}

TEST(N2Pairs, TargetQuadricIsTheOneOfTheLastUpdateAfterAVertexQuadricChanges)
{
    LonePair lone(2.0, 1.0);
    const MO::Mat4 updated = lone.pair.TargetQuadric();
    lone.pair.KeepTargetQuadric();
    MO::Mat4Scale(lone.b.quadric, 3.0);  // as a flip changes a corner's quadric
    lone.pair.KeepTargetQuadric();       // a second keep holds on to the first
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(lone.pair.TargetQuadric().m[i], updated.m[i]);

    MO::VertPair_n2 saved;
    saved.CopyFrom(lone.pair);
    lone.pair.UpdatePair();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(lone.pair.TargetQuadric().m[i], lone.a.quadric.m[i] + lone.b.quadric.m[i]);
        EXPECT_EQ(saved.TargetQuadric().m[i], updated.m[i]);  // a copy keeps it too
    }
}

TEST(N2Pairs, FlatRegionPutsTheTargetAtTheLowEndsFinalBracket)
{
    // Zero error everywhere: every comparison is a tie, which moves the upper end down.
    LonePair flat(1.0, 0.0);
    flat.a.quadric = MO::Mat4{};
    flat.b.quadric = MO::Mat4{};
    flat.pair.UpdatePair();
    EXPECT_GT(flat.Fraction(), 0.0);
    EXPECT_LT(flat.Fraction(), 1e-6);
}

TEST(N2Pairs, CoincidentVerticesTargetVertexZero)
{
    LonePair coincident(1.0, 0.5);
    coincident.b.position = coincident.a.position = P(1.5, -2, 4);
    coincident.pair.UpdatePair();
    EXPECT_EQ(coincident.pair.target.position.x, 1.5);
    EXPECT_EQ(coincident.pair.target.position.y, -2.0);
    EXPECT_EQ(coincident.pair.target.position.z, 4.0);
}

TEST(N2Pairs, OnePairPerEdgeIndexedQueuedAndFoundEitherWay)
{
    Prepared p(mstest::MakeTetrahedron(), 1);
    EXPECT_EQ(p.simplifier.vertPairs.count, 6);
    EXPECT_EQ(p.simplifier.pairMap.size(), 6u);
    EXPECT_TRUE(p.Bookkeeping().empty()) << mstest::Describe(p.Bookkeeping());
    MO::VertPair_n2* forward = p.Pair(0, 2);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(p.Pair(2, 0), forward);
    EXPECT_EQ(p.simplifier.FindPair(nullptr, p.mesh.Vertex(0)), nullptr);
    EXPECT_EQ(p.simplifier.FindPair(p.mesh.Vertex(1), nullptr), nullptr);
    // Keys are minus the costs, in standard the errors.
    for (MO::List::Node* n = p.simplifier.vertPairs.first; n; n = n->next) {
        auto* pair = static_cast<MO::VertPair_n2*>(n);
        EXPECT_EQ(pair->key, -p.simplifier.PairCost(*pair));
        EXPECT_EQ(pair->key, -MO::MeshSimplifier_n2::PairError(*pair));
    }
}

// On a flat grid every pair costs nothing; best then takes the short sides before the
// diagonals, so that no vertex swallows its neighbourhood.
TEST(N2Pairs, BestKeysAddAHairOfTheSquaredLengthSoShortPairsOfNoErrorGoFirst)
{
    Prepared p(mstest::MakeGrid(4, 4), 1, MO::SimplifierQuality::kBest);
    for (MO::List::Node* n = p.simplifier.vertPairs.first; n; n = n->next) {
        auto* pair = static_cast<MO::VertPair_n2*>(n);
        const double length2 = MO::Distance2(pair->vertex0->position, pair->vertex1->position);
        EXPECT_EQ(pair->key, -(MO::MeshSimplifier_n2::PairError(*pair) + 1e-9 * length2));
    }
    const auto* first = MO::VertPair_n2::FromQueueNode(p.queue.root);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(MO::Distance2(first->vertex0->position, first->vertex1->position), 0.0625);
}

TEST(N2Pairs, DuplicateEdgeMakesTwoQueuedPairsOfWhichOnlyTheFirstIsIndexed)
{
    mstest::IndexedMesh grid = mstest::MakeGrid(2, 2);
    N2Mesh input(grid);
    input.AddEdge(1, 0);
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    EXPECT_EQ(s.Prepare(input.mesh.get(), &input.edges, 1, &queue), 2);
    std::vector<MO::VertPair_n2*> joining;
    for (MO::VertPair_n2* p : input.Vertex(0)->pairs)
        if (p->vertex0 == input.Vertex(1) || p->vertex1 == input.Vertex(1))
            joining.push_back(p);
    ASSERT_EQ(joining.size(), 2u);
    EXPECT_EQ(s.FindPair(input.Vertex(0), input.Vertex(1)), joining[0]);
    EXPECT_TRUE(s.CheckBookkeeping(&queue).empty()) << mstest::Describe(s.CheckBookkeeping(&queue));
    s.Release(&queue);
}

// --- The bookkeeping check itself ---

TEST(N2Bookkeeping, CheckFindsBrokenBookkeeping)
{
    struct Breakage {
        const char* name;
        void (*apply)(Prepared&);
        void (*undo)(Prepared&);
    };
    static MO::Vertex_n2 stranger;
    const Breakage breakages[] = {
        {"pair missing from its vertex", [](Prepared& p) { p.mesh.Vertex(0)->pairs.pop_front(); },
         nullptr},
        {"pair listed twice",
         [](Prepared& p) { p.mesh.Vertex(0)->pairs.push_back(p.mesh.Vertex(0)->pairs.front()); },
         [](Prepared& p) { p.mesh.Vertex(0)->pairs.pop_back(); }},
        {"index under a wrong key",
         [](Prepared& p) {
             p.simplifier.pairMap.begin()->second = std::next(p.simplifier.pairMap.begin())->second;
         },
         nullptr},
        {"pair out of the queue", [](Prepared& p) { p.queue.Remove(p.Pair(0, 1), false); },
         nullptr},
        {"locked vertex not in the mesh",
         [](Prepared& p) { p.simplifier.lockedVertices.insert(&stranger); },
         [](Prepared& p) { p.simplifier.lockedVertices.clear(); }},
    };
    for (const Breakage& b : breakages) {
        SCOPED_TRACE(b.name);
        Prepared p(mstest::MakeGrid(2, 2), 2);
        ASSERT_TRUE(p.Bookkeeping().empty());
        b.apply(p);
        EXPECT_FALSE(p.Bookkeeping().empty());
        if (b.undo)
            b.undo(p);
        else
            p.simplifier.pairMap.clear();  // leave a state the release can handle
        if (std::string(b.name) == "pair out of the queue")
            p.queue.Clear(false);
    }
}

// --- Contraction ---

// Corner positions, quadrics, triangle and pair lists of a vertex.
struct VertexState {
    explicit VertexState(const MO::Vertex_n2& v)
        : position(v.position), quadric(v.quadric), tris(v.tris), pairs(v.pairs), index(v.index)
    {
    }
    bool operator==(const VertexState& o) const
    {
        return position.x == o.position.x && position.y == o.position.y &&
               position.z == o.position.z && position.w == o.position.w &&
               std::equal(std::begin(quadric.m), std::end(quadric.m), std::begin(o.quadric.m)) &&
               tris == o.tris && pairs == o.pairs && index == o.index;
    }
    Vec4 position;
    MO::Mat4 quadric;
    MO::TriList tris;
    MO::PointerList<MO::VertPair_n2*> pairs;
    int index;
};

TEST(N2Contract, InteriorEdgeOfAClosedMeshLosesItsTwoTriangles)
{
    Prepared p(mstest::MakeSphere(6, 8), 1);
    const int before = p.mesh.Tris();
    MO::VertPair_n2* pair = p.Pair(9, 10);  // on the second ring
    ASSERT_NE(pair, nullptr);
    MO::Vertex_n2* a = pair->vertex0;
    EXPECT_TRUE(p.simplifier.Step(pair, &p.queue));
    EXPECT_EQ(p.mesh.Tris(), before - 2);
    EXPECT_TRUE(MeshProblems(*p.mesh.mesh).empty()) << mstest::Describe(MeshProblems(*p.mesh.mesh));
    EXPECT_TRUE(mstest::CheckClosedManifold(*p.mesh.mesh).empty());
    EXPECT_TRUE(p.Bookkeeping().empty()) << mstest::Describe(p.Bookkeeping());
    // One pair per neighbour: those B shared with A were dropped, the others moved to A.
    std::set<MO::Vertex_n2*> others;
    for (MO::VertPair_n2* q : a->pairs)
        EXPECT_TRUE(others.insert(q->vertex0 == a ? q->vertex1 : q->vertex0).second);
    EXPECT_EQ(others.size(), a->tris.size());
}

TEST(N2Contract, RefusedContractionRestoresEverything)
{
    Prepared p(mstest::MakeSphere(6, 8), 1);
    MO::VertPair_n2* pair = p.Pair(9, 10);
    ASSERT_NE(pair, nullptr);
    // Through the centre and out the other side: the fan turns over.
    const Vec4& a = pair->vertex0->position;
    pair->target.position = P(-3 * a.x, -3 * a.y, -3 * a.z);
    const MeshState mesh = Capture(*p.mesh.mesh);
    const VertexState a0(*pair->vertex0);
    const VertexState b0(*pair->vertex1);
    const std::size_t indexed = p.simplifier.pairMap.size();
    EXPECT_FALSE(p.simplifier.ContractPair(pair, &p.queue));
    EXPECT_TRUE(Capture(*p.mesh.mesh) == mesh);
    EXPECT_TRUE(VertexState(*pair->vertex0) == a0);
    EXPECT_TRUE(VertexState(*pair->vertex1) == b0);
    EXPECT_EQ(p.simplifier.pairMap.size(), indexed);
    EXPECT_TRUE(p.Bookkeeping().empty()) << mstest::Describe(p.Bookkeeping());
}

// Lifting an interior vertex of a flat grid steeply turns its triangles by 60 to 80 degrees,
// never over: standard takes it, best refuses it and leaves everything as it was.
TEST(N2Contract, BestRefusesTurningATriangleByMoreThanSixtyDegrees)
{
    for (auto quality : {MO::SimplifierQuality::kStandard, MO::SimplifierQuality::kBest}) {
        SCOPED_TRACE(static_cast<int>(quality));
        Prepared p(mstest::MakeGrid(4, 4), 1, quality);
        MO::VertPair_n2* pair = p.Pair(6, 7);  // interior, spacing 0.25
        ASSERT_NE(pair, nullptr);
        const Vec4& a = pair->vertex0->position;
        pair->target.position = P(a.x, a.y, 0.5);
        const MeshState mesh = Capture(*p.mesh.mesh);
        const bool contracted = p.simplifier.ContractPair(pair, &p.queue);
        EXPECT_EQ(contracted, quality == MO::SimplifierQuality::kStandard);
        if (!contracted) {
            EXPECT_TRUE(Capture(*p.mesh.mesh) == mesh);
        }
    }
}

TEST(N2Contract, TetrahedronRefusesEveryEdgeAndStaysAsItWas)
{
    Prepared p(mstest::MakeTetrahedron(), 1);
    const MeshState before = Capture(*p.mesh.mesh);
    for (MO::List::Node* n = p.simplifier.vertPairs.first; n; n = n->next) {
        auto* pair = static_cast<MO::VertPair_n2*>(n);
        EXPECT_FALSE(p.simplifier.ContractPair(pair, &p.queue));
        EXPECT_TRUE(Capture(*p.mesh.mesh) == before);
    }
}

TEST(N2Contract, ModeFourRefusesAPairTouchingTheBorder)
{
    Prepared p(mstest::MakeWavyGrid(3, 3), 4);
    const MeshState before = Capture(*p.mesh.mesh);
    for (auto [i, j] : {std::pair<int, int>{5, 1}, {1, 2}, {6, 2}}) {  // interior-border, border
        MO::VertPair_n2* pair = p.Pair(i, j);
        ASSERT_NE(pair, nullptr);
        EXPECT_FALSE(p.simplifier.ContractPair(pair, &p.queue));
        EXPECT_TRUE(Capture(*p.mesh.mesh) == before);
    }
}

TEST(N2Contract, SideCarriedFourTimesIsRefused)
{
    // Two vertices of one ring, two apart: both see the vertex between them and its ring
    // neighbours, so merging them would give shared sides four triangles.
    N2Mesh mesh(mstest::MakeSphere(6, 8));
    mesh.AddEdge(9, 11);
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    ASSERT_EQ(s.Prepare(mesh.mesh.get(), &mesh.edges, 1, &queue), 1);
    const MeshState before = Capture(*mesh.mesh);
    MO::VertPair_n2* pair = s.FindPair(mesh.Vertex(9), mesh.Vertex(11));
    pair->target.position = pair->vertex0->position;  // no turn-over: only the side count refuses
    EXPECT_FALSE(s.ContractPair(pair, &queue));
    EXPECT_TRUE(Capture(*mesh.mesh) == before);
    s.Release(&queue);
}

TEST(N2Contract, PairWithoutACommonTriangleCollapsesNothing)
{
    N2Mesh mesh(mstest::MakeWavyGrid(4, 4));
    mesh.AddEdge(6, 8);  // two interior vertices of one row, two apart
    TestableSimplifier_n2 s;
    MO::PriorityQueue queue;
    ASSERT_EQ(s.Prepare(mesh.mesh.get(), &mesh.edges, 1, &queue), 1);
    const int before = mesh.Tris();
    s.Step(s.FindPair(mesh.Vertex(6), mesh.Vertex(8)), &queue);
    EXPECT_EQ(mesh.Tris(), before);
    EXPECT_TRUE(MeshProblems(*mesh.mesh).empty()) << mstest::Describe(MeshProblems(*mesh.mesh));
    EXPECT_TRUE(s.CheckBookkeeping(&queue).empty());
    s.Release(&queue);
}

TEST(N2Contract, RedundantPairGoesAndAFarVertexLeftWithoutTrianglesWithIt)
{
    //  3 ---- 4 ---- 5
    //  |    / |    / |
    //  |  /   |  /   |
    //  0 ---- 1 ---- 2
    // Contracting the pair (5, 1) collapses (1, 2, 5) and (1, 5, 4): vertex 2 keeps no triangle,
    // its pair (1, 2) is redundant with (2, 5), so vertex 2 goes with all its pairs.
    Prepared p(mstest::MakeGrid(2, 1), 1);
    MO::VertPair_n2* pair = p.Pair(5, 1);
    ASSERT_EQ(pair->vertex0, p.mesh.Vertex(5));
    EXPECT_TRUE(p.simplifier.Step(pair, &p.queue));
    EXPECT_EQ(p.mesh.Tris(), 2);
    EXPECT_EQ(p.mesh.Vertex(1), nullptr);  // the removed vertex
    EXPECT_EQ(p.mesh.Vertex(2), nullptr);  // the vertex left without triangles
    EXPECT_EQ(p.mesh.Vertices(), 4);
    EXPECT_NE(p.Pair(5, 4), nullptr);
    EXPECT_NE(p.Pair(5, 0), nullptr);  // moved from (0, 1)
    EXPECT_TRUE(MeshProblems(*p.mesh.mesh).empty()) << mstest::Describe(MeshProblems(*p.mesh.mesh));
    EXPECT_TRUE(p.Bookkeeping().empty()) << mstest::Describe(p.Bookkeeping());
}

// --- Topology repair ---

// Border P0-P1 at the bottom; A and B inside; Q0, Q1 at the top (optionally D below P0-P1):
//
//  Q0 ------ B ------ Q1        B is contracted (as vertex0) with A and moved onto P0-P1,
//    \      / \      /          which leaves (P0, P1, A) -> (P0, P1, B) flat.
//     \    /   \    /
//      \  /  A  \  /
//       P0 ------ P1
//         \     /
//            D
mstest::IndexedMesh FlatteningMesh(bool withBottom)
{
    mstest::IndexedMesh m;
    m.positions = {P(0, 0), P(2, 0), P(1, 0.5), P(1, 1.5), P(0, 2), P(2, 2), P(1, -1)};
    enum { P0, P1, A, B, Q0, Q1, D };
    m.triangles = {{P0, P1, A}, {P1, B, A}, {P1, Q1, B}, {Q1, Q0, B}, {Q0, P0, B}, {P0, A, B}};
    if (withBottom)
        m.triangles.push_back({P1, P0, D});
    else
        m.positions.pop_back();
    return m;
}

TEST(N2Repair, FlatBorderTriangleIsRemovedWithItsBorderPair)
{
    Prepared p(FlatteningMesh(false), 1);
    MO::VertPair_n2* pair = p.Pair(3, 2);
    ASSERT_EQ(pair->vertex0, p.mesh.Vertex(3));
    pair->target.position = P(1, 0);
    ASSERT_NE(p.Pair(0, 1), nullptr);
    EXPECT_TRUE(p.simplifier.Step(pair, &p.queue));
    EXPECT_EQ(p.mesh.Tris(), 3);  // two collapsed, one flat removed
    EXPECT_EQ(p.Pair(0, 1), nullptr);
    EXPECT_NE(p.mesh.Vertex(0), nullptr);
    EXPECT_NE(p.mesh.Vertex(1), nullptr);
    EXPECT_TRUE(MeshProblems(*p.mesh.mesh).empty()) << mstest::Describe(MeshProblems(*p.mesh.mesh));
    EXPECT_TRUE(p.Bookkeeping().empty()) << mstest::Describe(p.Bookkeeping());
}

TEST(N2Repair, FlatInteriorTriangleIsFlippedWithItsNeighbour)
{
    Prepared p(FlatteningMesh(true), 1);
    MO::VertPair_n2* pair = p.Pair(3, 2);
    pair->target.position = P(1, 0);
    EXPECT_TRUE(p.simplifier.Step(pair, &p.queue));
    EXPECT_EQ(p.mesh.Tris(), 5);
    // t = (P0, P1, B), index 0, and N = (P1, P0, D), index 6, became (B, P0, D) and (P1, B, D).
    std::map<int, std::array<int, 3>> byIndex;
    for (MO::Tri_n2* t : p.mesh.Triangles())
        byIndex[t->index] = {t->vertices[0]->index, t->vertices[1]->index, t->vertices[2]->index};
    EXPECT_EQ(byIndex[0], (std::array<int, 3>{3, 0, 6}));
    EXPECT_EQ(byIndex[6], (std::array<int, 3>{1, 3, 6}));
    EXPECT_EQ(p.Pair(0, 1), nullptr);
    MO::VertPair_n2* diagonal = p.Pair(6, 3);
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal->vertex0, p.mesh.Vertex(6));
    EXPECT_EQ(
        mstest::CountTrianglesFacingInward(*p.mesh.mesh, std::array<double, 3>{0, 0, -1}.data()),
        0);
    EXPECT_TRUE(MeshProblems(*p.mesh.mesh).empty()) << mstest::Describe(MeshProblems(*p.mesh.mesh));
    EXPECT_TRUE(p.Bookkeeping().empty()) << mstest::Describe(p.Bookkeeping());  // diagonal queued
}

TEST(N2Repair, ZeroNormalInsideTakesTheMeanOfItsNeighbours)
{
    N2Mesh mesh(mstest::MakeSphere(6, 8));
    TestableSimplifier_n2 s;
    s.Attach(mesh.mesh.get(), 1);
    MO::Tri_n2* t = mesh.Triangles()[10];
    t->SetNormal(Vec4{0, 0, 0, 1});
    Vec4 sum{0, 0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        sum.x += t->Neighbour(k)->normal.x;
        sum.y += t->Neighbour(k)->normal.y;
        sum.z += t->Neighbour(k)->normal.z;
    }
    const double length = MO::Length3(sum);
    const int before = mesh.Tris();
    s.RepairNormals();
    EXPECT_EQ(mesh.Tris(), before);
    EXPECT_NEAR(t->normal.x, sum.x / length, 1e-15);
    EXPECT_NEAR(t->normal.y, sum.y / length, 1e-15);
    EXPECT_NEAR(t->normal.z, sum.z / length, 1e-15);
    EXPECT_EQ(t->normal.w, 1.0);
}

TEST(N2Repair, ZeroNormalAtTheBorderGoesWithItsBorderPairsAndOrphans)
{
    // (0, 1, 3) loses its normal: it goes, with its border pairs (0, 1) and (1, 3), and vertex 1,
    // which has no other triangle.
    N2Mesh mesh(mstest::MakeGrid(1, 1));
    TestableSimplifier_n2 s;
    s.Attach(mesh.mesh.get(), 2);
    s.CollectBoundaryVertices();
    s.InitQuadrics();
    s.CreatePairs(&mesh.edges, -1.0);
    s.BuildPairMap();
    mesh.Triangles()[0]->SetNormal(Vec4{0, 0, 0, 1});
    s.RepairNormals();
    EXPECT_EQ(mesh.Tris(), 1);
    EXPECT_EQ(mesh.Vertex(1), nullptr);
    EXPECT_EQ(s.vertPairs.count, 3);
    EXPECT_EQ(s.boundaryVertices.size(), 3u);
    EXPECT_TRUE(MeshProblems(*mesh.mesh).empty()) << mstest::Describe(MeshProblems(*mesh.mesh));
    EXPECT_TRUE(s.CheckBookkeeping(nullptr).empty())
        << mstest::Describe(s.CheckBookkeeping(nullptr));
    MO::PriorityQueue none;
    s.Release(&none);
}

}  // namespace
}  // namespace n2test
