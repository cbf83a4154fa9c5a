// Surface-to-mesh conversion.

#include <cmath>

#include <algorithm>
#include <memory>

#include "MeshSimplifierAdapter/DebugCheck.h"
#include "MeshSimplifierAdapter/G3ToMesh.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "framework/Allocated.h"
#include "framework/EdgeAbstract.h"

namespace {

// Walks a host collection by position, asking for the count before every element, and calls
// visit(position, element) for each element of type T; null entries are skipped but still count
// as positions. visit returns false to stop the walk.
template <typename T, typename Visit>
void ForEach(GArrayCollection* collection, Visit visit)
{
    for (int position = 0; position < collection->GetCount(); ++position) {
        T* element = dynamic_cast<T*>(collection->get(position));
        if (element && !visit(position, element))
            return;
    }
}

// The side of t that joins a and b in either order: 0 for corners 0-1, 1 for 1-2, else 2.
int SideOf(MO::TriAbstract* t, MO::VertexAbstract* a, MO::VertexAbstract* b)
{
    MO::VertexAbstract** c = t->GetVertices();
    auto joins = [a, b](MO::VertexAbstract* p, MO::VertexAbstract* q) {
        return (p == a && q == b) || (p == b && q == a);
    };
    if (joins(c[0], c[1]))
        return 0;
    if (joins(c[1], c[2]))
        return 1;
    return 2;
}

}  // namespace

int G3ToMesh::Convert(G3Surface* sourceSurface, MO::MeshAbstract* targetMesh, MO::List* edges,
                      MO::AbstractFactory* elementFactory, MO::SourceFacetMap* sourceFacets)
{
    DEBUG_CHECK(sourceSurface != nullptr, "");
    DEBUG_CHECK(targetMesh != nullptr, "");
    if (!sourceSurface || !targetMesh)
        return kNothingToConvert;

    surface = sourceSurface;
    mesh = targetMesh;
    factory = elementFactory;
    sourceFacets->clear();
    vertexMap.clear();
    facetMap.clear();

    if (surface->GetVertexCount() == 0)
        return kNothingToConvert;

    ChooseFrame();
    VertexPass();
    int result = TrianglePass(sourceFacets);
    if (result == kConverted)
        result = DualGraphPass();
    if (result == kConverted)
        EdgePass(edges);

    vertexMap.clear();
    facetMap.clear();
    return result;
}

void G3ToMesh::ChooseFrame()
{
    double low[3] = {0.0, 0.0, 0.0};
    double high[3] = {0.0, 0.0, 0.0};
    bool first = true;
    ForEach<G3Vertex>(surface->GetVertexList(), [&](int, G3Vertex* hostVertex) {
        const double* coo = hostVertex->GetCoo();
        for (int axis = 0; axis < 3; ++axis) {
            // Non-finite coordinates stay out of the frame; they propagate as before.
            if (!std::isfinite(coo[axis]))
                continue;
            if (first || coo[axis] < low[axis])
                low[axis] = coo[axis];
            if (first || coo[axis] > high[axis])
                high[axis] = coo[axis];
        }
        first = false;
        return true;
    });
    frame = MO::LocalFrame::AroundBox(low, high);
}

void G3ToMesh::VertexPass()
{
    vertexMap.reserve(static_cast<std::size_t>(surface->GetVertexList()->GetCount()));
    ForEach<G3Vertex>(surface->GetVertexList(), [this](int position, G3Vertex* hostVertex) {
        std::unique_ptr<MO::VertexAbstract> vertex(MO::Allocated(factory->CreateVertex()));
        vertex.get()->SetPosition(frame.ToLocal(hostVertex->GetCoo()));
        vertex.get()->index = position;
        mesh->GetVertexList()->Append(vertex.get());
        vertexMap[hostVertex] = vertex.release();
        return true;
    });
}

int G3ToMesh::TrianglePass(MO::SourceFacetMap* sourceFacets)
{
    int result = kConverted;
    const auto facetCount = static_cast<std::size_t>(surface->GetFacetList()->GetCount());
    facetMap.reserve(facetCount);
    sourceFacets->reserve(facetCount);
    ForEach<G3Facet>(surface->GetFacetList(), [&](int position, G3Facet* facet) {
        const bool isTriangle = facet->GetVertexCount() == 3;
        DEBUG_CHECK(isTriangle, "Faces should have 3 vertices only");
        if (!isTriangle) {
            result = kNotTriangulated;
            return false;
        }
        G3Vertex* hostCorners[3];
        facet->GetVertices(hostCorners);

        // Until the triangle is in the mesh it belongs to this pass: on any failure it leaves
        // the incidence lists it joined and is deleted.
        MO::TriAbstract* tri = MO::Allocated(factory->CreateTri());
        int attached = 0;
        auto discard = [&]() {
            for (int k = 0; k < attached; ++k) {
                auto* tris = tri->GetVertices()[k]->GetTris();
                tris->erase(std::find(tris->begin(), tris->end(), tri));
            }
            facetMap.erase(facet);
            delete tri;
        };
        try {
            for (int k = 0; k < 3; ++k) {
                auto found = vertexMap.find(hostCorners[k]);
                if (found == vertexMap.end()) {
                    // The facet names a vertex outside the surface: not a surface we can read.
                    discard();
                    result = kNotTriangulated;
                    return false;
                }
                tri->GetVertices()[k] = found->second;
                found->second->GetTris()->push_back(tri);
                ++attached;
            }
            tri->ComputeNormal();
            tri->SetIndex(position);
            facetMap[facet] = tri;
        } catch (...) {
            discard();
            throw;
        }
        mesh->GetTriList()->Append(tri);
        (*sourceFacets)[tri->GetIndex()] = facet;
        return true;
    });
    return result;
}

int G3ToMesh::DualGraphPass()
{
    int result = kConverted;
    std::unique_ptr<MO::EdgeAbstract> side(MO::Allocated(factory->CreateEdge()));
    ForEach<G3Facet>(surface->GetFacetList(), [&](int, G3Facet* facet) {
        const bool hasThreeEdges = facet->GetEdgeCount() == 3;
        DEBUG_CHECK(hasThreeEdges, "Faces should have 3 edges only");
        if (!hasThreeEdges) {
            result = kNotTriangulated;
            return false;
        }
        G3Edge* hostEdges[3];
        G3Vertex* hostCorners[3];
        facet->GetEdges(hostEdges);
        facet->GetVertices(hostCorners);
        MO::TriAbstract* tri = facetMap.at(facet);

        for (int k = 0; k < 3; ++k) {
            G3Edge* hostEdge = hostEdges[k];
            G3Facet* neighbourFacet = hostEdge->GetFacet1();
            if (neighbourFacet == facet)
                neighbourFacet = hostEdge->GetFacet2();
            MO::TriAbstract* neighbour = nullptr;
            if (neighbourFacet) {
                auto found = facetMap.find(neighbourFacet);
                neighbour = found == facetMap.end() ? nullptr : found->second;
            }

            MO::VertexAbstract* end0 = nullptr;
            MO::VertexAbstract* end1 = nullptr;
            for (int j = 2; j >= 0; --j) {  // downwards, so that the first match wins
                if (hostEdge->GetVertex1() == hostCorners[j])
                    end0 = tri->GetVertices()[j];
                if (hostEdge->GetVertex2() == hostCorners[j])
                    end1 = tri->GetVertices()[j];
            }
            side.get()->SetVertex0(end0);
            side.get()->SetVertex1(end1);
            const bool distinct = side.get()->GetVertex0() != side.get()->GetVertex1();
            DEBUG_CHECK(distinct, "Degenerated edge");
            if (!distinct || !end0 || !end1) {
                // An end that is not a corner of the facet cannot be placed on a side either.
                result = kNotTriangulated;
                return false;
            }

            tri->adjacent[SideOf(tri, end0, end1)] = neighbour;
            if (neighbour)
                neighbour->adjacent[SideOf(neighbour, end0, end1)] = tri;
        }
        return true;
    });
    return result;
}

void G3ToMesh::EdgePass(MO::List* edges)
{
    edges->Clear(true);
    if (surface->GetEdgeCount() == 0)
        return;
    ForEach<G3Edge>(surface->GetEdgeList(), [&](int, G3Edge* hostEdge) {
        std::unique_ptr<MO::EdgeAbstract> edge(MO::Allocated(factory->CreateEdge()));
        auto end0 = vertexMap.find(hostEdge->GetVertex1());
        auto end1 = vertexMap.find(hostEdge->GetVertex2());
        // Every edge the host builds joins two of its vertices; an edge that does not could
        // only make a pair with a missing vertex, so it is left out.
        if (end0 == vertexMap.end() || end1 == vertexMap.end())
            return true;
        edge.get()->SetVertex0(end0->second);
        edge.get()->SetVertex1(end1->second);
        edges->Append(edge.release());
        return true;
    });
}
