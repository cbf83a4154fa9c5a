// Finishing an accepted contraction: collapsed triangles go, zero-area triangles are deleted on a
// border or flipped across their longest side.

#include <algorithm>

#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshSimplifierWithAllTestsContractionRecord.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

namespace {

// In neighbour, the first link that points to from now points to to (nothing when neighbour is
// null or has no such link).
void ReplaceLink(DualTriGraph::Node* neighbour, DualTriGraph::Node* from, DualTriGraph::Node* to)
{
    if (!neighbour)
        return;
    for (DualTriGraph::Node*& link : neighbour->adjacent) {
        if (link == from) {
            link = to;
            return;
        }
    }
}

VertexWithAllTests* Corner(TriWithAllTests* t, int k)
{
    return static_cast<VertexWithAllTests*>(t->vertices[k % 3]);
}

double SquaredDistance(const Vec4& a, const Vec4& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Mat4 TrianglePlaneQuadric(TriWithAllTests* t)
{
    Vec4 plane;
    PlaneFromPoints(Corner(t, 0)->position, Corner(t, 1)->position, Corner(t, 2)->position, plane);
    return MeshSimplifierWithAllTests::PlaneQuadric(plane);
}

// The neighbour of t across its side joining a and b (either direction); null when t has no such
// side or no neighbour there.
DualTriGraph::Node* NeighbourAcross(TriWithAllTests* t, VertexAbstract* a, VertexAbstract* b)
{
    for (int k = 0; k < 3; ++k) {
        VertexAbstract* p = t->vertices[k];
        VertexAbstract* q = t->vertices[(k + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return t->adjacent[k];
    }
    return nullptr;
}

}  // namespace

void MeshSimplifierWithAllTests::FinishContraction(ContractionRecord& record,
                                                   MeshWithAllTests* targetMesh,
                                                   PriorityQueue& queue)
{
    VertexAbstract* vertex0 = record.savedPair.vertex0;
    VertexAbstract* vertex1 = record.savedPair.vertex1;
    for (const auto& [t, flag] : record.collapsedTris) {
        if (flag == 1) {
            // The two neighbours across the sides that do not run between the equal corners now
            // face each other.
            VertexAbstract** c = t->vertices;
            int sideA = 0;
            int sideB = 1;
            if (c[0] == c[1]) {
                sideA = 1;
                sideB = 2;
            } else if (c[1] == c[2]) {
                sideA = 0;
                sideB = 2;
            }
            DualTriGraph::Node* a = t->adjacent[sideA];
            DualTriGraph::Node* b = t->adjacent[sideB];
            ReplaceLink(a, t, b);
            ReplaceLink(b, t, a);
        }
        for (VertexAbstract* v : t->vertices)
            if (v != vertex0 && v != vertex1)
                v->GetTris()->remove(t);
        targetMesh->tris.Remove(t, true);
    }

    while (!record.flatTris.empty()) {
        TriWithAllTests* t = record.flatTris.front();
        record.flatTris.pop_front();
        if (!t->adjacent[0] || !t->adjacent[1] || !t->adjacent[2]) {
            RemoveTri(t, &queue, &record.savedPair);
            continue;
        }
        FlipLongestSide(t, record, queue);
    }
    record.ClearLists();
}

/*
 * The flat triangle t and its neighbour m across t's longest side (a, b) become T1 and T2 on the
 * other diagonal (c, d):
 *
 *            c                        c
 *          /   \                    / | \      (t and m share a, b;
 *    Bt   /  t  \   At        Bt   /  |  \   At
 *        a ----- b       ->       a T1 | T2 b
 *    Na   \  m  /   Nb        Na   \  |  /   Nb
 *          \   /                    \ | /      T1 and T2 share c, d)
 *            d                        d
 */
void MeshSimplifierWithAllTests::FlipLongestSide(TriWithAllTests* t, ContractionRecord& record,
                                                 PriorityQueue& queue)
{
    const Vec4& p0 = Corner(t, 0)->position;
    const Vec4& p1 = Corner(t, 1)->position;
    const Vec4& p2 = Corner(t, 2)->position;
    const double s0 = SquaredDistance(p0, p1);
    const double s1 = SquaredDistance(p1, p2);
    const double s2 = SquaredDistance(p2, p0);
    // Ties select side 2.
    int side = 2;
    if (s0 > s1 && s0 > s2)
        side = 0;
    else if (s1 > s0 && s1 > s2)
        side = 1;

    VertexWithAllTests* a = Corner(t, side);
    VertexWithAllTests* b = Corner(t, side + 1);
    VertexWithAllTests* c = Corner(t, side + 2);
    auto* m = static_cast<TriWithAllTests*>(TriAbstract::FromGraphNode(t->adjacent[side]));
    VertexWithAllTests* d = nullptr;
    for (VertexAbstract* v : m->vertices)
        if (v != a && v != b)
            d = static_cast<VertexWithAllTests*>(v);

    if (VertPairWithAllTests* old = FindPair(a, b)) {
        a->pairs.remove(old);
        b->pairs.remove(old);
        DeletePair(old, &queue);
    }

    const Mat4 kt = TrianglePlaneQuadric(t);
    for (int k = 0; k < 3; ++k)
        Mat4SubInPlace(Corner(t, k)->quadric, kt);
    const Mat4 km = TrianglePlaneQuadric(m);
    for (int k = 0; k < 3; ++k)
        Mat4SubInPlace(Corner(m, k)->quadric, km);
    for (int k = 0; k < 3; ++k)
        Corner(t, k)->tris.remove(t);
    for (int k = 0; k < 3; ++k)
        Corner(m, k)->tris.remove(m);

    DualTriGraph::Node* at = NeighbourAcross(t, b, c);
    DualTriGraph::Node* bt = NeighbourAcross(t, c, a);
    DualTriGraph::Node* na = NeighbourAcross(m, a, d);
    DualTriGraph::Node* nb = NeighbourAcross(m, d, b);

    auto* t1 = new TriWithAllTests;
    auto* t2 = new TriWithAllTests;
    t1->SetVertex0(c);
    t1->SetVertex1(a);
    t1->SetVertex2(d);
    t2->SetVertex0(b);
    t2->SetVertex1(c);
    t2->SetVertex2(d);
    t1->ComputeNormal();
    t2->ComputeNormal();
    t1->index = t->index;
    t2->index = m->index;

    t1->adjacent[0] = bt;
    t1->adjacent[1] = na;
    t1->adjacent[2] = t2;
    t2->adjacent[0] = at;
    t2->adjacent[1] = t1;
    t2->adjacent[2] = nb;
    ReplaceLink(at, t, t2);
    ReplaceLink(bt, t, t1);
    ReplaceLink(na, m, t1);
    ReplaceLink(nb, m, t2);

    auto pending = std::find(record.flatTris.begin(), record.flatTris.end(), m);
    if (pending != record.flatTris.end()) {
        record.flatTris.erase(pending);
        record.flatTris.push_back(t2);
    }

    mesh->tris.Remove(t, true);
    mesh->tris.Remove(m, true);
    mesh->tris.Append(t1);
    mesh->tris.Append(t2);
    for (int k = 0; k < 3; ++k) {
        Corner(t1, k)->tris.push_back(t1);
        Corner(t2, k)->tris.push_back(t2);
    }

    const Mat4 k1 = TrianglePlaneQuadric(t1);
    for (int k = 0; k < 3; ++k)
        Mat4AddInPlace(Corner(t1, k)->quadric, k1);
    const Mat4 k2 = TrianglePlaneQuadric(t2);
    for (int k = 0; k < 3; ++k)
        Mat4AddInPlace(Corner(t2, k)->quadric, k2);

    AddPair(d, c, queue);
}

}  // namespace MO
