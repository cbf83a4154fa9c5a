#include "Polykern/G3Facet.h"

#include <algorithm>
#include <utility>

G3Facet::G3Facet(G3Shell* shell, std::vector<G3Vertex*> vertices, int flags)
    : shell_(shell), vertices_(std::move(vertices)), flags_(flags) {}

G3Facet::~G3Facet() = default;

void G3Facet::GetVertices(G3Vertex** out) const {
    if (out != nullptr) {
        std::copy(vertices_.begin(), vertices_.end(), out);
    }
}

void G3Facet::GetEdges(G3Edge** out) const {
    if (out != nullptr) {
        std::copy(edges_.begin(), edges_.end(), out);
    }
}

G3Vertex* G3Facet::GetVertex(int k) const {
    return k >= 0 && k < GetVertexCount() ? vertices_[static_cast<std::size_t>(k)] : nullptr;
}

G3Edge* G3Facet::GetEdge(int k) const {
    return k >= 0 && k < GetEdgeCount() ? edges_[static_cast<std::size_t>(k)] : nullptr;
}

const G3Normal* G3Facet::GetCornerNormals() const {
    return cornerNormals_.empty() ? nullptr : cornerNormals_.data();
}

const G3TexCoo* G3Facet::GetCornerTexCoos() const {
    return cornerTexCoos_.empty() ? nullptr : cornerTexCoos_.data();
}
