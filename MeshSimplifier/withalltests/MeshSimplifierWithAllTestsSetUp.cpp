// Set-up of a run: input checks, vertex classes, quadrics, pairs, index, normal repair, queue.

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "framework/EdgeAbstract.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

namespace {

// Squared normal length below which a triangle counts as having no normal.
constexpr double kZeroNormalSquared = 1e-12;
// A summed neighbour normal shorter than this is stored without normalising.
constexpr double kAveragingThreshold = 1e-6;

// Nodes of mesh->tris are TriWithAllTests objects.
TriWithAllTests* AsTri(List::Node* node)
{
    return static_cast<TriWithAllTests*>(node);
}

// Pointers ordered by address, as the duplicate checks need a strict total order.
bool AddressLess(const VertexAbstract* a, const VertexAbstract* b)
{
    return std::less<const VertexAbstract*>()(a, b);
}

// Sorts the records (each already sorted inside) and appends the handles of every record equal
// to its predecessor to defects. True when there was one.
template <std::size_t N>
bool AppendRepeatedRecords(std::vector<std::array<VertexAbstract*, N>>& records,
                           std::list<VertexWithAllTests*>& defects)
{
    // Lexicographic order puts equal records next to each other, so one pass over neighbours finds
    // them all.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), AddressLess);
    });
    bool found = false;
    // The loop starts at index 1, so empty and single-record lists find nothing. A record present
    // three times is appended twice, and records {a,b}, {c,d}, {a,b} append a and b once.
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i - 1] == records[i]) {
            for (VertexAbstract* v : records[i])
                defects.push_back(static_cast<VertexWithAllTests*>(v));
            found = true;
        }
    }
    return found;
}
}  // namespace

bool MeshSimplifierWithAllTests::CheckTriangles()
{
    // Returns false as soon as any triangle repeats a corner; an empty mesh passes.
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        VertexAbstract** c = AsTri(n)->vertices;
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            return false;
    }
    return true;
}

bool MeshSimplifierWithAllTests::MarkNonManifoldEdges(List* edges)
{
    bool found = false;
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = static_cast<EdgeAbstract*>(n);
        VertexAbstract* ends[2] = {e->GetVertex0(), e->GetVertex1()};
        for (VertexAbstract* end : ends) {
            int c0 = 0;
            int c1 = 0;
            // Over the triangles at this end, counts the corners equal to each edge end. One count
            // is the number of triangles at the end, the other the number sharing the edge. Both
            // above 2 means more than two triangles share the edge; three triangles on it give 3
            // and at least 3.
            for (TriAbstract* t : *end->GetTris()) {
                for (int k = 0; k < 3; ++k) {
                    if (t->GetVertices()[k] == ends[0])
                        ++c0;
                    if (t->GetVertices()[k] == ends[1])
                        ++c1;
                }
            }
            if (std::min(c0, c1) > 2) {
                defectVertices.push_back(static_cast<VertexWithAllTests*>(e->GetVertex0()));
                defectVertices.push_back(static_cast<VertexWithAllTests*>(e->GetVertex1()));
                found = true;
                // Stops after the first end that qualifies, so the edge's vertices are added once.
                break;
            }
        }
    }
    return found;
}

bool MeshSimplifierWithAllTests::MarkDuplicateEdges(List* edges)
{
    if (!edges->first)
        return false;
    // Each end pair is sorted by address, so (a,b) and (b,a) count as the same edge.
    std::vector<std::array<VertexAbstract*, 2>> records;
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = static_cast<EdgeAbstract*>(n);
        std::array<VertexAbstract*, 2> r{e->GetVertex0(), e->GetVertex1()};
        std::sort(r.begin(), r.end(), AddressLess);
        records.push_back(r);
    }
    return AppendRepeatedRecords(records, defectVertices);
}

bool MeshSimplifierWithAllTests::MarkDuplicateTris()
{
    // Triangles with the same three vertices in any order are flagged.
    std::vector<std::array<VertexAbstract*, 3>> records;
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        VertexAbstract** c = AsTri(n)->vertices;
        std::array<VertexAbstract*, 3> r{c[0], c[1], c[2]};
        std::sort(r.begin(), r.end(), AddressLess);
        records.push_back(r);
    }
    return AppendRepeatedRecords(records, defectVertices);
}

void MeshSimplifierWithAllTests::LockDefectVertices()
{
    // The set drops repeats, since the defect list holds a vertex once per defect. ContractPair
    // refuses any contraction touching a locked vertex.
    for (VertexWithAllTests* v : defectVertices)
        lockedVertices.insert(v);
}

void MeshSimplifierWithAllTests::CollectBoundaryVertices()
{
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        TriWithAllTests* t = AsTri(n);
        for (int k = 0; k < 3; ++k) {
            // A missing neighbour across side k marks corners k and k+1 (mod 3) as border
            // vertices.
            if (!t->adjacent[k]) {
                boundaryVertices.insert(static_cast<VertexWithAllTests*>(t->vertices[k]));
                boundaryVertices.insert(static_cast<VertexWithAllTests*>(t->vertices[(k + 1) % 3]));
            }
        }
    }
}

void MeshSimplifierWithAllTests::InitQuadrics()
{
    for (List::Node* n = mesh->vertices.first; n; n = n->next) {
        auto* v = static_cast<VertexWithAllTests*>(n);
        // Rebuilt from zero as the sum of the plane quadrics of every triangle around v.
        v->quadric = Mat4{};
        // Border vertices get extra planes only when BordersConstrained() holds.
        const bool constrained = BordersConstrained() && boundaryVertices.count(v) != 0;
        for (TriAbstract* t : v->tris) {
            VertexAbstract** c = t->GetVertices();
            const Vec4& p0 = *c[0]->GetPosition();
            const Vec4& p1 = *c[1]->GetPosition();
            const Vec4& p2 = *c[2]->GetPosition();
            Vec4 plane;
            PlaneFromPoints(p0, p1, p2, plane);
            Mat4AddInPlace(v->quadric, PlaneQuadric(plane));
            if (!constrained)
                continue;

            // Two planes standing on the two sides that meet at v, perpendicular to the
            // triangle: each passes through the side and through v moved along the (unnormalised)
            // triangle normal n, so they move with the mesh.
            const int corner = c[0] == v ? 0 : (c[1] == v ? 1 : 2);
            const Vec4* sides[2][2];
            const Vec4* pv;
            Vec4 a;
            Vec4 b;
            // corner falls to 2 when v is not at 0 or 1. Here a and b run from v to the other two
            // corners, and sides holds the two sides meeting at v.
            if (corner == 0) {
                Vec4Sub(a, p1, p0);
                Vec4Sub(b, p2, p0);
                pv = &p0;
                sides[0][0] = &p0;
                sides[0][1] = &p1;
                sides[1][0] = &p0;
                sides[1][1] = &p2;
            } else if (corner == 1) {
                Vec4Sub(a, p2, p1);
                Vec4Sub(b, p0, p1);
                pv = &p1;
                sides[0][0] = &p0;
                sides[0][1] = &p1;
                sides[1][0] = &p1;
                sides[1][1] = &p2;
            } else {
                Vec4Sub(a, p0, p2);
                Vec4Sub(b, p1, p2);
                pv = &p2;
                sides[0][0] = &p0;
                sides[0][1] = &p2;
                sides[1][0] = &p2;
                sides[1][1] = &p1;
            }
            Vec4 normal{0.0, 0.0, 0.0, 1.0};
            Cross3(a, b, normal);
            Vec4 lifted;
            // With v at the origin, p1 at (1,0,0) and p2 at (0,1,0), n and lifted are both
            // (0,0,1). The side v-p1 then gives the plane y = 0 and the side v-p2 gives x = 0,
            // both perpendicular to the triangle.
            Vec4Add(lifted, *pv, normal);
            for (const auto& side : sides) {
                Vec4 constraint;
                PlaneFromPoints(*side[0], *side[1], lifted, constraint);
                Mat4 q = PlaneQuadric(constraint);
                // Each constraint plane is scaled by CONSTRAINT_WEIGHT before it joins v's
                // quadric.
                Mat4Scale(q, CONSTRAINT_WEIGHT);
                Mat4AddInPlace(v->quadric, q);
            }
        }
    }
}

void MeshSimplifierWithAllTests::CreatePairs(List* edges)
{
    // Makes one pair per edge, linked into the lists but not yet in pairMap or the queue;
    // BuildPairMap and FillQueue do those.
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = static_cast<EdgeAbstract*>(n);
        LinkPair(NewPair(static_cast<VertexWithAllTests*>(e->GetVertex0()),
                         static_cast<VertexWithAllTests*>(e->GetVertex1())));
    }
}

void MeshSimplifierWithAllTests::BuildPairMap()
{
    for (List::Node* n = vertPairs.first; n; n = n->next) {
        auto* pair = static_cast<VertPairWithAllTests*>(n);
        // Keyed in the pair's stored end order, which FindPair tries both ways.
        pairMap.insert({{pair->vertex0, pair->vertex1}, pair});
    }
}

void MeshSimplifierWithAllTests::RepairNormals()
{
    List::Node* n = mesh->tris.first;
    while (n) {
        // The next node is taken first, since RemoveTri may delete t.
        List::Node* following = n->next;
        TriWithAllTests* t = AsTri(n);
        const Vec4& normal = t->normal;
        const double squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
        if (squared < kZeroNormalSquared) {
            // A normal-less triangle on the border is removed, while an interior one gets the sum
            // of its three neighbours' normals. The sum is normalised unless it is shorter than
            // 1e-6; neighbours (0,0,1), (0,0,-1) and a zero normal sum to zero and are stored as
            // they are.
            if (!t->adjacent[0] || !t->adjacent[1] || !t->adjacent[2]) {
                RemoveTri(t, nullptr, nullptr);
            } else {
                Vec4 sum{0.0, 0.0, 0.0, 1.0};
                for (DualTriGraph::Node* link : t->adjacent) {
                    const Vec4& other = *TriAbstract::FromGraphNode(link)->GetNormal();
                    sum.x += other.x;
                    sum.y += other.y;
                    sum.z += other.z;
                }
                const double length = Length3(sum);
                if (length >= kAveragingThreshold) {
                    sum.x /= length;
                    sum.y /= length;
                    sum.z /= length;
                }
                t->SetNormal(sum);
            }
        }
        n = following;
    }
}

void MeshSimplifierWithAllTests::FillQueue(PriorityQueue& queue)
{
    for (List::Node* n = vertPairs.first; n; n = n->next) {
        auto* pair = static_cast<VertPairWithAllTests*>(n);
        // Same key as AddPair: the negated error of the pair's target.
        pair->key = -VertexError(&pair->target);
        queue.Insert(pair->QueueNode());
    }
}

}  // namespace MO
