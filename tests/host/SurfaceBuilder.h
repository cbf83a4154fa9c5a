/*
 * Builds G3Surface objects for tests from a point list and index loops, and offers vector
 * arithmetic for checking facet geometry apart from the library. BuildSurface first adds every
 * point as a vertex, then each loop as a facet over those vertices, and returns the surface with
 * its vertices and facets in input order. The remaining helpers copy a facet's vertices, edges or
 * coordinates, or a shell's non-null facets and edges, into std::vector.
 */
#pragma once
// Test helpers: build small surfaces from coordinates and index loops, and measure facets.

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Polykern/Polykern.h"

namespace host_test {

using P3 = std::array<double, 3>;

// The unique_ptr holds the surface, and vertices and facets keep the pointers AddVertex and
// AddFacet returned, indexed like the inputs.
struct BuiltSurface {
    std::unique_ptr<G3Surface> surface;
    std::vector<G3Vertex*> vertices;
    std::vector<G3Facet*> facets;
};

inline BuiltSurface BuildSurface(const std::vector<P3>& points,
                                 const std::vector<std::vector<int>>& loops)
{
    BuiltSurface built;
    built.surface = std::make_unique<G3Surface>();
    for (const P3& p : points) {
        built.vertices.push_back(built.surface->AddVertex(p[0], p[1], p[2], 0));
    }
    for (const std::vector<int>& loop : loops) {
        std::vector<G3Vertex*> corners;
        for (int i : loop) {
            // Loop entries are positions in points, and operator[] does not check them, so an
            // index outside 0 to points.size() - 1 is undefined behaviour.
            corners.push_back(built.vertices[static_cast<std::size_t>(i)]);
        }
        built.facets.push_back(built.surface->AddFacet(static_cast<int>(corners.size()),
                                                       corners.data(), 1, nullptr, nullptr));
    }
    return built;
}

inline std::vector<G3Vertex*> VerticesOf(const G3Facet& facet)
{
    // The buffer is sized from GetVertexCount before GetVertices fills it.
    std::vector<G3Vertex*> out(static_cast<std::size_t>(facet.GetVertexCount()));
    facet.GetVertices(out.data());
    return out;
}

inline std::vector<G3Edge*> EdgesOf(const G3Facet& facet)
{
    std::vector<G3Edge*> out(static_cast<std::size_t>(facet.GetEdgeCount()));
    facet.GetEdges(out.data());
    return out;
}

inline std::vector<G3Facet*> LiveFacets(const G3Shell& shell)
{
    std::vector<G3Facet*> out;
    const GArrayCollection* list = shell.GetFacetList();
    // Null slots in the list are skipped, so positions in the result do not match positions in the
    // list.
    for (int i = 0; i < list->GetCount(); ++i) {
        if (GObj* obj = list->get(i)) {
            // dynamic_cast yields null for an entry that is not a G3Facet, and that null would
            // still be pushed.
            out.push_back(dynamic_cast<G3Facet*>(obj));
        }
    }
    return out;
}

inline std::vector<G3Edge*> LiveEdges(const G3Shell& shell)
{
    std::vector<G3Edge*> out;
    const GArrayCollection* list = shell.GetEdgeList();
    for (int i = 0; i < list->GetCount(); ++i) {
        if (GObj* obj = list->get(i)) {
            out.push_back(dynamic_cast<G3Edge*>(obj));
        }
    }
    return out;
}

inline P3 Sub(const P3& a, const P3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline P3 Cross(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const P3& a, const P3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline P3 Coo(const G3Point* p)
{
    return {p->GetCoo()[0], p->GetCoo()[1], p->GetCoo()[2]};
}

// Twice the vector area of a closed loop (its Newell normal), computed independently of the
// library as the sum of the cross products of the loop's fan.
inline P3 AreaVector2(const std::vector<P3>& loop)
{
    P3 sum{0.0, 0.0, 0.0};
    // Each fan triangle (0, i, i+1) adds its cross product, and loops of fewer than 3 points give
    // zero. For example, the unit square in z = 0 adds (0,0,1) twice, giving (0,0,2).
    for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
        const P3 c = Cross(Sub(loop[i], loop[0]), Sub(loop[i + 1], loop[0]));
        sum = {sum[0] + c[0], sum[1] + c[1], sum[2] + c[2]};
    }
    return sum;
}

inline std::vector<P3> Points(const G3Facet& facet)
{
    std::vector<P3> pts;
    for (G3Vertex* v : VerticesOf(facet)) {
        pts.push_back(Coo(v));
    }
    return pts;
}

}  // namespace host_test
