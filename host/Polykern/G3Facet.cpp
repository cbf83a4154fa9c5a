/*
 * Builds and queries a facet's corner loop. A triangle keeps its three corners and edges inside
 * the facet, and a larger polygon keeps them in two heap arrays, with vertexCount_ choosing the
 * live union branch. Vertices() and Edges() pick that storage, so the accessors copy or index
 * through them. Edges count for callers only once ResetEdges sets hasEdges_. Optional per-corner
 * normals and texture coordinates live in a separate CornerData block, and the facet normal is
 * read from the owning shell's normals_ by position.
 */
#include "Polykern/G3Facet.h"

#include "Polykern/G3Shell.h"

#include <algorithm>
#include <memory>
#include <vector>

struct G3Facet::CornerData {
    std::vector<G3Normal> normals;
    std::vector<G3TexCoo> texCoos;
};

G3Facet::G3Facet(G3Shell* shell, int vertexCount, G3Vertex* const* vertices, int flags)
    : shell_(shell), flags_(flags), vertexCount_(vertexCount) {
    const auto n = static_cast<std::size_t>(vertexCount);
    // Three or fewer corners use the inline arrays; the edge slots start null while hasEdges_
    // stays false until ResetEdges.
    if (vertexCount <= 3) {
        std::copy(vertices, vertices + n, triangle_.vertices);
        std::fill(triangle_.edges, triangle_.edges + 3, nullptr);
        return;
    }
    // Both arrays stay under unique_ptr until both allocations succeed, so a bad_alloc from the
    // second frees the first; the () value-initialises the edge slots to null.
    std::unique_ptr<G3Vertex*[]> corners(new G3Vertex*[n]);
    std::unique_ptr<G3Edge*[]> edges(new G3Edge*[n]());
    std::copy(vertices, vertices + n, corners.get());
    polygon_.vertices = corners.release();
    polygon_.edges = edges.release();
}

G3Facet::~G3Facet() {
    // Only the polygon branch owns heap arrays, and the corner count tells which branch is live.
    if (vertexCount_ > 3) {
        delete[] polygon_.vertices;
        delete[] polygon_.edges;
    }
    delete cornerData_;
}

// Nulls every slot for G3Surface to fill and marks edges present, so GetEdgeCount now reports
// vertexCount_.
void G3Facet::ResetEdges() {
    G3Edge** edges = Edges();
    std::fill(edges, edges + vertexCount_, nullptr);
    hasEdges_ = true;
}

void G3Facet::SetCornerData(const G3Normal* normals, const G3TexCoo* texCoos) {
    // Both null keeps any corner data already held.
    if (normals == nullptr && texCoos == nullptr) {
        return;
    }
    const auto n = static_cast<std::size_t>(vertexCount_);
    // The new block is filled completely before the old one is deleted, so a bad_alloc from
    // make_unique or assign leaves the facet as it was.
    auto data = std::make_unique<CornerData>();
    if (normals != nullptr) {
        data->normals.assign(normals, normals + n);
    }
    if (texCoos != nullptr) {
        data->texCoos.assign(texCoos, texCoos + n);
    }
    delete cornerData_;
    cornerData_ = data.release();
}

void G3Facet::GetVertices(G3Vertex** out) const {
    if (out != nullptr) {
        std::copy(Vertices(), Vertices() + vertexCount_, out);
    }
}

void G3Facet::GetEdges(G3Edge** out) const {
    if (out != nullptr) {
        std::copy(Edges(), Edges() + GetEdgeCount(), out);
    }
}

G3Vertex* G3Facet::GetVertex(int k) const {
    return k >= 0 && k < vertexCount_ ? Vertices()[k] : nullptr;
}

G3Edge* G3Facet::GetEdge(int k) const {
    // Bounded by GetEdgeCount, so every k gives null before edges are built.
    return k >= 0 && k < GetEdgeCount() ? Edges()[k] : nullptr;
}

const G3Normal* G3Facet::GetCornerNormals() const {
    // An empty vector means that kind of corner data was not given.
    return cornerData_ != nullptr && !cornerData_->normals.empty() ? cornerData_->normals.data()
                                                                   : nullptr;
}

const G3TexCoo* G3Facet::GetCornerTexCoos() const {
    return cornerData_ != nullptr && !cornerData_->texCoos.empty() ? cornerData_->texCoos.data()
                                                                   : nullptr;
}

const G3Normal& G3Facet::GetNormal() const {
    // Returned whenever the shell has no entry here, for example before HealNormals or for a facet
    // added after it, whose position lies beyond normals_.size().
    static const G3Normal none;
    const std::vector<G3Normal>& normals = shell_->normals_;
    const auto position = static_cast<std::size_t>(position_);
    // The position_ >= 0 test runs first, so the huge value the cast makes of -1 is never used as
    // an index.
    return position_ >= 0 && position < normals.size() ? normals[position] : none;
}
