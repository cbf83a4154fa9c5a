/*
 * Converts an IndexedMesh into a G3Surface and back. MakeSurface adds the positions in order and
 * one three-corner facet per triangle, tagging each facet's materialId with the triangle's number.
 * SurfaceToIndexed numbers the G3Vertex entries in collection order, keeps only facets with three
 * corners and gives every position a w of 1.0.
 */
#include "HostSurfaces.h"

#include <map>

#include "Polykern/G3Facet.h"
#include "Polykern/G3Vertex.h"

namespace mstest {

std::unique_ptr<G3Surface> MakeSurface(const IndexedMesh& mesh)
{
    auto surface = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> vertices;
    for (const MO::Vec4& p : mesh.positions)
        vertices.push_back(surface->AddVertex(p.x, p.y, p.z, 0));
    int id = 0;
    for (const auto& t : mesh.triangles) {
        // at() throws on a corner index outside the position list.
        G3Vertex* corners[3] = {vertices.at(static_cast<std::size_t>(t[0])),
                                vertices.at(static_cast<std::size_t>(t[1])),
                                vertices.at(static_cast<std::size_t>(t[2]))};
        G3Facet* facet = surface->AddFacet(3, corners, 1, nullptr, nullptr);
        G3ExData data;
        data.materialId = id++;
        facet->SetExData(data);
    }
    return surface;
}

IndexedMesh SurfaceToIndexed(G3Surface& surface)
{
    IndexedMesh out;
    std::map<G3Vertex*, int> number;
    GArrayCollection* vertices = surface.GetVertexList();
    for (int i = 0; i < vertices->GetCount(); ++i) {
        if (auto* v = dynamic_cast<G3Vertex*>(vertices->get(i))) {
            // Only entries that are G3Vertex get a number, so skipped entries leave no gaps.
            number[v] = static_cast<int>(out.positions.size());
            const double* c = v->GetCoo();
            out.positions.push_back(MO::Vec4{c[0], c[1], c[2], 1.0});
        }
    }
    GArrayCollection* facets = surface.GetFacetList();
    for (int i = 0; i < facets->GetCount(); ++i) {
        auto* f = dynamic_cast<G3Facet*>(facets->get(i));
        // Null and non-triangle facets are skipped rather than split.
        if (!f || f->GetVertexCount() != 3)
            continue;
        G3Vertex* corners[3];
        f->GetVertices(corners);
        // at() throws if a corner is not among the numbered vertices.
        out.triangles.push_back(
            {number.at(corners[0]), number.at(corners[1]), number.at(corners[2])});
    }
    return out;
}

}  // namespace mstest
