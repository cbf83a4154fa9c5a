/*
 * Tests how MeshToG3::Convert builds a new G3Surface from a mesh made by BuildMesh, with an
 * optional map from triangle index to the source facet whose extended data each new facet
 * receives. Only vertices used by a triangle are emitted, and each triangle becomes one
 * single-sided facet. A mesh without vertices or a null mesh gives null, and the null mesh also
 * writes a trace line.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HostSurfaces.h"
#include "MeshBuilder.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "MeshSimplifierAdapter/MeshToG3.h"
#include "TestFamily.h"
#include "TraceCapture.h"

namespace {

class MeshToG3Test : public ::testing::Test {
protected:
    void Build(const mstest::IndexedMesh& input)
    {
        mesh = mstest::BuildMesh(input, factory, edges);
    }
    std::unique_ptr<G3Surface> Convert(const MO::SourceFacetMap* map)
    {
        // The caller owns the returned surface, and a null result becomes an empty pointer.
        return std::unique_ptr<G3Surface>(converter.Convert(mesh.get(), map));
    }

    mstest::TraceCapture trace;
    mstest::TestFactory factory;
    std::unique_ptr<MO::MeshAbstract> mesh;
    MO::List edges;
    MeshToG3 converter;
};

TEST_F(MeshToG3Test, EmitsUsedVerticesAndOneSingleSidedFacetPerTriangle)
{
    mstest::IndexedMesh input = mstest::MakeGrid(2, 1);  // 6 vertices, 4 triangles
    input.positions.push_back({7, 7, 7, 1});             // a vertex without triangles
    Build(input);
    auto* first = static_cast<MO::VertexAbstract*>(mesh->GetVertexList()->first);
    first->GetPosition()->w = 5;  // the fourth component is not used

    auto surface = Convert(nullptr);
    ASSERT_NE(surface, nullptr);
    // The extra vertex at (7, 7, 7) belongs to no triangle, so 6 of the 7 vertices are emitted.
    EXPECT_EQ(surface->GetVertexCount(), 6);
    EXPECT_EQ(surface->GetFacetCount(), 4);
    const mstest::IndexedMesh out = mstest::SurfaceToIndexed(*surface);
    // The unused vertex came last in the input, so emitting the rest in order keeps every
    // triangle's indices.
    EXPECT_EQ(out.triangles, input.triangles);
    for (std::size_t i = 0; i < out.positions.size(); ++i) {
        EXPECT_EQ(out.positions[i].x, input.positions[i].x);
        EXPECT_EQ(out.positions[i].y, input.positions[i].y);
        EXPECT_EQ(out.positions[i].z, input.positions[i].z);
    }
    GArrayCollection* facets = surface->GetFacetList();
    for (int i = 0; i < facets->GetCount(); ++i) {
        auto* f = static_cast<G3Facet*>(facets->get(i));
        EXPECT_FALSE(f->IsDoubleSided());
        EXPECT_TRUE(f->GetExData().IsDefault()) << "no source facets, no extended data";
    }
    // The converter's vertex map is empty again once Convert returns.
    EXPECT_TRUE(converter.hostVertexMap.empty());
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(MeshToG3Test, CarriesExtendedDataFromEachSourceFacet)
{
    const mstest::IndexedMesh input = mstest::MakeGrid(2, 2);  // 8 triangles
    auto source = mstest::MakeSurface(input);                  // facet i has material i
    Build(input);
    // Reverse the triangle indices: triangle k now names source facet 7 - k; leave triangle 3
    // without an entry and triangle 4 with a null entry.
    MO::SourceFacetMap map;
    int k = 0;
    // Triangle k gets index 100 + k and maps to source facet 7 - k; for example triangle 2 has
    // index 102 and maps to facet 5, whose material is 5.
    for (MO::List::Node* n = mesh->GetTriList()->first; n; n = n->next, ++k) {
        auto* t = static_cast<MO::TriAbstract*>(n);
        t->SetIndex(100 + k);
        if (k == 3)
            continue;
        map[100 + k] = k == 4 ? nullptr : static_cast<G3Facet*>(source->GetFacetList()->get(7 - k));
    }
    auto surface = Convert(&map);
    ASSERT_NE(surface, nullptr);
    GArrayCollection* facets = surface->GetFacetList();
    ASSERT_EQ(facets->GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        auto* f = static_cast<G3Facet*>(facets->get(i));
        // Triangle 3 has no map entry and triangle 4 maps to null, so both facets keep default
        // extended data.
        if (i == 3 || i == 4)
            EXPECT_TRUE(f->GetExData().IsDefault()) << i;
        else
            EXPECT_EQ(f->GetExData().materialId, 7 - i);
        EXPECT_EQ(f->GetExDataProvider(), nullptr) << "the facet is left without a provider";
    }
}

TEST_F(MeshToG3Test, EmptyMeshes)
{
    mesh.reset(factory.CreateMesh());
    // A mesh with no vertices gives no surface at all.
    EXPECT_EQ(Convert(nullptr), nullptr) << "no vertices: no surface";

    mstest::IndexedMesh lonely;
    lonely.positions = {{1, 1, 1, 1}, {2, 2, 2, 1}};
    Build(lonely);
    auto surface = Convert(nullptr);
    ASSERT_NE(surface, nullptr) << "vertices without triangles give an empty surface";
    // The two vertices belong to no triangle, so none of them is emitted.
    EXPECT_EQ(surface->GetVertexCount(), 0);
    EXPECT_EQ(surface->GetFacetCount(), 0);

    // A null mesh returns null and writes the single trace line checked below.
    EXPECT_EQ(converter.Convert(nullptr, nullptr), nullptr);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].file, "meshtog3.cpp");
}

}  // namespace
