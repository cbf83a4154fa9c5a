// Mesh-to-surface conversion.

#include <memory>

#include "MeshSimplifierAdapter/DebugCheck.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "MeshSimplifierAdapter/MeshToG3.h"
#include "framework/TriAbstract.h"

// Without a frame the mesh position is already in host coordinates. With one, a vertex whose
// position is exactly its frameSource counterpart (same index) mapped by ToLocal gets that
// counterpart's coordinates back unchanged, rather than a ToHost of the mapped value; any moved
// vertex, or one with no G3Vertex counterpart, goes through ToHost.
MO::Vec4 MeshToG3::HostCoordinates(MO::VertexAbstract& vertex) const
{
    const MO::Vec4 p = *vertex.GetPosition();
    if (!hasFrame)
        return p;
    if (frameSource) {
        const auto* source =
            dynamic_cast<const G3Vertex*>(frameSource->GetVertexList()->get(vertex.index));
        if (source) {
            const double* c = source->GetCoo();
            const MO::Vec4 unmoved = frame.ToLocal(c);
            // The comparison is exact on x, y and z, so any movement at all sends the vertex
            // through ToHost.
            if (unmoved.x == p.x && unmoved.y == p.y && unmoved.z == p.z)
                return MO::Vec4{c[0], c[1], c[2], 1.0};
        }
    }
    return frame.ToHost(p);
}

// Builds a new surface with one host vertex per mesh vertex that has triangles and one
// single-sided facet per triangle. It returns null for a missing or vertexless mesh or when the
// host refuses an element, and otherwise hands the caller ownership.
G3Surface* MeshToG3::Convert(MO::MeshAbstract* sourceMesh, const MO::SourceFacetMap* sourceFacets)
{
    DEBUG_CHECK(sourceMesh != nullptr, "");
    mesh = sourceMesh;
    if (!mesh || mesh->GetVertexList()->count == 0)
        return nullptr;

    hostVertexMap.clear();
    hostVertexMap.reserve(static_cast<std::size_t>(sourceMesh->GetVertexList()->count));
    // The unique_ptr deletes the partly built surface on every early return and on any exception.
    std::unique_ptr<G3Surface> built(new G3Surface());
    surface = built.get();

    for (MO::List::Node* node = mesh->GetVertexList()->first; node; node = node->next) {
        auto* vertex = static_cast<MO::VertexAbstract*>(node);
        // A vertex in no triangle gets no host vertex; no triangle corner can name it.
        if (vertex->GetTris()->empty())
            continue;
        const MO::Vec4 p = HostCoordinates(*vertex);
        G3Vertex* hostVertex = surface->AddVertex(p.x, p.y, p.z, 0);
        DEBUG_CHECK(hostVertex != nullptr, "");
        if (!hostVertex) {
            surface = nullptr;
            return nullptr;
        }
        hostVertexMap[vertex] = hostVertex;
    }

    for (MO::List::Node* node = mesh->GetTriList()->first; node; node = node->next) {
        auto* tri = static_cast<MO::TriAbstract*>(node);
        G3Vertex* corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = hostVertexMap.at(tri->GetVertices()[k]);
        G3Facet* facet = surface->AddFacet(3, corners, 1, nullptr, nullptr);
        DEBUG_CHECK(facet != nullptr, "");
        if (!facet) {
            surface = nullptr;
            return nullptr;
        }
        facet->ClearDoubleSided();
        if (sourceFacets) {
            // Source facets are keyed by triangle index; a missing or null entry leaves the facet
            // without extended data.
            auto source = sourceFacets->find(tri->GetIndex());
            if (source != sourceFacets->end() && source->second) {
                // Setting the source as provider and opening onto the facet itself copies the
                // source's extended data; the facet is left without a provider.
                facet->ProviderSetExData(source->second);
                facet->ProviderOpenExData(facet);
                facet->ProviderSetExData(nullptr);
            }
        }
    }

    GArrayCollection* facets = surface->GetFacetList();
    // This pass reaches every G3Facet in the surface's list; the dynamic_cast skips entries of any
    // other type.
    for (int position = 0; position < facets->GetCount(); ++position)
        if (auto* facet = dynamic_cast<G3Facet*>(facets->get(position)))
            facet->ClearDoubleSided();

    // Its entries point into the surface now handed to the caller, so the map is emptied before
    // release.
    hostVertexMap.clear();
    return built.release();
}
