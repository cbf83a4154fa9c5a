// Geometry library: splitting polygons into triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "PolygonShapes.h"
#include "SurfaceBuilder.h"

namespace {

using namespace host_test;

using P2 = std::array<double, 2>;

// Rotates about three axes and shifts, so that no coordinate plane contains the polygon.
P3 Tilt(const P3& p)
{
    // Fixed angles in radians. The point is rotated about x, then y, then z, then shifted. The
    // outline's plane is then parallel to no coordinate plane and passes through no axis origin,
    // so no projection that drops one axis is a shortcut.
    const double ax = 0.4, ay = 0.9, az = 0.3;
    P3 q{p[0], p[1] * std::cos(ax) - p[2] * std::sin(ax),
         p[1] * std::sin(ax) + p[2] * std::cos(ax)};
    q = {q[0] * std::cos(ay) + q[2] * std::sin(ay), q[1],
         -q[0] * std::sin(ay) + q[2] * std::cos(ay)};
    q = {q[0] * std::cos(az) - q[1] * std::sin(az), q[0] * std::sin(az) + q[1] * std::cos(az),
         q[2]};
    return {q[0] + 5.0, q[1] - 3.0, q[2] + 2.0};
}

// Lifts a 2D outline onto z = 0, optionally tilted. Corner order is kept, so the winding seen
// along the outline's area vector does not change.
std::vector<P3> InPlane(const std::vector<P2>& outline, bool tilted)
{
    std::vector<P3> pts;
    for (const P2& p : outline) {
        const P3 flat{p[0], p[1], 0.0};
        pts.push_back(tilted ? Tilt(flat) : flat);
    }
    return pts;
}

// Reversing the corner order flips the winding; a counter-clockwise outline becomes clockwise.
std::vector<P2> Reversed(std::vector<P2> outline)
{
    std::reverse(outline.begin(), outline.end());
    return outline;
}

// Gives 2 × tips corners spaced π / tips apart, with tips at even indices on the outer radius and
// notches at odd ones on the inner radius. For example, Star(5, 2.0, 0.8) has 10 corners 36°
// apart, and corner 1 is at radius 0.8 and angle 36°.
std::vector<P2> Star(int tips, double outer, double inner)
{
    std::vector<P2> pts;
    for (int i = 0; i < 2 * tips; ++i) {
        const double angle = 3.14159265358979323846 * i / tips;
        const double r = i % 2 == 0 ? outer : inner;
        pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return pts;
}

const std::vector<P2> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<P2> kHexagon{{2, 0}, {1, 1.7}, {-1, 1.7}, {-2, 0}, {-1, -1.7}, {1, -1.7}};
//  +--+
//  |  |
//  |  +--+
//  +-----+
const std::vector<P2> kL{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// A U with a narrow slot: the slot's corners are reflex and lie close to many diagonals.
const std::vector<P2> kU{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
// A comb: teeth pointing up.
const std::vector<P2> kComb{{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1},
                            {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// A square with a corner on the middle of every side.
const std::vector<P2> kSquareWithMidpoints{{0, 0}, {1, 0}, {2, 0}, {2, 1},
                                           {2, 2}, {1, 2}, {0, 2}, {0, 1}};

// One polygon of the tiling suite. The corner indices 0 to n - 1 are taken as a single loop.
struct PolygonCase {
    const char* name;
    std::vector<P3> points;
    // False where collinear corners make zero-area triangles acceptable.
    bool strictlyPositive;
};

void PrintTo(const PolygonCase& c, std::ostream* os)
{
    *os << c.name;
}

class G3TriangulatePolygonTest : public ::testing::TestWithParam<PolygonCase> {};

// The triangles of a simple polygon tile it: n - 2 triangles over the polygon's own corners,
// each turning the polygon's way, their areas summing to the polygon's, the polygon's sides as
// the only border edges (in the polygon's direction) and n - 3 interior diagonals each shared
// by two triangles running opposite ways.
TEST_P(G3TriangulatePolygonTest, TrianglesTileThePolygonInItsWinding)
{
    const PolygonCase& c = GetParam();
    const int n = static_cast<int>(c.points.size());
    std::vector<int> loop;
    for (int i = 0; i < n; ++i) {
        loop.push_back(i);
    }
    // The polygon's facet is the only one, so every live facet afterwards is one of its triangles.
    BuiltSurface s = BuildSurface(c.points, {loop});
    G3Facet* polygon = s.facets[0];
    ASSERT_NE(polygon, nullptr);
    G3ExData data;
    data.materialId = 12;
    data.rgba = 0x11223344u;
    data.name = c.name;
    // Extended data and single-sidedness are set on the polygon so each triangle can be checked to
    // inherit them unchanged.
    polygon->SetExData(data);
    polygon->ClearDoubleSided();

    // The length of the polygon's area vector is the scale for every tolerance. Its direction, as
    // unit, is the winding each triangle must share.
    const P3 area2 = AreaVector2(c.points);
    const double polygonArea2 = std::sqrt(Dot(area2, area2));
    const P3 unit{area2[0] / polygonArea2, area2[1] / polygonArea2, area2[2] / polygonArea2};

    // True exactly when there was something to split.
    ASSERT_EQ(s.surface->Triangulate(4, 0), n > 3);

    // LiveFacets skips null entries in the facet list.
    const std::vector<G3Facet*> triangles = LiveFacets(*s.surface);
    // For example, the 12-corner comb must give 10 triangles and the triangle case 1.
    ASSERT_EQ(static_cast<int>(triangles.size()), n - 2);
    const std::set<G3Vertex*> corners(s.vertices.begin(), s.vertices.end());
    double sum = 0.0;
    for (G3Facet* t : triangles) {
        ASSERT_EQ(t->GetVertexCount(), 3);
        EXPECT_EQ(t->GetEdgeCount(), 3);
        const std::vector<G3Vertex*> v = VerticesOf(*t);
        for (G3Vertex* corner : v) {
            // Every triangle corner must be one of the polygon's own vertices, so no new vertices
            // are made.
            EXPECT_EQ(corners.count(corner), 1u);
        }
        EXPECT_EQ(std::set<G3Vertex*>(v.begin(), v.end()).size(), 3u);
        // Projecting the triangle's area vector on unit gives its area signed by the polygon's
        // winding; a triangle turned the other way gives a negative value.
        const double along = Dot(AreaVector2(Points(*t)), unit);
        if (c.strictlyPositive) {
            EXPECT_GT(along, 1e-9 * polygonArea2);
        } else {
            EXPECT_GE(along, -1e-12 * polygonArea2);
        }
        sum += along;
        EXPECT_EQ(t->GetExData(), data);
        EXPECT_FALSE(t->IsDoubleSided());
        EXPECT_EQ(t->GetFlags(), 1);
    }
    // Positive pieces whose areas sum to the polygon's cannot overlap or leave gaps.
    EXPECT_NEAR(sum, polygonArea2, 1e-9 * polygonArea2);

    // Triangulate has built the edges already; a checked rebuild must find them the same.
    s.surface->Update(CHECK_LEVEL_TOPOLOGY);
    // No misoriented sides means each diagonal is run opposite ways by its two triangles. No
    // non-manifold sides means no side has three or more facets.
    EXPECT_EQ(s.surface->GetCheckReport().misorientedSides, 0);
    EXPECT_EQ(s.surface->GetCheckReport().nonManifoldSides, 0);
    // n polygon sides plus n - 3 diagonals give 2n - 3 edges; the square, for example, has 4 + 1 =
    // 5.
    EXPECT_EQ(s.surface->GetEdgeCount(), 2 * n - 3);
    std::set<std::pair<G3Vertex*, G3Vertex*>> borderSides;
    // Border edges are the ones without a second facet. Their vertex order is compared with the
    // polygon's sides, so the direction of each edge matters as well as its ends.
    for (G3Edge* e : LiveEdges(*s.surface)) {
        if (e->GetFacet2() == nullptr) {
            borderSides.insert({e->GetVertex1(), e->GetVertex2()});
        }
    }
    std::set<std::pair<G3Vertex*, G3Vertex*>> polygonSides;
    // The modulo closes the loop with the side from the last corner back to corner 0.
    for (int i = 0; i < n; ++i) {
        polygonSides.insert({s.vertices[static_cast<std::size_t>(i)],
                             s.vertices[static_cast<std::size_t>((i + 1) % n)]});
    }
    EXPECT_EQ(borderSides, polygonSides);
}

// The cases are convex, reflex and star polygons, each in both windings and tilted.
// SquareWithMidpoints has collinear corners on every side, so its ear triangles may have zero area
// and it allows non-positive pieces within tolerance.
INSTANTIATE_TEST_SUITE_P(
    Polygons, G3TriangulatePolygonTest,
    ::testing::Values(PolygonCase{"Triangle", InPlane({{0, 0}, {1, 0}, {0, 1}}, false), true},
                      PolygonCase{"Square", InPlane(kSquare, false), true},
                      PolygonCase{"Hexagon", InPlane(kHexagon, true), true},
                      PolygonCase{"L", InPlane(kL, false), true},
                      PolygonCase{"LClockwise", InPlane(Reversed(kL), false), true},
                      PolygonCase{"LTilted", InPlane(kL, true), true},
                      PolygonCase{"U", InPlane(kU, true), true},
                      PolygonCase{"Comb", InPlane(kComb, false), true},
                      PolygonCase{"CombClockwiseTilted", InPlane(Reversed(kComb), true), true},
                      PolygonCase{"Star5", InPlane(Star(5, 2.0, 0.8), false), true},
                      PolygonCase{"Star8Tilted", InPlane(Star(8, 3.0, 0.5), true), true},
                      PolygonCase{"SquareWithMidpoints", InPlane(kSquareWithMidpoints, true),
                                  false}),
    [](const ::testing::TestParamInfo<PolygonCase>& p) { return p.param.name; });

// planeMethod is passed as Triangulate's first argument; tilted chooses whether the U outline is
// lifted off the xy plane.
struct MethodCase {
    int planeMethod;
    bool tilted;
};

void PrintTo(const MethodCase& c, std::ostream* os)
{
    *os << "method " << c.planeMethod << (c.tilted ? ", tilted" : ", in the xy plane");
}

class G3TriangulateMethodTest : public ::testing::TestWithParam<MethodCase> {};

// Projecting along an axis is an affine map of the polygon's plane, so every method that does
// not squash the polygon gives a proper tiling; one that would (the L lies in the xy plane, so
// x and y projections) falls back to the best-fit plane.
TEST_P(G3TriangulateMethodTest, EveryPlaneMethodKeepsTheTilingProper)
{
    const MethodCase c = GetParam();
    // The U has 8 corners, so every method must give 8 - 2 = 6 triangles.
    const std::vector<P3> pts = InPlane(kU, c.tilted);
    BuiltSurface s = BuildSurface(pts, {{0, 1, 2, 3, 4, 5, 6, 7}});
    const P3 area2 = AreaVector2(pts);
    const double polygonArea2 = std::sqrt(Dot(area2, area2));
    ASSERT_TRUE(s.surface->Triangulate(c.planeMethod, 0));
    const std::vector<G3Facet*> triangles = LiveFacets(*s.surface);
    ASSERT_EQ(triangles.size(), 6u);
    double sum = 0.0;
    for (G3Facet* t : triangles) {
        // Dividing by the length of area2 makes this the same signed area measure as polygonArea2.
        // It is positive only when the triangle turns the polygon's way.
        const double along = Dot(AreaVector2(Points(*t)), area2) / polygonArea2;
        EXPECT_GT(along, 1e-9 * polygonArea2);
        sum += along;
    }
    EXPECT_NEAR(sum, polygonArea2, 1e-9 * polygonArea2);
}

// Methods 0 to 4 and 99 run on the tilted U; 99 lies outside 0 to 4 and must still give a proper
// tiling. Methods 1 to 3 also run on the U lying flat in the xy plane.
INSTANTIATE_TEST_SUITE_P(Methods, G3TriangulateMethodTest,
                         ::testing::Values(MethodCase{0, true}, MethodCase{1, true},
                                           MethodCase{2, true}, MethodCase{3, true},
                                           MethodCase{4, true}, MethodCase{99, true},
                                           MethodCase{1, false}, MethodCase{2, false},
                                           MethodCase{3, false}));

// One polygon without a proper tiling. The loop indexes the points and may repeat an index.
struct DegenerateCase {
    const char* name;
    std::vector<P3> points;
    std::vector<int> loop;
};

void PrintTo(const DegenerateCase& c, std::ostream* os)
{
    *os << c.name;
}

class G3TriangulateDegenerateTest : public ::testing::TestWithParam<DegenerateCase> {};

// Polygons without a proper tiling still give n - 2 triangles over their own corners, with
// consistent edges, and nothing breaks.
TEST_P(G3TriangulateDegenerateTest, StillGivesNMinusTwoTriangles)
{
    const DegenerateCase& c = GetParam();
    BuiltSurface s = BuildSurface(c.points, {c.loop});
    ASSERT_NE(s.facets[0], nullptr);
    const std::set<G3Vertex*> corners(s.vertices.begin(), s.vertices.end());
    // Every loop here has more than three entries, so there is always something to split.
    EXPECT_TRUE(s.surface->Triangulate(4, 0));
    const std::vector<G3Facet*> triangles = LiveFacets(*s.surface);
    // The count follows the loop, not the distinct vertices. RepeatedCorner has 5 loop entries
    // over 4 vertices and must still give 3 triangles.
    EXPECT_EQ(triangles.size(), c.loop.size() - 2);
    for (G3Facet* t : triangles) {
        ASSERT_EQ(t->GetVertexCount(), 3);
        ASSERT_EQ(t->GetEdgeCount(), 3);
        for (G3Vertex* v : VerticesOf(*t)) {
            EXPECT_EQ(corners.count(v), 1u);
        }
        // Each edge of a triangle must name that triangle as one of its two facets, so the edges
        // built by Triangulate agree with the facets.
        for (G3Edge* e : EdgesOf(*t)) {
            EXPECT_TRUE(e->GetFacet1() == t || e->GetFacet2() == t);
        }
    }
    // No expectations follow. Normals and a full check must complete on zero-area and overlapping
    // triangles without failing under the sanitizers.
    s.surface->HealNormals();
    s.surface->Update(CHECK_LEVEL_FULL);
}

// AllCollinear and AllOnePoint have no area at all. BowTie's sides cross at the centre.
// TouchingItself visits (1, 1, 0) twice through two distinct vertices. Spike runs out to (3, 1, 0)
// and back over the same segment.
INSTANTIATE_TEST_SUITE_P(
    Degenerate, G3TriangulateDegenerateTest,
    ::testing::Values(
        DegenerateCase{"AllCollinear",
                       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
                       {0, 1, 2, 3, 4}},
        DegenerateCase{"AllOnePoint", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 1, 2, 3}},
        DegenerateCase{
            "RepeatedCorner", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 1, 2, 3}},
        DegenerateCase{"BowTie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 3}},
        DegenerateCase{"TouchingItself",
                       {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}},
                       {0, 1, 2, 3, 4, 5}},
        DegenerateCase{"Spike",
                       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1, 0}, {0, 1, 0}},
                       {0, 1, 2, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<DegenerateCase>& p) { return p.param.name; });

// One large outline for the public Triangulate path, lifted flat onto z = 0.
struct LargeCase {
    const char* name;
    std::vector<P2> outline;
    // Simple, without collinear corners: every triangle must have positive area.
    bool proper;
};

void PrintTo(const LargeCase& c, std::ostream* os)
{
    *os << c.name;
}

class G3TriangulateLargeTest : public ::testing::TestWithParam<LargeCase> {};

// Polygons of 20,000 corners (a cylinder's cap written as one face, a thread profile) through
// the public path: a simple polygon becomes a manifold disc of positive triangles tiling it;
// any other (tangles of 5,000 corners, to keep sanitizer runs short) still gives n - 2
// triangles over its corners. How long it takes is measured by the host benchmark.
TEST_P(G3TriangulateLargeTest, GivesAManifoldDiscOverTheCorners)
{
    const LargeCase& c = GetParam();
    const int n = static_cast<int>(c.outline.size());
    // Vertices are added in outline order with no facet, so each vertex's position equals its
    // outline index. The single n-corner facet is then added directly.
    BuiltSurface s = BuildSurface(InPlane(c.outline, false), {});
    ASSERT_NE(s.surface->AddFacet(n, s.vertices.data(), 0, nullptr, nullptr), nullptr);
    ASSERT_TRUE(s.surface->Triangulate(4, 0));

    std::vector<Tri> triangles;
    double area2 = 0.0;
    int notPositive = 0;
    for (G3Facet* t : LiveFacets(*s.surface)) {
        ASSERT_EQ(t->GetVertexCount(), 3);
        // Each triangle is recorded by the positions of its corners, which equal outline indices,
        // so ManifoldDiscFault can work on plain indices.
        triangles.push_back({t->GetVertex(0)->GetPosition(), t->GetVertex(1)->GetPosition(),
                             t->GetVertex(2)->GetPosition()});
        // The outline lies in z = 0, so the z part of a triangle's area vector is its signed area
        // in the same measure as the outline's. A value ≤ 0 counts as not positive.
        const double along = AreaVector2(Points(*t))[2];
        notPositive += along > 0.0 ? 0 : 1;
        area2 += along;
    }
    ASSERT_EQ(static_cast<int>(triangles.size()), n - 2);
    if (c.proper) {
        // An empty message from ManifoldDiscFault is the pass condition for the triangles forming
        // a manifold disc over the n corners.
        EXPECT_EQ(ManifoldDiscFault(n, triangles), "");
        EXPECT_EQ(notPositive, 0);
        const double polygonArea2 = AreaVector2(InPlane(c.outline, false))[2];
        EXPECT_NEAR(area2, polygonArea2, 1e-9 * polygonArea2);
        s.surface->Update(CHECK_LEVEL_FULL);
        EXPECT_TRUE(s.surface->GetCheckReport().IsClean());
    } else {
        // For tangled or collinear outlines only the corner indices are checked to stay within 0
        // to n - 1.
        for (const Tri& t : triangles) {
            for (const int corner : t) {
                EXPECT_TRUE(corner >= 0 && corner < n);
            }
        }
    }
}

// Each outline comes from PolygonShapes.h. Proper cases expect a manifold disc of positive
// triangles. SubdividedSquare has collinear runs, and the tangles cross themselves, so those check
// counts and indices only.
INSTANTIATE_TEST_SUITE_P(
    Large, G3TriangulateLargeTest,
    ::testing::Values(LargeCase{"Convex", ConvexOutline(20000), true},
                      LargeCase{"Star", StarOutline(10000, 1.0, 0.6), true},
                      LargeCase{"StarShaped", RandomStarOutline(20000, 7), true},
                      LargeCase{"Comb", CombOutline(5000), true},
                      LargeCase{"Spiral", SpiralOutline(20000), true},
                      LargeCase{"Saw", SawOutline(20000, 0.5), true},
                      LargeCase{"SawNearlyTouchingItsBase", SawOutline(20000, 1e-9), true},
                      // Collinear runs: zero-area triangles are allowed there.
                      LargeCase{"SubdividedSquare", SubdividedSquareOutline(20000), false},
                      LargeCase{"RandomTangle", TangleOutline(5000, 3, 0), false},
                      LargeCase{"LatticeTangle", TangleOutline(5000, 3, 20), false}),
    [](const ::testing::TestParamInfo<LargeCase>& p) { return p.param.name; });

TEST(G3TriangulateTest, TrianglesTakeThePolygonsPlaceAndNullEntriesStay)
{
    //   facet 0: triangle, facet 1: quad, facet 2: removed (null), facet 3: pentagon
    BuiltSurface s = BuildSurface({{0, 0, 0},
                                   {1, 0, 0},
                                   {1, 1, 0},
                                   {0, 1, 0},
                                   {2, 0, 0},
                                   {3, 0, 0},
                                   {3, 1, 0},
                                   {2.5, 2, 0},
                                   {2, 1, 0}},
                                  {{0, 1, 3}, {0, 1, 2, 3}, {1, 4, 2}, {4, 5, 6, 7, 8}});
    G3Surface& surface = *s.surface;
    surface.RemoveFacet(s.facets[2]);
    // Facet 0 is already a triangle and keeps slot 0. The quad's 2 pieces take slots 1 and 2, and
    // the removed facet's null entry moves to slot 3. The pentagon's 3 pieces take slots 4 to 6,
    // giving 1 + 2 + 1 + 3 = 7 slots.
    ASSERT_TRUE(surface.Triangulate(4, 0));

    const GArrayCollection* list = surface.GetFacetList();
    ASSERT_EQ(list->GetCount(), 1 + 2 + 1 + 3);
    EXPECT_EQ(list->get(0), s.facets[0]);
    EXPECT_EQ(list->get(3), nullptr);
    const std::set<G3Vertex*> quad{s.vertices[0], s.vertices[1], s.vertices[2], s.vertices[3]};
    const std::set<G3Vertex*> pentagon{s.vertices[4], s.vertices[5], s.vertices[6], s.vertices[7],
                                       s.vertices[8]};
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* f = dynamic_cast<G3Facet*>(list->get(i));
        if (f == nullptr) {
            continue;
        }
        // Every live facet's position must equal its list index after the shift.
        EXPECT_EQ(f->GetPosition(), i);
        EXPECT_TRUE(surface.Contains(f));
        // Slots 1 and 2 hold the quad's pieces and slots 4 to 6 the pentagon's. Slot 0 is skipped
        // because it is the untouched triangle.
        const std::set<G3Vertex*>& from = i <= 2 ? quad : pentagon;
        if (i > 0) {
            for (G3Vertex* v : VerticesOf(*f)) {
                EXPECT_EQ(from.count(v), 1u) << "facet at " << i;
            }
        }
    }
    // Six live facets: 1 + 2 + 3, with the null slot not counted.
    EXPECT_EQ(surface.GetFacetCount(), 6);
}

// Normals set by HealNormals stay with their facets when Triangulate moves them, pieces take
// their polygon's, and a facet added after HealNormals has none until the next one.
TEST(G3TriangulateTest, NormalsFollowTheirFacets)
{
    //   facet 0: quad in the xy plane, facet 1: triangle standing in the xz plane
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                                  {{0, 1, 2, 3}, {0, 4, 1}});
    // Normals are healed before the late facet exists, so that facet keeps a zero normal.
    s.surface->HealNormals();
    G3Vertex* late[] = {s.vertices[1], s.vertices[4], s.vertices[2]};
    G3Facet* added = s.surface->AddFacet(3, late, 0, nullptr, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetNormal().x, 0.0);
    EXPECT_EQ(added->GetNormal().y, 0.0);
    EXPECT_EQ(added->GetNormal().z, 0.0);

    // The quad splits into pieces at slots 0 and 1, each taking the quad's +z normal. The standing
    // triangle moves to slot 2 with its healed normal (0, 0, 1) × (1, 0, 0) = (0, 1, 0). The late
    // facet, already a triangle, keeps its zero normal.
    ASSERT_TRUE(s.surface->Triangulate(4, 0));
    const GArrayCollection* list = s.surface->GetFacetList();
    ASSERT_EQ(list->GetCount(), 4);
    for (int i = 0; i < 2; ++i) {
        const G3Normal& n = static_cast<G3Facet*>(list->get(i))->GetNormal();
        EXPECT_EQ(n.z, 1.0) << "piece " << i;
    }
    const G3Normal& standing = s.facets[1]->GetNormal();
    EXPECT_EQ(s.facets[1]->GetPosition(), 2);
    EXPECT_EQ(standing.y, 1.0);
    EXPECT_EQ(added->GetNormal().x, 0.0);
    EXPECT_EQ(added->GetNormal().z, 0.0);
}

// Every facet here already has three corners, so Triangulate returns false and moves nothing. It
// still builds the 5 edges: four sides plus the diagonal.
TEST(G3TriangulateTest, AllTrianglesAlreadyReturnsFalseButBuildsEdges)
{
    BuiltSurface s =
        BuildSurface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    EXPECT_FALSE(s.surface->Triangulate(4, 0));
    EXPECT_EQ(s.surface->GetFacetList()->get(0), s.facets[0]);
    EXPECT_EQ(s.surface->GetFacetList()->get(1), s.facets[1]);
    EXPECT_EQ(s.surface->GetEdgeCount(), 5);
    EXPECT_EQ(s.facets[0]->GetEdgeCount(), 3);
}

// The L-shaped outline's corner i carries normal x = i and texture v = -i. Each triangle corner
// must carry the data of the vertex it sits on. For example, a corner on vertex 3 has normal x 3
// and v -3.
TEST(G3TriangulateTest, CornerDataFollowsTheCorners)
{
    BuiltSurface s =
        BuildSurface({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, {});
    std::vector<G3Normal> normals;
    std::vector<G3TexCoo> texCoos;
    for (int i = 0; i < 6; ++i) {
        normals.emplace_back(i, 0, 1);
        texCoos.emplace_back(i, -i);
    }
    ASSERT_NE(s.surface->AddFacet(6, s.vertices.data(), 1, normals.data(), texCoos.data()),
              nullptr);
    ASSERT_TRUE(s.surface->Triangulate(4, 0));
    for (G3Facet* t : LiveFacets(*s.surface)) {
        ASSERT_NE(t->GetCornerNormals(), nullptr);
        ASSERT_NE(t->GetCornerTexCoos(), nullptr);
        for (int k = 0; k < 3; ++k) {
            // The vertex's position is its outline index, because the vertices were added in order
            // before the facet.
            const int corner = t->GetVertex(k)->GetPosition();
            EXPECT_EQ(t->GetCornerNormals()[k].x, corner);
            EXPECT_EQ(t->GetCornerTexCoos()[k].v, -corner);
        }
    }
}

}  // namespace
