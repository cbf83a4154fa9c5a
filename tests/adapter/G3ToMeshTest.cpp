/*
 * Tests how G3ToMesh::Convert turns a host G3Surface into a mesh, an edge list and a map from each
 * triangle's index to its source facet. The fixture makes a fresh mesh from the test factory on
 * every Convert call, while the edge list, source map and converter stay the same across calls.
 * The checks cover side adjacency, gaps left by null collection entries, a non-triangle facet
 * stopping the run, empty and null input, positions taken relative to the bounding-box centre, and
 * a closed torus.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HostSurfaces.h"
#include "MeshInvariants.h"
#include "MeshSimplifierAdapter/G3ToMesh.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "TestFamily.h"
#include "TraceCapture.h"

namespace {

using mstest::IndexedMesh;

// Follows next links from the first triangle, so the position must be below the list's count.
MO::TriAbstract* TriAt(MO::MeshAbstract& mesh, int position)
{
    MO::List::Node* n = mesh.GetTriList()->first;
    for (int i = 0; i < position; ++i)
        n = n->next;
    return static_cast<MO::TriAbstract*>(n);
}

class G3ToMeshTest : public ::testing::Test {
protected:
    int Convert(G3Surface* surface)
    {
        // Replacing the mesh on each call means every conversion writes into an empty mesh, while
        // edges and sources keep whatever earlier calls or the test left in them.
        mesh.reset(factory.CreateMesh());
        return converter.Convert(surface, mesh.get(), &edges, &factory, &sources);
    }

    // Holds the trace lines the converter writes, which the tests read through lines and
    // Messages().
    mstest::TraceCapture trace;
    mstest::TestFactory factory;
    std::unique_ptr<MO::MeshAbstract> mesh;
    MO::List edges;
    MO::SourceFacetMap sources;
    G3ToMesh converter;
};

TEST_F(G3ToMeshTest, ConvertsATriangulatedSurfaceWithGraphEdgesAndSources)
{
    //  3 ----- 2
    //  |  B  / |     A = (0, 1, 2), B = (0, 2, 3): A's side 2 (2-0) is B's side 0 (0-2).
    //  |   /   |
    //  | /  A  |
    //  0 ----- 1
    IndexedMesh quad;
    quad.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    quad.triangles = {{0, 1, 2}, {0, 2, 3}};
    auto surface = mstest::MakeSurface(quad);
    surface->Update(0);

    ASSERT_EQ(Convert(surface.get()), G3ToMesh::kConverted);
    EXPECT_EQ(mesh->GetVertexList()->count, 4);
    EXPECT_EQ(mesh->GetTriList()->count, 2);
    // Four border sides plus the shared diagonal 0-2, each counted once, give 5 edges.
    EXPECT_EQ(edges.count, 5);
    EXPECT_TRUE(mstest::CheckMeshInvariants(*mesh).empty())
        << mstest::Describe(mstest::CheckMeshInvariants(*mesh));
    EXPECT_TRUE(mstest::CheckBordersLinked(*mesh).empty());

    MO::TriAbstract* a = TriAt(*mesh, 0);
    MO::TriAbstract* b = TriAt(*mesh, 1);
    // Both triangles run along the diagonal, so they point at each other, and the remaining four
    // sides are borders with null links.
    EXPECT_EQ(a->adjacent[2], b);
    EXPECT_EQ(b->adjacent[0], a);
    EXPECT_EQ(a->adjacent[0], nullptr);
    EXPECT_EQ(a->adjacent[1], nullptr);
    EXPECT_EQ(b->adjacent[1], nullptr);
    EXPECT_EQ(b->adjacent[2], nullptr);
    // Corners 0, 1, 2 run counter-clockwise seen from +z in the z = 0 plane, so the unit normal is
    // (0, 0, 1).
    EXPECT_DOUBLE_EQ(a->GetNormal()->z, 1.0) << "normals are computed";

    // Sources is keyed by triangle index, and with no null entries those indices are the facet
    // positions 0 and 1.
    ASSERT_EQ(sources.size(), 2u);
    GArrayCollection* facets = surface->GetFacetList();
    EXPECT_EQ(sources.at(0), facets->get(0));
    EXPECT_EQ(sources.at(1), facets->get(1));
    // The converter's vertex and facet maps are empty again once Convert returns.
    EXPECT_TRUE(converter.vertexMap.empty());
    EXPECT_TRUE(converter.facetMap.empty());
    EXPECT_TRUE(trace.lines.empty());

    // Every edge joins two mesh vertices that a triangle shares.
    for (MO::List::Node* n = edges.first; n; n = n->next) {
        auto* e = static_cast<MO::EdgeAbstract*>(n);
        ASSERT_NE(e->GetVertex0(), nullptr);
        ASSERT_NE(e->GetVertex1(), nullptr);
        EXPECT_NE(e->GetVertex0(), e->GetVertex1());
    }
}

TEST_F(G3ToMeshTest, NullEntriesLeaveGapsInIndices)
{
    IndexedMesh strip = mstest::MakeGrid(3, 1);  // 8 vertices, 6 triangles
    auto surface = mstest::MakeSurface(strip);
    // Removing vertex 3 removes the facets that use it and leaves null entries in both
    // collections.
    ASSERT_TRUE(surface->RemoveVertex(static_cast<G3Vertex*>(surface->GetVertexList()->get(3))));
    surface->Update(0);
    ASSERT_EQ(Convert(surface.get()), G3ToMesh::kConverted);

    std::vector<int> vertexIndices;
    for (MO::List::Node* n = mesh->GetVertexList()->first; n; n = n->next)
        vertexIndices.push_back(static_cast<MO::VertexAbstract*>(n)->index);
    // Vertex indices follow positions in the host collection, so the null entry at 3 leaves a gap
    // instead of being renumbered.
    EXPECT_EQ(vertexIndices, (std::vector<int>{0, 1, 2, 4, 5, 6, 7}));

    for (MO::List::Node* n = mesh->GetTriList()->first; n; n = n->next) {
        auto* t = static_cast<MO::TriAbstract*>(n);
        // This also holds for triangles after the removed facets, whose indices skip the null
        // positions.
        EXPECT_EQ(sources.at(t->GetIndex()), surface->GetFacetList()->get(t->GetIndex()))
            << "a triangle's index is its facet's position";
    }
    // Facets that used vertex 3 were removed, so fewer than the grid's 6 triangles remain.
    EXPECT_LT(mesh->GetTriList()->count, 6);
    EXPECT_TRUE(mstest::CheckMeshInvariants(*mesh).empty());
}

TEST_F(G3ToMeshTest, QuadrilateralStopsTheConversion)
{
    // Seven triangles of a strip, then a quadrilateral at facet position 7.
    const IndexedMesh strip = mstest::MakeGrid(4, 1);
    auto surface = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> hv;
    for (const MO::Vec4& p : strip.positions)
        hv.push_back(surface->AddVertex(p.x, p.y, p.z, 0));
    // MakeGrid(4, 1) gives 10 vertices in two rows of 5 and 8 triangles; only the first 7 are
    // added.
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& t = strip.triangles[i];
        G3Vertex* corners[3] = {hv[static_cast<std::size_t>(t[0])],
                                hv[static_cast<std::size_t>(t[1])],
                                hv[static_cast<std::size_t>(t[2])]};
        surface->AddFacet(3, corners, 1, nullptr, nullptr);
    }
    // Vertices 5 and 6 sit above 0 and 1, so the quadrilateral covers the first cell of the strip.
    G3Vertex* square[4] = {hv[0], hv[1], hv[6], hv[5]};
    ASSERT_NE(surface->AddFacet(4, square, 1, nullptr, nullptr), nullptr);
    surface->Update(0);

    // An edge placed in the list before the call, used to check that a stopped conversion leaves
    // the list alone.
    auto* kept = new mstest::TestEdge;
    edges.Append(kept);
    EXPECT_EQ(Convert(surface.get()), G3ToMesh::kNotTriangulated);
    // The 7 triangles converted before the quadrilateral remain in the mesh.
    EXPECT_EQ(mesh->GetTriList()->count, 7);
    EXPECT_EQ(trace.Messages(), (std::vector<std::string>{"Faces should have 3 vertices only"}));
    EXPECT_EQ(trace.lines.at(0).file, "g3tomesh.cpp");
    EXPECT_EQ(edges.count, 1);
    EXPECT_EQ(edges.first, kept) << "the edge list is left as it was";
    EXPECT_TRUE(mstest::CheckMeshInvariants(*mesh).empty());
}

TEST_F(G3ToMeshTest, SurfaceWithoutFacetsOrVertices)
{
    auto surface = std::make_unique<G3Surface>();
    EXPECT_EQ(Convert(surface.get()), G3ToMesh::kNothingToConvert);
    EXPECT_EQ(mesh->GetVertexList()->count, 0);
    EXPECT_TRUE(trace.lines.empty());

    surface->AddVertex(1, 2, 3, 0);
    surface->AddVertex(4, 5, 6, 0);
    surface->Update(0);
    EXPECT_EQ(Convert(surface.get()), G3ToMesh::kConverted);
    EXPECT_EQ(mesh->GetVertexList()->count, 2);
    EXPECT_EQ(mesh->GetTriList()->count, 0);
    EXPECT_EQ(edges.count, 0);
    // Positions are local to the centre of the bounding box, (2.5, 3.5, 4.5).
    EXPECT_EQ(converter.frame.origin.x, 2.5);
    EXPECT_EQ(converter.frame.origin.y, 3.5);
    EXPECT_EQ(converter.frame.origin.z, 4.5);
    const MO::Vec4* p =
        static_cast<MO::VertexAbstract*>(mesh->GetVertexList()->last)->GetPosition();
    // The last vertex is (4, 5, 6), and subtracting the centre (2.5, 3.5, 4.5) gives 1.5 on each
    // axis.
    EXPECT_EQ(p->x, 1.5);
    EXPECT_EQ(p->y, 1.5);
    EXPECT_EQ(p->z, 1.5);
    EXPECT_EQ(p->w, 1);
}

TEST_F(G3ToMeshTest, NullArgumentsAreReported)
{
    mesh.reset(factory.CreateMesh());
    // A null surface and a null mesh each return 0 and write one trace line; only the first line's
    // fields are checked.
    EXPECT_EQ(converter.Convert(nullptr, mesh.get(), &edges, &factory, &sources), 0);
    auto surface = mstest::MakeSurface(mstest::MakeTetrahedron());
    EXPECT_EQ(converter.Convert(surface.get(), nullptr, &edges, &factory, &sources), 0);
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0].message, "");
    EXPECT_EQ(trace.lines[0].file, "g3tomesh.cpp");
    EXPECT_EQ(trace.lines[0].level, 0);
}

TEST_F(G3ToMeshTest, ClosedSurfaceLinksEverySideBothWays)
{
    // An 8 by 6 torus is closed, so every triangle side has a neighbour, and its Euler
    // characteristic is 0.
    auto surface = mstest::MakeSurface(mstest::MakeTorus(8, 6));
    surface->Update(0);
    ASSERT_EQ(Convert(surface.get()), G3ToMesh::kConverted);
    EXPECT_TRUE(mstest::CheckMeshInvariants(*mesh).empty());
    EXPECT_TRUE(mstest::CheckClosedManifold(*mesh).empty());
    for (MO::List::Node* n = mesh->GetTriList()->first; n; n = n->next)
        for (MO::DualTriGraph::Node* link : static_cast<MO::TriAbstract*>(n)->adjacent)
            EXPECT_NE(link, nullptr);
    EXPECT_EQ(mstest::EulerCharacteristic(*mesh), 0);

    // A second conversion starts from an empty map.
    sources[12345] = nullptr;
    ASSERT_EQ(Convert(surface.get()), G3ToMesh::kConverted);
    EXPECT_EQ(sources.count(12345), 0u);
}

}  // namespace
