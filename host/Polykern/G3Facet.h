#pragma once
// A polygon facet of a surface: an ordered loop of vertices (three or more). Made only by
// G3Surface (AddFacet, Triangulate) and owned by it.
//
// Side k runs from vertex k to vertex (k + 1) mod n. Edge k is the G3Edge of side k; a facet has
// no edges (GetEdgeCount() == 0) from its creation until the next G3Surface::Update or
// Triangulate, and loses them again when a facet or vertex of its surface is removed.

#include "Polykern/G3Normal.h"
#include "Polykern/G3Obj.h"
#include "Polykern/G3TexCoo.h"

class G3Edge;
class G3Shell;
class G3Vertex;

class G3Facet : public G3Obj {
public:
    ~G3Facet() override;

    int GetVertexCount() const { return vertexCount_; }
    // 0 before edges are built, else equal to GetVertexCount().
    int GetEdgeCount() const { return hasEdges_ ? vertexCount_ : 0; }
    // Fill out[0 .. count-1] in facet order. out must hold the count; null out is ignored.
    void GetVertices(G3Vertex** out) const;
    void GetEdges(G3Edge** out) const;
    // Null when k is outside [0, count).
    G3Vertex* GetVertex(int k) const;
    G3Edge* GetEdge(int k) const;

    // The flags given to AddFacet; kept for the caller, not interpreted.
    int GetFlags() const { return flags_; }

    // New facets are double-sided (visible from both sides).
    bool IsDoubleSided() const { return doubleSided_; }
    void SetDoubleSided() { doubleSided_ = true; }
    void ClearDoubleSided() { doubleSided_ = false; }

    // Unit normal in the facet's winding (right-hand rule) as of the last
    // G3Surface::HealNormals; (0, 0, 0) before it and for a facet without area. The reference
    // stays valid until the next HealNormals or Triangulate of the facet's surface.
    const G3Normal& GetNormal() const;

    // Per-corner normals and texture coordinates given to AddFacet (GetVertexCount() entries),
    // or null when none were given.
    const G3Normal* GetCornerNormals() const;
    const G3TexCoo* GetCornerTexCoos() const;

    G3Shell* GetShell() const { return shell_; }
    // Position in the shell's facet collection.
    int GetPosition() const { return position_; }

private:
    friend class G3Shell;
    friend class G3Surface;
    struct CornerData;

    // vertexCount >= 3 entries of vertices are copied. May throw std::bad_alloc.
    G3Facet(G3Shell* shell, int vertexCount, G3Vertex* const* vertices, int flags);

    G3Vertex* const* Vertices() const {
        return vertexCount_ <= 3 ? triangle_.vertices : polygon_.vertices;
    }
    G3Edge** Edges() { return vertexCount_ <= 3 ? triangle_.edges : polygon_.edges; }
    G3Edge* const* Edges() const { return vertexCount_ <= 3 ? triangle_.edges : polygon_.edges; }
    // Gives the facet edges, all null until set.
    void ResetEdges();
    void ClearEdges() { hasEdges_ = false; }
    // Copies count entries of each non-null array. May throw std::bad_alloc, changing nothing.
    void SetCornerData(const G3Normal* normals, const G3TexCoo* texCoos);

    G3Shell* shell_;
    int position_ = -1;
    int flags_;
    int vertexCount_;
    bool hasEdges_ = false;
    bool doubleSided_ = true;
    // A triangle's corners and edges live in the facet; a larger polygon's in two heap arrays.
    union {
        struct {
            G3Vertex* vertices[3];
            G3Edge* edges[3];
        } triangle_;
        struct {
            G3Vertex** vertices;
            G3Edge** edges;
        } polygon_;
    };
    // Held only when corner normals or texture coordinates were given.
    CornerData* cornerData_ = nullptr;
};
