// Geometry library: building a surface, removal and null entries, normals, check levels.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "SurfaceBuilder.h"

namespace {

using namespace host_test;

TEST(G3SurfaceTest, VerticesKeepCoordinatesFlagsAndPositions)
{
    G3Surface surface;
    G3Vertex* a = surface.AddVertex(1.5, -2.0, 3.25, 0);
    G3Vertex* b = surface.AddVertex(0.0, 0.0, 1e-300, 7u);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Coo(a), (P3{1.5, -2.0, 3.25}));
    EXPECT_EQ(Coo(b), (P3{0.0, 0.0, 1e-300}));
    EXPECT_EQ(b->GetFlags(), 7u);
    EXPECT_EQ(a->GetShell(), &surface);
    EXPECT_EQ(surface.GetVertexCount(), 2);
    EXPECT_EQ(surface.GetVertexList()->get(0), a);
    EXPECT_EQ(surface.GetVertexList()->get(1), b);
    EXPECT_EQ(b->GetPosition(), 1);
    EXPECT_EQ(surface.GetEdgeCount(), 0);
}

// Facet 0's loop runs 0, 1, 2, 3 round the unit square. A new facet keeps that loop in order and
// has no edges yet. It starts double-sided with flags 1, a zero normal, and no corner arrays when
// none were passed.
TEST(G3SurfaceTest, NewFacetKeepsItsLoopAndStartsDoubleSidedWithoutEdges)
{
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    G3Facet* f = s.facets[0];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetVertexCount(), 4);
    EXPECT_EQ(VerticesOf(*f), s.vertices);
    EXPECT_EQ(f->GetEdgeCount(), 0);
    EXPECT_TRUE(f->IsDoubleSided());
    EXPECT_EQ(f->GetFlags(), 1);
    // The normal stays zero until HealNormals computes one.
    EXPECT_EQ(f->GetNormal().x, 0.0);
    EXPECT_EQ(f->GetNormal().y, 0.0);
    EXPECT_EQ(f->GetNormal().z, 0.0);
    EXPECT_EQ(f->GetCornerNormals(), nullptr);
    EXPECT_EQ(f->GetCornerTexCoos(), nullptr);
    f->ClearDoubleSided();
    EXPECT_FALSE(f->IsDoubleSided());
    EXPECT_EQ(s.surface->GetFacetCount(), 1);
    EXPECT_EQ(s.surface->GetFacetList()->get(0), f);
}

// Each call below breaks one rule: fewer than three corners, a zero or negative count, a null
// array, a null entry, or a vertex owned by another surface. Both the live count and the list
// length stay 0, so a rejected call leaves no null slot behind either.
TEST(G3SurfaceTest, AddFacetRejectsBadLoopsAndAddsNothing)
{
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
    G3Surface other;
    G3Vertex* stranger = other.AddVertex(0, 0, 0, 0);
    G3Vertex* a = s.vertices[0];
    G3Vertex* b = s.vertices[1];
    G3Vertex* c = s.vertices[2];

    G3Vertex* two[] = {a, b};
    G3Vertex* withNull[] = {a, nullptr, c};
    G3Vertex* foreign[] = {a, b, stranger};
    G3Surface& surface = *s.surface;
    // Two corners are passed, so no triangle can be formed.
    EXPECT_EQ(surface.AddFacet(2, two, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(surface.AddFacet(0, two, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(surface.AddFacet(-3, two, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(surface.AddFacet(3, nullptr, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(surface.AddFacet(3, withNull, 1, nullptr, nullptr), nullptr);
    // The stranger vertex belongs to the other surface, which is enough to reject the whole loop.
    EXPECT_EQ(surface.AddFacet(3, foreign, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(surface.GetFacetCount(), 0);
    EXPECT_EQ(surface.GetFacetList()->GetCount(), 0);
}

// AddFacet copies the caller's normals and texture coordinates. Overwriting the caller's array
// afterwards must not show through the facet's GetCornerNormals.
TEST(G3SurfaceTest, CornerNormalsAndTexCoosAreCopied)
{
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
    G3Normal normals[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    G3TexCoo texCoos[] = {{0.0, 0.5}, {1.0, 0.5}, {0.25, 0.75}};
    G3Facet* f = s.surface->AddFacet(3, s.vertices.data(), 5, normals, texCoos);
    ASSERT_NE(f, nullptr);
    normals[0] = G3Normal(9, 9, 9);  // the facet holds its own copy
    ASSERT_NE(f->GetCornerNormals(), nullptr);
    EXPECT_EQ(f->GetCornerNormals()[0].z, 1.0);
    EXPECT_EQ(f->GetCornerNormals()[2].x, 1.0);
    ASSERT_NE(f->GetCornerTexCoos(), nullptr);
    EXPECT_EQ(f->GetCornerTexCoos()[2].v, 0.75);
}

// Two triangles over a square, plus an unused vertex:
//   3---2
//   | / |    facet 0: 0 1 2, facet 1: 0 2 3
//   0---1
BuiltSurface TwoTriangles()
{
    // The fifth vertex, at (5, 5, 5), is in no facet. It counts as unused in full checks and
    // serves the remove-without-facets case.
    return BuildSurface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}},
                        {{0, 1, 2}, {0, 2, 3}});
}

// The removed facet leaves a null entry in its list slot, and facet 1 keeps slot 1. So the list
// length stays 2 while GetFacetCount counts only the one live facet.
TEST(G3SurfaceTest, RemovingAFacetLeavesANullEntryAndDropsAllEdges)
{
    BuiltSurface s = TwoTriangles();
    G3Surface& surface = *s.surface;
    surface.Update(CHECK_LEVEL_NONE);
    // One edge per distinct side: the square's four sides plus the shared diagonal 0-2 give 4 + 1
    // = 5.
    ASSERT_EQ(surface.GetEdgeCount(), 5);

    EXPECT_TRUE(surface.RemoveFacet(s.facets[0]));
    EXPECT_EQ(surface.GetFacetList()->GetCount(), 2);
    EXPECT_EQ(surface.GetFacetList()->get(0), nullptr);
    EXPECT_EQ(surface.GetFacetList()->get(1), s.facets[1]);
    EXPECT_EQ(surface.GetFacetCount(), 1);
    // Edges named the removed facet, so none survive until the next Update.
    EXPECT_EQ(surface.GetEdgeCount(), 0);
    EXPECT_EQ(s.facets[1]->GetEdgeCount(), 0);

    // The rebuild sees only facet 1 (0, 2, 3), whose three sides now have no neighbour. Each is a
    // border with facet 1 first and no second facet.
    surface.Update(CHECK_LEVEL_NONE);
    EXPECT_EQ(surface.GetEdgeCount(), 3);
    for (G3Edge* e : LiveEdges(surface)) {
        EXPECT_EQ(e->GetFacet1(), s.facets[1]);
        EXPECT_EQ(e->GetFacet2(), nullptr);
    }
}

// Null and objects held by a different surface are refused with false. Counts stay 2 and 5, so
// nothing was removed by mistake.
TEST(G3SurfaceTest, RemoveRefusesObjectsItDoesNotHold)
{
    BuiltSurface s = TwoTriangles();
    BuiltSurface t = TwoTriangles();
    EXPECT_FALSE(s.surface->RemoveFacet(nullptr));
    EXPECT_FALSE(s.surface->RemoveVertex(nullptr));
    EXPECT_FALSE(s.surface->RemoveFacet(t.facets[0]));
    EXPECT_FALSE(s.surface->RemoveVertex(t.vertices[0]));
    EXPECT_EQ(s.surface->GetFacetCount(), 2);
    EXPECT_EQ(s.surface->GetVertexCount(), 5);
}

// Each removal nulls the vertex's slot and removes every facet that uses it. Vertex 1 takes facet
// 0, vertex 4 takes none, and vertex 0 takes facet 1. Vertices 2 and 3 are then left in no facet,
// so the full check counts 2 unused vertices; null slots are not counted.
TEST(G3SurfaceTest, RemovingAVertexRemovesTheFacetsThatUseIt)
{
    BuiltSurface s = TwoTriangles();
    G3Surface& surface = *s.surface;
    EXPECT_TRUE(surface.RemoveVertex(s.vertices[1]));  // used by facet 0 only
    EXPECT_EQ(surface.GetVertexList()->GetCount(), 5);
    EXPECT_EQ(surface.GetVertexList()->get(1), nullptr);
    EXPECT_EQ(surface.GetVertexCount(), 4);
    EXPECT_EQ(surface.GetFacetList()->get(0), nullptr);
    EXPECT_EQ(surface.GetFacetList()->get(1), s.facets[1]);

    EXPECT_TRUE(surface.RemoveVertex(s.vertices[4]));  // used by none
    EXPECT_EQ(surface.GetFacetCount(), 1);
    EXPECT_EQ(surface.GetVertexCount(), 3);

    EXPECT_TRUE(surface.RemoveVertex(s.vertices[0]));  // used by facet 1
    EXPECT_EQ(surface.GetFacetCount(), 0);
    surface.Update(CHECK_LEVEL_FULL);
    EXPECT_EQ(surface.GetEdgeCount(), 0);
    EXPECT_EQ(surface.GetCheckReport().unusedVertices, 2);
}

TEST(G3SurfaceTest, HealNormalsGivesUnitNormalsAlongTheWinding)
{
    // Facet 0 runs counter-clockwise seen from +z, facet 1 clockwise, facet 2 is tilted,
    // facet 3 has three collinear corners.
    BuiltSurface s = BuildSurface({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 0, 0}},
                                  {{0, 1, 2}, {0, 2, 1}, {1, 2, 3}, {0, 4, 1}});
    // HealNormals gives each facet the unit normal of its winding by the right-hand rule. Facet 0
    // (0, 1, 2) turns counter-clockwise from +z and gets +z; facet 1 reverses it and gets -z.
    // Facet 3's corners all lie on the x axis, so it gets no direction and its normal stays zero.
    s.surface->HealNormals();
    const G3Normal& up = s.facets[0]->GetNormal();
    const G3Normal& down = s.facets[1]->GetNormal();
    EXPECT_DOUBLE_EQ(up.z, 1.0);
    EXPECT_DOUBLE_EQ(down.z, -1.0);
    EXPECT_DOUBLE_EQ(up.x, 0.0);
    const G3Normal& tilted = s.facets[2]->GetNormal();
    // The tilted facet's direction is (1 to 2) × (1 to 3) = (-2, 3, 0) × (-2, 0, 4) = (12, 8, 6).
    // Normalised, that is (12, 8, 6) / √244.
    const P3 expected = Cross(Sub({0, 3, 0}, {2, 0, 0}), Sub({0, 0, 4}, {2, 0, 0}));
    const double len = std::sqrt(Dot(expected, expected));
    EXPECT_NEAR(tilted.x, expected[0] / len, 1e-12);
    EXPECT_NEAR(tilted.y, expected[1] / len, 1e-12);
    EXPECT_NEAR(tilted.z, expected[2] / len, 1e-12);
    EXPECT_NEAR(tilted.x * tilted.x + tilted.y * tilted.y + tilted.z * tilted.z, 1.0, 1e-12);
    const G3Normal& flat = s.facets[3]->GetNormal();
    EXPECT_EQ(flat.x, 0.0);
    EXPECT_EQ(flat.y, 0.0);
    EXPECT_EQ(flat.z, 0.0);
}

// One parameter of the check-level suite. The name labels the instance, the level goes to Update,
// and only the counts of the expected report are compared.
struct CheckCase {
    const char* name;
    CHECK_LEVEL level;
    G3CheckReport expected;
};

// Fills a report field by field so each case in the table reads as one line of counts.
G3CheckReport Report(CHECK_LEVEL level, int degenerate, int nonManifold, int misoriented,
                     int unused, int zeroArea)
{
    G3CheckReport r;
    r.level = level;
    r.degenerateSides = degenerate;
    r.nonManifoldSides = nonManifold;
    r.misorientedSides = misoriented;
    r.unusedVertices = unused;
    r.zeroAreaFacets = zeroArea;
    return r;
}

// Lets GoogleTest print a parameter by its name instead of its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class G3SurfaceCheckLevelTest : public ::testing::TestWithParam<CheckCase> {};

// One surface with one defect of each kind:
//   facets 0, 1, 2 share side 0-1 (non-manifold); facets 0 and 1 also run 0->1 the same way
//   (misoriented); facet 3 repeats vertex 5 (degenerate side, zero area); vertex 6 is unused.
TEST_P(G3SurfaceCheckLevelTest, LevelSelectsWhatIsCounted)
{
    const CheckCase c = GetParam();
    BuiltSurface s =
        BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {3, 3, 3}, {9, 9, 9}},
                     {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}, {5, 5, 2}});
    // The level is stored in the report as given, even -5. Levels at or below none count nothing.
    // Topology and 1000 count only the three side defects. Full also counts the unused vertex 6
    // and facet 3's zero area.
    s.surface->Update(c.level);
    const G3CheckReport& r = s.surface->GetCheckReport();
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.degenerateSides, c.expected.degenerateSides);
    EXPECT_EQ(r.nonManifoldSides, c.expected.nonManifoldSides);
    EXPECT_EQ(r.misorientedSides, c.expected.misorientedSides);
    EXPECT_EQ(r.unusedVertices, c.expected.unusedVertices);
    EXPECT_EQ(r.zeroAreaFacets, c.expected.zeroAreaFacets);
    // This surface has a defect counted at every positive level, so IsClean must be true exactly
    // for the levels that check nothing.
    EXPECT_EQ(r.IsClean(), c.level <= 0);
}

// The last argument names each instance after its case, giving readable test names such as
// Levels/G3SurfaceCheckLevelTest.Full.
INSTANTIATE_TEST_SUITE_P(
    Levels, G3SurfaceCheckLevelTest,
    ::testing::Values(CheckCase{"None", CHECK_LEVEL_NONE, Report(0, 0, 0, 0, 0, 0)},
                      CheckCase{"Negative", -5, Report(-5, 0, 0, 0, 0, 0)},
                      CheckCase{"Topology", CHECK_LEVEL_TOPOLOGY, Report(1, 1, 1, 1, 0, 0)},
                      CheckCase{"TopologyUpper", 1000, Report(1000, 1, 1, 1, 0, 0)},
                      CheckCase{"Full", CHECK_LEVEL_FULL, Report(1001, 1, 1, 1, 1, 1)}),
    [](const ::testing::TestParamInfo<CheckCase>& p) { return p.param.name; });

// Each shared side is run in opposite directions by its two facets. For example, side 0-1 is run
// 1→0 in (0, 2, 1) and 0→1 in (0, 1, 3). Every side has exactly two facets and no vertex is
// unused, so a full check finds nothing.
TEST(G3SurfaceTest, CleanClosedSurfaceChecksClean)
{
    // A consistently oriented tetrahedron.
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                  {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    s.surface->Update(CHECK_LEVEL_FULL);
    EXPECT_TRUE(s.surface->GetCheckReport().IsClean());
}

// A G3Surface is a G3Shell and a GObj, and the same object is also a G3ShellExDataProvider.
// Deleting through the GObj pointer must release the surface together with the vertex it holds.
TEST(G3SurfaceTest, IsAShellObjectAndExtendedDataProvider)
{
    auto* surface = new G3Surface();
    G3Shell* shell = surface;
    EXPECT_NE(dynamic_cast<G3ShellExDataProvider*>(shell), nullptr);
    GObj* root = surface;
    EXPECT_EQ(dynamic_cast<G3Surface*>(root), surface);
    surface->AddVertex(0, 0, 0, 0);
    delete root;  // virtual destructor releases everything (checked by the leak sanitizer)
}

}  // namespace
