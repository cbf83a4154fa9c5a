// Geometry library: the edges that Update builds from the facets.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "SurfaceBuilder.h"

namespace {

using namespace host_test;

// Every facet has one edge per side; edge k joins corners k and k+1 and names the facet as
// facet1 or facet2; as facet1 the facet runs vertex1 -> vertex2. Every listed edge is the edge
// of a side of its facet1 (and of its facet2, when there is one).
void ExpectEdgeInvariants(const G3Surface& surface)
{
    std::map<const G3Edge*, int> references;
    for (G3Facet* f : LiveFacets(surface)) {
        const std::vector<G3Vertex*> v = VerticesOf(*f);
        const std::vector<G3Edge*> e = EdgesOf(*f);
        ASSERT_EQ(e.size(), v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            const G3Edge* edge = e[k];
            ASSERT_NE(edge, nullptr);
            EXPECT_EQ(f->GetEdge(static_cast<int>(k)), edge);
            G3Vertex* a = v[k];
            G3Vertex* b = v[(k + 1) % v.size()];
            const bool sameEnds = (edge->GetVertex1() == a && edge->GetVertex2() == b) ||
                                  (edge->GetVertex1() == b && edge->GetVertex2() == a);
            EXPECT_TRUE(sameEnds) << "edge " << k << " does not join its side's corners";
            EXPECT_TRUE(edge->GetFacet1() == f || edge->GetFacet2() == f)
                << "edge " << k << " does not name its facet";
            if (edge->GetFacet1() == f && edge->GetFacet2() != f) {
                EXPECT_EQ(edge->GetVertex1(), a);
            }
            ++references[edge];
        }
    }
    for (G3Edge* edge : LiveEdges(surface)) {
        ASSERT_NE(edge->GetFacet1(), nullptr);
        EXPECT_TRUE(surface.Contains(edge->GetFacet1()));
        const int expected = edge->GetFacet2() == nullptr ? 1 : 2;
        EXPECT_EQ(references[edge], expected) << "edge not reached from its facets";
    }
    EXPECT_EQ(references.size(), static_cast<std::size_t>(surface.GetEdgeCount()));
}

struct Snapshot {
    const G3Vertex* v1;
    const G3Vertex* v2;
    const G3Facet* f1;
    const G3Facet* f2;
    bool operator==(const Snapshot& o) const
    {
        return v1 == o.v1 && v2 == o.v2 && f1 == o.f1 && f2 == o.f2;
    }
};

std::vector<Snapshot> Snap(const G3Surface& surface)
{
    std::vector<Snapshot> out;
    for (G3Edge* e : LiveEdges(surface)) {
        out.push_back({e->GetVertex1(), e->GetVertex2(), e->GetFacet1(), e->GetFacet2()});
    }
    return out;
}

// Number of facets containing both ends of the edge: what a non-manifold check counts.
int FacetsOnBothEnds(const G3Surface& surface, const G3Edge& edge)
{
    int count = 0;
    for (G3Facet* f : LiveFacets(surface)) {
        const std::vector<G3Vertex*> v = VerticesOf(*f);
        if (std::count(v.begin(), v.end(), edge.GetVertex1()) > 0 &&
            std::count(v.begin(), v.end(), edge.GetVertex2()) > 0) {
            ++count;
        }
    }
    return count;
}

TEST(G3EdgeTopologyTest, SharedSideIsOneEdgeBorderSidesHaveNoSecondFacet)
{
    //   3---2
    //   | / |    facet 0: 0 1 2, facet 1: 0 2 3; side 0-2 is shared
    //   0---1
    BuiltSurface s =
        BuildSurface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    s.surface->Update(CHECK_LEVEL_TOPOLOGY);
    EXPECT_EQ(s.surface->GetEdgeCount(), 5);
    ExpectEdgeInvariants(*s.surface);

    G3Edge* shared = s.facets[0]->GetEdge(2);  // side 2 -> 0 of facet 0
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(s.facets[1]->GetEdge(0), shared);  // side 0 -> 2 of facet 1
    EXPECT_EQ(shared->GetFacet1(), s.facets[0]);
    EXPECT_EQ(shared->GetFacet2(), s.facets[1]);
    EXPECT_EQ(shared->GetVertex1(), s.vertices[2]);
    EXPECT_EQ(shared->GetVertex2(), s.vertices[0]);

    int borders = 0;
    for (G3Edge* e : LiveEdges(*s.surface)) {
        if (e != shared) {
            EXPECT_EQ(e->GetFacet2(), nullptr);
            ++borders;
        }
    }
    EXPECT_EQ(borders, 4);
    EXPECT_TRUE(s.surface->GetCheckReport().IsClean());
}

TEST(G3EdgeTopologyTest, EdgesFollowTheOrderInWhichFacetsFirstReachTheirSides)
{
    BuiltSurface s =
        BuildSurface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    s.surface->Update(CHECK_LEVEL_NONE);
    const std::vector<G3Edge*> edges = LiveEdges(*s.surface);
    ASSERT_EQ(edges.size(), 5u);
    // Facet 0's sides 0-1, 1-2, 2-0, then facet 1's new sides 2-3, 3-0.
    EXPECT_EQ(edges[0], s.facets[0]->GetEdge(0));
    EXPECT_EQ(edges[1], s.facets[0]->GetEdge(1));
    EXPECT_EQ(edges[2], s.facets[0]->GetEdge(2));
    EXPECT_EQ(edges[3], s.facets[1]->GetEdge(1));
    EXPECT_EQ(edges[4], s.facets[1]->GetEdge(2));
}

// The documented rule, written out plainly: sides grouped by their two vertices in order of
// first appearance; each group's facets paired in order, an odd one alone.
std::vector<Snapshot> EdgesByTheRule(const G3Surface& surface)
{
    std::map<std::set<const G3Vertex*>, std::size_t> groupOf;
    std::vector<std::vector<std::pair<const G3Facet*, int>>> groups;
    for (G3Facet* f : LiveFacets(surface)) {
        const std::vector<G3Vertex*> v = VerticesOf(*f);
        for (std::size_t k = 0; k < v.size(); ++k) {
            const std::set<const G3Vertex*> key{v[k], v[(k + 1) % v.size()]};
            const auto found = groupOf.emplace(key, groups.size());
            if (found.second) {
                groups.emplace_back();
            }
            groups[found.first->second].push_back({f, static_cast<int>(k)});
        }
    }
    std::vector<Snapshot> edges;
    for (const auto& uses : groups) {
        for (std::size_t u = 0; u < uses.size(); u += 2) {
            const G3Facet* f1 = uses[u].first;
            const int k = uses[u].second;
            edges.push_back({f1->GetVertex(k), f1->GetVertex((k + 1) % f1->GetVertexCount()), f1,
                             u + 1 < uses.size() ? uses[u + 1].first : nullptr});
        }
    }
    return edges;
}

// A tangle of facets over few vertices (shared, non-manifold, doubled and degenerate sides,
// with removed facets and a removed vertex leaving null entries): the edges, their order and
// every facet's edges follow the documented rule exactly (the simplifier pairs vertices in edge
// order, so any other order changes its results).
TEST(G3EdgeTopologyTest, EdgesFollowTheDocumentedRuleExactly)
{
    std::mt19937 random(99);
    std::vector<P3> points;
    for (int i = 0; i < 40; ++i) {
        points.push_back({static_cast<double>(i % 7), static_cast<double>(i / 7), 0.0});
    }
    std::vector<std::vector<int>> loops;
    for (int f = 0; f < 400; ++f) {
        std::vector<int> loop;
        const int corners = 3 + static_cast<int>(random() % 3);
        for (int k = 0; k < corners; ++k) {
            loop.push_back(static_cast<int>(random() % 40));
        }
        loops.push_back(loop);
    }
    BuiltSurface s = BuildSurface(points, loops);
    s.surface->RemoveFacet(s.facets[5]);
    s.surface->RemoveFacet(s.facets[77]);
    s.surface->RemoveVertex(s.vertices[13]);
    s.surface->Update(CHECK_LEVEL_FULL);

    const std::vector<Snapshot> expected = EdgesByTheRule(*s.surface);
    EXPECT_GT(expected.size(), 300u);
    EXPECT_GT(s.surface->GetCheckReport().nonManifoldSides, 0);
    EXPECT_GT(s.surface->GetCheckReport().degenerateSides, 0);
    EXPECT_TRUE(Snap(*s.surface) == expected);
    ExpectEdgeInvariants(*s.surface);
    // Rebuilt again, nothing moves.
    s.surface->Update(CHECK_LEVEL_NONE);
    EXPECT_TRUE(Snap(*s.surface) == expected);
}

struct MeshCase {
    const char* name;
    std::vector<P3> points;
    std::vector<std::vector<int>> loops;
    int edges;
    int borderEdges;
};

void PrintTo(const MeshCase& c, std::ostream* os)
{
    *os << c.name;
}

class G3EdgeMeshTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(G3EdgeMeshTest, EdgesAreConsistentCountedAndStableUnderRebuild)
{
    const MeshCase& c = GetParam();
    BuiltSurface s = BuildSurface(c.points, c.loops);
    s.surface->Update(CHECK_LEVEL_FULL);
    ExpectEdgeInvariants(*s.surface);
    EXPECT_EQ(s.surface->GetEdgeCount(), c.edges);
    int borders = 0;
    for (G3Edge* e : LiveEdges(*s.surface)) {
        borders += e->GetFacet2() == nullptr ? 1 : 0;
    }
    EXPECT_EQ(borders, c.borderEdges);

    const std::vector<Snapshot> first = Snap(*s.surface);
    s.surface->Update(CHECK_LEVEL_FULL);
    EXPECT_EQ(Snap(*s.surface), first);
    ExpectEdgeInvariants(*s.surface);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, G3EdgeMeshTest,
    ::testing::Values(MeshCase{"Tetrahedron",
                               {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                               {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}},
                               6,
                               0},
                      MeshCase{"Fan",
                               {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}},
                               {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}},
                               9,
                               6},
                      MeshCase{"QuadAndTriangle",
                               {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}},
                               {{0, 1, 2, 3}, {1, 4, 2}},
                               6,
                               5},
                      MeshCase{"Lonely", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 3, 3},
                      MeshCase{"NoFacets", {{0, 0, 0}, {1, 0, 0}}, {}, 0, 0}),
    [](const ::testing::TestParamInfo<MeshCase>& p) { return p.param.name; });

struct ManyCase {
    int facets;
    int edgesOnSide;
};

void PrintTo(const ManyCase& c, std::ostream* os)
{
    *os << c.facets << " facets";
}

class G3EdgeNonManifoldTest : public ::testing::TestWithParam<ManyCase> {};

// k triangles share side 0-1 (apexes 2 .. k+1). The side gets ceil(k/2) edges; every facet
// reaches its edge on that side and the edge names it; a defect check that counts the facets
// around an edge's ends finds all k of them.
TEST_P(G3EdgeNonManifoldTest, SideOfManyFacetsReachesEveryFacet)
{
    const ManyCase c = GetParam();
    std::vector<P3> points{{0, 0, 0}, {1, 0, 0}};
    std::vector<std::vector<int>> loops;
    for (int i = 0; i < c.facets; ++i) {
        const double angle = 0.5 + i;
        points.push_back({0.5, std::cos(angle), std::sin(angle)});
        // Alternate the direction along the shared side, as in a consistent fin.
        loops.push_back(i % 2 == 0 ? std::vector<int>{0, 1, i + 2} : std::vector<int>{1, 0, i + 2});
    }
    BuiltSurface s = BuildSurface(points, loops);
    s.surface->Update(CHECK_LEVEL_TOPOLOGY);
    ExpectEdgeInvariants(*s.surface);

    int onSide = 0;
    std::set<const G3Facet*> named;
    for (G3Edge* e : LiveEdges(*s.surface)) {
        const std::set<G3Vertex*> ends{e->GetVertex1(), e->GetVertex2()};
        if (ends == std::set<G3Vertex*>{s.vertices[0], s.vertices[1]}) {
            ++onSide;
            named.insert(e->GetFacet1());
            if (e->GetFacet2() != nullptr) {
                named.insert(e->GetFacet2());
            }
            EXPECT_EQ(FacetsOnBothEnds(*s.surface, *e), c.facets);
        }
    }
    EXPECT_EQ(onSide, c.edgesOnSide);
    EXPECT_EQ(named.size(), static_cast<std::size_t>(c.facets));
    EXPECT_EQ(s.surface->GetCheckReport().nonManifoldSides, c.facets > 2 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(FacetsOnOneSide, G3EdgeNonManifoldTest,
                         ::testing::Values(ManyCase{2, 1}, ManyCase{3, 2}, ManyCase{4, 2},
                                           ManyCase{5, 3}));

TEST(G3EdgeTopologyTest, DegenerateAndDoubledSidesDoNotBreakTheEdges)
{
    // Facet 0 repeats a corner (side 1 -> 1), facet 1 walks side 0-2 out and back.
    BuiltSurface s =
        BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 1, 2}, {0, 2, 3, 2}});
    s.surface->Update(CHECK_LEVEL_FULL);
    ExpectEdgeInvariants(*s.surface);
    G3Edge* loop = s.facets[0]->GetEdge(1);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetVertex1(), loop->GetVertex2());
    EXPECT_EQ(s.surface->GetCheckReport().degenerateSides, 1);
}

TEST(G3EdgeTopologyTest, FacetsAddedAfterUpdateHaveNoEdgesUntilTheNext)
{
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}});
    s.surface->Update(CHECK_LEVEL_NONE);
    G3Vertex* corners[] = {s.vertices[1], s.vertices[3], s.vertices[2]};
    G3Facet* added = s.surface->AddFacet(3, corners, 1, nullptr, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetEdgeCount(), 0);
    s.surface->Update(CHECK_LEVEL_NONE);
    EXPECT_EQ(added->GetEdgeCount(), 3);
    EXPECT_EQ(s.surface->GetEdgeCount(), 5);
    ExpectEdgeInvariants(*s.surface);
}

TEST(G3EdgeTopologyTest, NullFacetEntriesAreSkipped)
{
    BuiltSurface s = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                  {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}});
    s.surface->RemoveFacet(s.facets[1]);
    s.surface->Update(CHECK_LEVEL_NONE);
    ExpectEdgeInvariants(*s.surface);
    EXPECT_EQ(s.surface->GetEdgeCount(), 3);
    for (G3Edge* e : LiveEdges(*s.surface)) {
        EXPECT_EQ(e->GetFacet1(), s.facets[0]);
        EXPECT_EQ(e->GetFacet2(), s.facets[2]);
    }
}

}  // namespace
