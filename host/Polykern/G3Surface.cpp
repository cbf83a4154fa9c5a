#include "Polykern/G3Surface.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Polykern/G3Edge.h"
#include "Polykern/G3Facet.h"
#include "Polykern/G3Vertex.h"
#include "Polykern/PolygonGeometry.h"
#include "Polykern/SideGroups.h"

using polykern_detail::Point3;

namespace {

std::vector<Point3> FacetPoints(const G3Facet& facet) {
    std::vector<Point3> pts;
    pts.reserve(static_cast<std::size_t>(facet.GetVertexCount()));
    for (int k = 0; k < facet.GetVertexCount(); ++k) {
        const double* c = facet.GetVertex(k)->GetCoo();
        pts.push_back({c[0], c[1], c[2]});
    }
    return pts;
}

Point3 ProjectionNormal(const std::vector<Point3>& pts, int planeMethod) {
    const Point3 newell = polykern_detail::NewellNormal(pts);
    if (planeMethod >= 1 && planeMethod <= 3) {
        const auto axis = static_cast<std::size_t>(planeMethod - 1);
        if (newell[axis] != 0.0) {
            // Keep the polygon's own sense so that the projection stays counter-clockwise.
            Point3 n{0.0, 0.0, 0.0};
            n[axis] = newell[axis] > 0.0 ? 1.0 : -1.0;
            return n;
        }
    }
    return newell;
}

}  // namespace

// One facet's use of an undirected side.
struct G3Surface::SideUse {
    G3Facet* facet;
    int side;
};

G3Surface::~G3Surface() = default;

G3Facet* G3Surface::AddFacet(int vertexCount, G3Vertex** vertices, int flags, G3Normal* normals,
                             G3TexCoo* texCoos) {
    if (vertexCount < 3 || vertices == nullptr) {
        return nullptr;
    }
    for (int k = 0; k < vertexCount; ++k) {
        if (!Contains(vertices[k])) {
            return nullptr;
        }
    }
    G3Facet* facet = nullptr;
    try {
        facet = new G3Facet(this, vertexCount, vertices, flags);
        facet->SetCornerData(normals, texCoos);
        facet->position_ = facets_.Add(facet);
    } catch (const std::bad_alloc&) {
        delete facet;
        return nullptr;
    }
    return facet;
}

void G3Surface::Update(CHECK_LEVEL level) {
    RebuildEdges(level);
}

void G3Surface::RebuildEdges(CHECK_LEVEL level) {
    DiscardEdges();
    report_ = G3CheckReport();
    report_.level = level;
    const bool checkTopology = level >= CHECK_LEVEL_TOPOLOGY;
    const bool checkGeometry = level >= CHECK_LEVEL_FULL;

    try {
        MakeEdges(checkTopology);
    } catch (...) {
        // Leave no half-built edges behind: facets would otherwise list null edges.
        DiscardEdges();
        throw;
    }
    if (checkGeometry) {
        CountGeometricDefects();
    }
}

// The live facets' sides, numbered in collection order.
struct G3Surface::SideTable {
    // Per facet position: the number of its first side; sides of null entries are none.
    std::vector<int> firstSide;
    // The facet position of every side, to find a side's facet and corner again.
    std::vector<int> facetOfSide;

    SideUse At(const GArrayCollection& facets, int side) const {
        const int position = facetOfSide[static_cast<std::size_t>(side)];
        auto* facet = static_cast<G3Facet*>(facets.get(position));
        return SideUse{facet, side - firstSide[static_cast<std::size_t>(position)]};
    }
};

// Numbers the sides into table.firstSide and returns, per vertex position, how many sides have
// it as their lower end (what SideGroups sizes its buckets by).
std::vector<int> G3Surface::NumberSides(const GArrayCollection& facets, int vertexCount,
                                        SideTable& table) {
    std::vector<int> lowerCounts(static_cast<std::size_t>(vertexCount), 0);
    table.firstSide.assign(static_cast<std::size_t>(facets.GetCount()) + 1, 0);
    int sideCount = 0;
    for (int i = 0; i < facets.GetCount(); ++i) {
        table.firstSide[static_cast<std::size_t>(i)] = sideCount;
        const auto* facet = static_cast<const G3Facet*>(facets.get(i));
        if (facet == nullptr) {
            continue;
        }
        const int n = facet->GetVertexCount();
        G3Vertex* const* corners = facet->Vertices();
        for (int k = 0; k < n; ++k) {
            const int a = corners[k]->GetPosition();
            const int b = corners[(k + 1) % n]->GetPosition();
            ++lowerCounts[static_cast<std::size_t>(a < b ? a : b)];
        }
        sideCount += n;
    }
    table.firstSide.back() = sideCount;
    return lowerCounts;
}

// Groups the sides by undirected side (the pair of vertex positions), groups in order of first
// appearance; returns the number of sides whose two ends are one vertex.
int G3Surface::GroupSides(const GArrayCollection& facets, SideTable& table,
                          polykern_detail::SideGroups& groups) {
    table.facetOfSide.assign(static_cast<std::size_t>(table.firstSide.back()), 0);
    int degenerate = 0;
    for (int i = 0; i < facets.GetCount(); ++i) {
        const auto* facet = static_cast<const G3Facet*>(facets.get(i));
        if (facet == nullptr) {
            continue;
        }
        const int n = facet->GetVertexCount();
        G3Vertex* const* corners = facet->Vertices();
        for (int k = 0; k < n; ++k) {
            const G3Vertex* a = corners[k];
            const G3Vertex* b = corners[(k + 1) % n];
            table.facetOfSide[static_cast<std::size_t>(
                table.firstSide[static_cast<std::size_t>(i)] + k)] = i;
            groups.Add(a->GetPosition(), b->GetPosition());
            if (a == b) {
                ++degenerate;
            }
        }
    }
    return degenerate;
}

namespace {

// A side of k facets makes ceil(k / 2) edges.
std::size_t EdgeCount(const polykern_detail::SideGroups& groups) {
    std::size_t edgeCount = 0;
    for (int group = 0; group < groups.GroupCount(); ++group) {
        for (int use = groups.First(group); use >= 0; use = groups.Next(use)) {
            edgeCount += 1;
            use = groups.Next(use);
            if (use < 0) {
                break;
            }
        }
    }
    return edgeCount;
}

// Builds the edge along the side that first (and second, when not null) use in slot, lists it
// and links both facets to it. True when the two facets run along it in the same direction:
// consistently oriented neighbours run along a shared side in opposite directions, so one of
// them is flipped.
}  // namespace

bool G3Surface::LinkEdge(G3Edge* slot, GArrayCollection& edges, const SideUse& first,
                         const SideUse& second) {
    const int n = first.facet->GetVertexCount();
    G3Vertex* v1 = first.facet->Vertices()[first.side];
    G3Vertex* v2 = first.facet->Vertices()[(first.side + 1) % n];
    G3Edge* edge = new (slot) G3Edge(v1, v2, first.facet, second.facet);
    edges.Add(edge);
    first.facet->Edges()[first.side] = edge;
    if (second.facet == nullptr) {
        return false;
    }
    second.facet->Edges()[second.side] = edge;
    return v1 != v2 && second.facet->Vertices()[second.side] == v1;
}

void G3Surface::MakeEdges(bool checkTopology) {
    SideTable table;
    polykern_detail::SideGroups groups(NumberSides(facets_, vertices_.GetCount(), table));
    const int degenerateSides = GroupSides(facets_, table, groups);
    if (checkTopology) {
        report_.degenerateSides += degenerateSides;
    }

    // All edges live in one block.
    const std::size_t edgeCount = EdgeCount(groups);
    edges_.Reserve(static_cast<int>(edgeCount));
    edgeBlock_ = static_cast<G3Edge*>(::operator new(edgeCount * sizeof(G3Edge)));

    // From here on nothing allocates.
    for (int i = 0; i < facets_.GetCount(); ++i) {
        if (auto* facet = static_cast<G3Facet*>(facets_.get(i))) {
            facet->ResetEdges();
        }
    }
    for (int group = 0; group < groups.GroupCount(); ++group) {
        const int firstUse = groups.First(group);
        if (checkTopology && groups.Next(firstUse) >= 0 &&
            groups.Next(groups.Next(firstUse)) >= 0) {
            ++report_.nonManifoldSides;
        }
        for (int use = firstUse; use >= 0;) {
            const SideUse first = table.At(facets_, use);
            const int secondUse = groups.Next(use);
            const SideUse second =
                secondUse >= 0 ? table.At(facets_, secondUse) : SideUse{nullptr, 0};
            use = secondUse >= 0 ? groups.Next(secondUse) : -1;
            const bool misoriented = LinkEdge(edgeBlock_ + edgeBlockSize_, edges_, first, second);
            ++edgeBlockSize_;
            if (checkTopology && misoriented) {
                ++report_.misorientedSides;
            }
        }
    }
}

void G3Surface::CountGeometricDefects() {
    std::vector<bool> used(static_cast<std::size_t>(vertices_.GetCount()), false);
    for (int i = 0; i < facets_.GetCount(); ++i) {
        const auto* facet = static_cast<const G3Facet*>(facets_.get(i));
        if (facet == nullptr) {
            continue;
        }
        for (int k = 0; k < facet->GetVertexCount(); ++k) {
            used[static_cast<std::size_t>(facet->GetVertex(k)->GetPosition())] = true;
        }
        const Point3 n = polykern_detail::NewellNormal(FacetPoints(*facet));
        if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) {
            ++report_.zeroAreaFacets;
        }
    }
    for (int i = 0; i < vertices_.GetCount(); ++i) {
        if (vertices_.get(i) != nullptr && !used[static_cast<std::size_t>(i)]) {
            ++report_.unusedVertices;
        }
    }
}

bool G3Surface::Triangulate(int planeMethod, int /*options*/) {
    // Build the new facet sequence completely before touching the surface, so that an
    // allocation failure leaves it as it was.
    std::vector<G3Facet*> sequence;
    std::vector<G3Facet*> made;
    std::vector<G3Facet*> replaced;
    // The normals follow the facets to their new positions (pieces take their polygon's).
    const bool keepNormals = !normals_.empty();
    std::vector<G3Normal> facetNormals;
    try {
        for (int i = 0; i < facets_.GetCount(); ++i) {
            auto* facet = static_cast<G3Facet*>(facets_.get(i));
            if (facet == nullptr || facet->GetVertexCount() <= 3) {
                sequence.push_back(facet);
                if (keepNormals) {
                    facetNormals.push_back(facet != nullptr ? facet->GetNormal() : G3Normal());
                }
                continue;
            }
            const std::vector<Point3> pts = FacetPoints(*facet);
            const auto triangles =
                polykern_detail::TriangulatePolygon(pts, ProjectionNormal(pts, planeMethod));
            const G3Normal* normals = facet->GetCornerNormals();
            const G3TexCoo* texCoos = facet->GetCornerTexCoos();
            for (const polykern_detail::Triangle& tri : triangles) {
                G3Vertex* corners[3];
                G3Normal cornerNormals[3];
                G3TexCoo cornerTexCoos[3];
                for (std::size_t k = 0; k < 3; ++k) {
                    corners[k] = facet->GetVertex(tri[k]);
                    if (normals != nullptr) {
                        cornerNormals[k] = normals[tri[k]];
                    }
                    if (texCoos != nullptr) {
                        cornerTexCoos[k] = texCoos[tri[k]];
                    }
                }
                made.push_back(nullptr);
                auto* piece = new G3Facet(this, 3, corners, facet->flags_);
                made.back() = piece;
                piece->ShareExData(*facet);
                piece->doubleSided_ = facet->doubleSided_;
                piece->SetCornerData(normals != nullptr ? cornerNormals : nullptr,
                                     texCoos != nullptr ? cornerTexCoos : nullptr);
                sequence.push_back(piece);
                if (keepNormals) {
                    facetNormals.push_back(facet->GetNormal());
                }
            }
            replaced.push_back(facet);
        }
        facets_.Reserve(static_cast<int>(sequence.size()));
    } catch (...) {
        for (G3Facet* piece : made) {
            delete piece;
        }
        throw;
    }

    // From here on nothing allocates until the edges are rebuilt.
    DiscardEdges();
    for (G3Facet* polygon : replaced) {
        delete polygon;
    }
    facets_.Clear();
    normals_.swap(facetNormals);
    for (G3Facet* facet : sequence) {
        const int position = facets_.Add(facet);
        if (facet != nullptr) {
            facet->position_ = position;
        }
    }
    RebuildEdges(CHECK_LEVEL_NONE);
    return !replaced.empty();
}

void G3Surface::HealNormals() {
    std::vector<G3Normal> normals(static_cast<std::size_t>(facets_.GetCount()));
    for (int i = 0; i < facets_.GetCount(); ++i) {
        auto* facet = static_cast<G3Facet*>(facets_.get(i));
        if (facet == nullptr) {
            continue;
        }
        const Point3 n = polykern_detail::NewellNormal(FacetPoints(*facet));
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0 && std::isfinite(length)) {
            normals[static_cast<std::size_t>(i)] =
                G3Normal(n[0] / length, n[1] / length, n[2] / length);
        }
    }
    normals_.swap(normals);
}
