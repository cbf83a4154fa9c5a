#pragma once
// A set of vertices, facets and edges. The shell owns all of them and deletes them when it is
// destroyed. Facets and edges are made by the derived G3Surface.
//
// Collections: GetVertexList, GetFacetList and GetEdgeList give the shell's own collections.
// Positions are stable: removing an object leaves a null entry at its position. Callers read
// them (GetCount, get) and must not change them.
//
// Counts (GetVertexCount, ...) are of live objects, without null entries.
//
// Not safe for concurrent use.

#include <cstddef>
#include <vector>

#include "Polykern/G3Normal.h"
#include "Polykern/G3Obj.h"
#include "Polykern/G3ShellExDataProvider.h"
#include "ovHeap/GArrayCollection.h"

class G3Edge;
class G3Facet;
class G3Vertex;

class G3Shell : public G3Obj, public G3ShellExDataProvider {
public:
    G3Shell() = default;
    // Deletes every vertex, facet and edge of the shell.
    ~G3Shell() override;

    int GetVertexCount() const { return vertices_.GetNonNullCount(); }
    int GetFacetCount() const { return facets_.GetNonNullCount(); }
    int GetEdgeCount() const { return edges_.GetNonNullCount(); }

    GArrayCollection* GetVertexList() { return &vertices_; }
    GArrayCollection* GetFacetList() { return &facets_; }
    GArrayCollection* GetEdgeList() { return &edges_; }
    const GArrayCollection* GetVertexList() const { return &vertices_; }
    const GArrayCollection* GetFacetList() const { return &facets_; }
    const GArrayCollection* GetEdgeList() const { return &edges_; }

    // Appends a new vertex at (x, y, z). flags are stored on the vertex and not interpreted.
    // Returns null only when memory runs out.
    G3Vertex* AddVertex(double x, double y, double z, unsigned flags);

    // True when the object belongs to this shell. The pointer must be null or point to a live
    // object (of this or any other shell): a deleted object cannot be recognised.
    bool Contains(const G3Vertex* vertex) const;
    bool Contains(const G3Facet* facet) const;

    // Deletes the facet and leaves a null entry at its position. Every edge of the shell is
    // deleted too (edges name facets); G3Surface::Update builds them again. False, changing
    // nothing, when the facet is not alive in this shell.
    bool RemoveFacet(G3Facet* facet);
    // Deletes the vertex and every facet that uses it, leaving null entries; edges as for
    // RemoveFacet. False, changing nothing, when the vertex is not alive in this shell.
    bool RemoveVertex(G3Vertex* vertex);

protected:
    friend class G3Facet;

    // Deletes every edge: empties the edge collection and the facets' edge lists.
    void DiscardEdges();

    GArrayCollection vertices_;
    GArrayCollection facets_;
    GArrayCollection edges_;
    // Facet normals by facet position, set by G3Surface::HealNormals (most surfaces never get
    // any, so facets do not carry them); positions beyond the end have none yet.
    std::vector<G3Normal> normals_;
    // The edges are made all at once (G3Surface::Update) and live side by side in this block
    // of edgeBlockSize_ edges, which DiscardEdges releases.
    G3Edge* edgeBlock_ = nullptr;
    std::size_t edgeBlockSize_ = 0;
};
