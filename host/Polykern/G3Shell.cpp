/*
 * Owns a shell's vertices and facets through position-stable collections and its edges through one
 * raw block. Removing a vertex or facet first discards every edge, since edges point at both, then
 * nulls the object's slot instead of compacting, so the other objects keep their positions.
 * Contains checks the slot at an object's stored position, which is what lets removal rely on
 * position_.
 */
#include "Polykern/G3Shell.h"

#include <algorithm>
#include <new>

#include "Polykern/G3Edge.h"
#include "Polykern/G3Facet.h"
#include "Polykern/G3Vertex.h"

G3Shell::~G3Shell() {
    // Edges first: they name facets and vertices.
    DiscardEdges();
    for (int i = 0; i < facets_.GetCount(); ++i) {
        delete static_cast<G3Facet*>(facets_.get(i));
    }
    for (int i = 0; i < vertices_.GetCount(); ++i) {
        delete static_cast<G3Vertex*>(vertices_.get(i));
    }
}

G3Vertex* G3Shell::AddVertex(double x, double y, double z, unsigned flags) {
    G3Vertex* vertex = nullptr;
    try {
        vertex = new G3Vertex(this, x, y, z, flags);
        // If Add throws, the new vertex is deleted here and never enters the collection.
        vertex->position_ = vertices_.Add(vertex);
    } catch (const std::bad_alloc&) {
        delete vertex;
        return nullptr;
    }
    return vertex;
}

bool G3Shell::Contains(const G3Vertex* vertex) const {
    // A stale position or another shell's vertex fails, because the slot must hold this very
    // pointer.
    return vertex != nullptr && vertex->shell_ == this &&
           vertices_.get(vertex->position_) == vertex;
}

bool G3Shell::Contains(const G3Facet* facet) const {
    return facet != nullptr && facet->shell_ == this && facets_.get(facet->position_) == facet;
}

bool G3Shell::RemoveFacet(G3Facet* facet) {
    if (!Contains(facet)) {
        return false;
    }
    DiscardEdges();
    facets_.SetAt(facet->position_, nullptr);
    delete facet;
    return true;
}

bool G3Shell::RemoveVertex(G3Vertex* vertex) {
    if (!Contains(vertex)) {
        return false;
    }
    DiscardEdges();
    // Facets using the vertex are deleted before it, so none is left naming a freed vertex.
    for (int i = 0; i < facets_.GetCount(); ++i) {
        auto* facet = static_cast<G3Facet*>(facets_.get(i));
        if (facet == nullptr) {
            continue;
        }
        G3Vertex* const* first = facet->Vertices();
        G3Vertex* const* last = first + facet->GetVertexCount();
        if (std::find(first, last, vertex) != last) {
            facets_.SetAt(i, nullptr);
            delete facet;
        }
    }
    vertices_.SetAt(vertex->position_, nullptr);
    delete vertex;
    return true;
}

void G3Shell::DiscardEdges() {
    for (int i = 0; i < facets_.GetCount(); ++i) {
        if (auto* facet = static_cast<G3Facet*>(facets_.get(i))) {
            // Facets report no edges from here on, before the edge objects are destroyed.
            facet->ClearEdges();
        }
    }
    // The edges were constructed in raw storage, so each is destroyed by hand and the block freed
    // with operator delete, not delete[].
    for (std::size_t i = 0; i < edgeBlockSize_; ++i) {
        edgeBlock_[i].~G3Edge();
    }
    ::operator delete(edgeBlock_);
    edgeBlock_ = nullptr;
    edgeBlockSize_ = 0;
    edges_.Clear();
}
