#pragma once
// A polygon surface: a shell whose facets are loops of its own vertices, with the edges between
// them built on request.
//
// Typical use: AddVertex, AddFacet, then Update (or Triangulate) to build the edges. Edges
// describe the facets as of the last Update or Triangulate; facets added afterwards have no
// edges until the next one.
//
// Allocated with plain new and released with delete; the destructor deletes every vertex,
// facet and edge. Not safe for concurrent use.

#include <vector>

#include "Polykern/CHECK_LEVEL.h"
#include "Polykern/G3CheckReport.h"
#include "Polykern/G3Shell.h"

class G3Edge;
class G3Facet;
class G3Normal;
class G3TexCoo;
class G3Vertex;
namespace polykern_detail {
class SideGroups;
}

class G3Surface : public G3Shell {
public:
    G3Surface() = default;
    ~G3Surface() override;

    // Appends a facet over vertices[0 .. vertexCount-1], in that winding. The vertices must
    // belong to this surface (each entry null or a live vertex, as for Contains); a vertex may
    // repeat (the facet then has a degenerate or doubled
    // side, which Update reports and tolerates). flags are stored, not interpreted.
    // normals and texCoos, when not null, hold one entry per corner and are copied.
    // The new facet is double-sided, has a zero normal and no edges.
    // Returns null, adding nothing, for vertexCount < 3, a null array, a null vertex or a vertex
    // of another surface, and when memory runs out.
    G3Facet* AddFacet(int vertexCount, G3Vertex** vertices, int flags, G3Normal* normals,
                      G3TexCoo* texCoos);

    // Rebuilds the edge collection and every facet's edges from the facets, then checks the
    // surface as far as level asks (see CHECK_LEVEL.h) and stores the result in
    // GetCheckReport(). Idempotent: a second call with no change in between yields the same
    // edges in the same order.
    //
    // Edges are made in the order in which the facets (in collection order) first reach each
    // undirected side. A side carried by facets F1, F2 (in that order) is one edge with
    // facet1 = F1 and facet2 = F2, its vertices in F1's direction; a side of one facet has a
    // null facet2. A side carried by k >= 3 facets gets ceil(k/2) edges, each pairing the next
    // two facets (the last one alone when k is odd), so that every facet's edge on that side
    // names that facet as facet1 or facet2.
    //
    // std::bad_alloc passes on; the surface is then left without edges.
    void Update(CHECK_LEVEL level);

    // Replaces every facet of more than three vertices by vertexCount - 2 triangle facets, then
    // rebuilds the edges (as Update with CHECK_LEVEL_NONE). Afterwards every facet has three
    // vertices and three edges.
    //
    // The triangles take the polygon's position in the facet collection, in order (later facets
    // move back; null entries stay), keep its winding, use only its vertices, and inherit its
    // extended data, flags, double-sided state, normal and per-corner data. Each polygon is cut
    // by ear clipping in the plane chosen by planeMethod: 1, 2 or 3 project along the x, y or z
    // axis; every other value (the simplifier passes 4) uses the polygon's best-fit plane
    // (Newell normal), which handles polygons of any orientation. A polygon whose projection
    // has no area along the chosen axis falls back to its best-fit plane. options is reserved
    // and ignored (pass 0).
    //
    // Returns true when at least one facet was split, false when all were triangles already.
    // On std::bad_alloc while splitting, the facets are left as they were and the exception
    // passes on.
    bool Triangulate(int planeMethod, int options);

    // Sets every facet's normal to the unit normal of its winding (Newell's method), or to
    // (0, 0, 0) for a facet without area.
    void HealNormals();

    // What the last Update or Triangulate found (all zero before either).
    const G3CheckReport& GetCheckReport() const { return report_; }

private:
    void RebuildEdges(CHECK_LEVEL level);
    // MakeEdges' steps: number the facets' sides, group them by undirected side, count and
    // link the edges.
    struct SideUse;
    struct SideTable;
    void MakeEdges(bool checkTopology);
    static std::vector<int> NumberSides(const GArrayCollection& facets, int vertexCount,
                                        SideTable& table);
    static int GroupSides(const GArrayCollection& facets, SideTable& table,
                          polykern_detail::SideGroups& groups);
    static bool LinkEdge(G3Edge* slot, GArrayCollection& edges, const SideUse& first,
                         const SideUse& second);
    void CountGeometricDefects();

    G3CheckReport report_;
};
