/*
 * Converts between the program's PolygonMesh and the host's G3Surface, in both directions.
 * MakeSurface builds facets from face corner indices and attaches each face's attribute entry as
 * the facet's extended data. SurfaceToMesh walks the surface's facets and gives each vertex they
 * use a dense index. It folds equal extended data into one attribute entry through MaterialTable.
 * Vertices that no facet uses are left out of the mesh.
 */
#include "SurfaceConversion.h"

#include <new>
#include <vector>

#include "MaterialTable.h"
#include "Polykern/Polykern.h"

std::unique_ptr<G3Surface> MakeSurface(const PolygonMesh& mesh)
{
    auto surface = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> vertices;
    // Vertices are added in position order, so vertices[i] is the host vertex for mesh index i
    // that the facet loop looks up.
    vertices.reserve(mesh.positions.size());
    for (const auto& p : mesh.positions) {
        G3Vertex* v = surface->AddVertex(p[0], p[1], p[2], 0);
        // A null vertex or facet is reported as std::bad_alloc, and the unique_ptr then releases
        // the partly built surface.
        if (!v)
            throw std::bad_alloc();
        vertices.push_back(v);
    }
    std::vector<G3Vertex*> corners;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        corners.clear();
        const int* begin = mesh.FaceBegin(f);
        for (int k = 0; k < mesh.FaceSize(f); ++k)
            corners.push_back(vertices[static_cast<std::size_t>(begin[k])]);
        G3Facet* facet = surface->AddFacet(static_cast<int>(corners.size()), corners.data(), 0,
                                           nullptr, nullptr);
        if (!facet)
            throw std::bad_alloc();
        // A negative attribute index means the face has none, and the facet keeps its default
        // extended data.
        int material = mesh.faceMaterial[f];
        if (material >= 0)
            facet->SetExData(mesh.materials[static_cast<std::size_t>(material)]);
    }
    return surface;
}

namespace {

// Numbers the vertices that facets use in collection order, ahead of the facet walk.
void NumberInSurfaceOrder(const G3Surface& surface, std::vector<int>& denseIndex, PolygonMesh& mesh)
{
    const GArrayCollection* vertexList = surface.GetVertexList();
    const GArrayCollection* facetList = surface.GetFacetList();
    std::vector<G3Vertex*> corners;
    // The first pass only marks used vertices with 0. The second pass numbers the marked ones in
    // collection order, so unused vertices stay at -1 and are never emitted.
    for (int i = 0; i < facetList->GetCount(); ++i) {
        const auto* facet = dynamic_cast<const G3Facet*>(facetList->get(i));
        if (!facet)
            continue;
        corners.assign(static_cast<std::size_t>(facet->GetVertexCount()), nullptr);
        facet->GetVertices(corners.data());
        for (G3Vertex* v : corners)
            denseIndex[static_cast<std::size_t>(v->GetPosition())] = 0;
    }
    for (int i = 0; i < vertexList->GetCount(); ++i) {
        int& dense = denseIndex[static_cast<std::size_t>(i)];
        const auto* v = dynamic_cast<const G3Vertex*>(vertexList->get(i));
        if (dense < 0 || !v)
            continue;
        dense = static_cast<int>(mesh.positions.size());
        const double* c = v->GetCoo();
        mesh.positions.push_back({c[0], c[1], c[2]});
    }
}

}  // namespace

PolygonMesh SurfaceToMesh(const G3Surface& surface, bool surfaceOrder)
{
    PolygonMesh mesh;
    const GArrayCollection* vertexList = surface.GetVertexList();
    const GArrayCollection* facetList = surface.GetFacetList();

    // Position in the vertex collection -> dense index, filled as facets use the vertices
    // (or beforehand, in collection order).
    std::vector<int> denseIndex(static_cast<std::size_t>(vertexList->GetCount()), -1);
    // Example: with collection A, B, C and facets that use only C and then A, surfaceOrder gives A
    // 0 and C 1, while the default gives C 0 and A 1. B is dropped in both.
    if (surfaceOrder)
        NumberInSurfaceOrder(surface, denseIndex, mesh);
    MaterialTable materialTable(mesh.materials);
    std::vector<G3Vertex*> corners;
    std::vector<int> indices;
    for (int i = 0; i < facetList->GetCount(); ++i) {
        const auto* facet = dynamic_cast<const G3Facet*>(facetList->get(i));
        if (!facet)
            continue;
        corners.assign(static_cast<std::size_t>(facet->GetVertexCount()), nullptr);
        facet->GetVertices(corners.data());
        indices.clear();
        for (G3Vertex* v : corners) {
            int& dense = denseIndex[static_cast<std::size_t>(v->GetPosition())];
            // A vertex already numbered, by an earlier facet or by NumberInSurfaceOrder, keeps its
            // index, so shared corners map to one position.
            if (dense < 0) {
                dense = static_cast<int>(mesh.positions.size());
                const double* c = v->GetCoo();
                mesh.positions.push_back({c[0], c[1], c[2]});
            }
            indices.push_back(dense);
        }
        int material = -1;
        const G3ExData& data = facet->GetExData();
        // Default extended data maps to -1, meaning no attribute, rather than to a table entry.
        if (!data.IsDefault())
            material = materialTable.IndexOf(data);
        mesh.AddFace(indices.data(), static_cast<int>(indices.size()), material);
    }
    return mesh;
}
