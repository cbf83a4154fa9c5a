#pragma once
// A polygon facet of a surface: an ordered loop of vertices (three or more). Made only by
// G3Surface (AddFacet, Triangulate) and owned by it.
//
// Side k runs from vertex k to vertex (k + 1) mod n. Edge k is the G3Edge of side k; a facet has
// no edges (GetEdgeCount() == 0) from its creation until the next G3Surface::Update or
// Triangulate, and loses them again when a facet or vertex of its surface is removed.

#include <vector>

#include "Polykern/G3Normal.h"
#include "Polykern/G3Obj.h"
#include "Polykern/G3TexCoo.h"

class G3Edge;
class G3Shell;
class G3Vertex;

class G3Facet : public G3Obj {
public:
    ~G3Facet() override;

    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    // 0 before edges are built, else equal to GetVertexCount().
    int GetEdgeCount() const { return static_cast<int>(edges_.size()); }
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
    // G3Surface::HealNormals; (0, 0, 0) before it and for a facet without area.
    const G3Normal& GetNormal() const { return normal_; }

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
    G3Facet(G3Shell* shell, std::vector<G3Vertex*> vertices, int flags);

    G3Shell* shell_;
    int position_ = -1;
    std::vector<G3Vertex*> vertices_;
    std::vector<G3Edge*> edges_;
    int flags_;
    bool doubleSided_ = true;
    G3Normal normal_;
    std::vector<G3Normal> cornerNormals_;
    std::vector<G3TexCoo> cornerTexCoos_;
};
