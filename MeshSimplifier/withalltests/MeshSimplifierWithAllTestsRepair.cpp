// Finishing an accepted contraction: collapsed triangles go, zero-area triangles are deleted on a
// border or flipped across their longest side.

#include <algorithm>
#include <memory>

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

// The side of t to flip across: its longest; ties select side 2.
int LongestSide(TriWithAllTests* t)
{
    const Vec4& p0 = Corner(t, 0)->position;
    const Vec4& p1 = Corner(t, 1)->position;
    const Vec4& p2 = Corner(t, 2)->position;
    const double s0 = Distance2(p0, p1);
    const double s1 = Distance2(p1, p2);
    const double s2 = Distance2(p2, p0);
    if (s0 > s1 && s0 > s2)
        return 0;
    if (s1 > s0 && s1 > s2)
        return 1;
    return 2;
}

// The quadrilateral of a flip (see the sketch at FlipLongestSide): flat t, its neighbour m across
// side a-b, their far corners c and d, and the outer neighbours across the four outer sides.
struct FlipQuad {
    TriWithAllTests* t;
    TriWithAllTests* m;
    VertexWithAllTests* a;
    VertexWithAllTests* b;
    VertexWithAllTests* c;
    VertexWithAllTests* d = nullptr;
    DualTriGraph::Node* at = nullptr;
    DualTriGraph::Node* bt = nullptr;
    DualTriGraph::Node* na = nullptr;
    DualTriGraph::Node* nb = nullptr;
};

FlipQuad QuadOf(TriWithAllTests* t, int side)
{
    FlipQuad q;
    q.t = t;
    q.a = Corner(t, side);
    q.b = Corner(t, side + 1);
    q.c = Corner(t, side + 2);
    q.m = static_cast<TriWithAllTests*>(TriAbstract::FromGraphNode(t->adjacent[side]));
    for (VertexAbstract* v : q.m->vertices)
        if (v != q.a && v != q.b)
            q.d = static_cast<VertexWithAllTests*>(v);
    return q;
}

// Takes t and m out of their corners' quadrics and triangle lists.
void TakeOutOldPair(const FlipQuad& q)
{
    const Mat4 kt = TrianglePlaneQuadric(q.t);
    for (int k = 0; k < 3; ++k)
        Mat4SubInPlace(Corner(q.t, k)->quadric, kt);
    const Mat4 km = TrianglePlaneQuadric(q.m);
    for (int k = 0; k < 3; ++k)
        Mat4SubInPlace(Corner(q.m, k)->quadric, km);
    for (int k = 0; k < 3; ++k)
        Corner(q.t, k)->tris.remove(q.t);
    for (int k = 0; k < 3; ++k)
        Corner(q.m, k)->tris.remove(q.m);
}

// Makes t1 = (c, a, d) and t2 = (b, c, d) with their normals and source facets, and links them to
// each other and to the outer neighbours in place of t and m.
void LinkNewPair(const FlipQuad& q, TriWithAllTests* t1, TriWithAllTests* t2)
{
    t1->SetVertex0(q.c);
    t1->SetVertex1(q.a);
    t1->SetVertex2(q.d);
    t2->SetVertex0(q.b);
    t2->SetVertex1(q.c);
    t2->SetVertex2(q.d);
    t1->ComputeNormal();
    t2->ComputeNormal();
    t1->index = q.t->index;
    t2->index = q.m->index;

    t1->adjacent[0] = q.bt;
    t1->adjacent[1] = q.na;
    t1->adjacent[2] = t2;
    t2->adjacent[0] = q.at;
    t2->adjacent[1] = t1;
    t2->adjacent[2] = q.nb;
    ReplaceLink(q.at, q.t, t2);
    ReplaceLink(q.bt, q.t, t1);
    ReplaceLink(q.na, q.m, t1);
    ReplaceLink(q.nb, q.m, t2);
}

// The new triangles join their corners' triangle lists, then their quadrics.
void AddToCorners(TriWithAllTests* t1, TriWithAllTests* t2)
{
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
    FlipQuad q = QuadOf(t, LongestSide(t));
    // Both new triangles before anything changes: a failed allocation leaves the mesh whole.
    auto made1 = std::make_unique<TriWithAllTests>();
    auto made2 = std::make_unique<TriWithAllTests>();

    if (VertPairWithAllTests* old = FindPair(q.a, q.b)) {
        q.a->pairs.remove(old);
        q.b->pairs.remove(old);
        DeletePair(old, &queue);
    }
    TakeOutOldPair(q);
    q.at = NeighbourAcross(q.t, q.b, q.c);
    q.bt = NeighbourAcross(q.t, q.c, q.a);
    q.na = NeighbourAcross(q.m, q.a, q.d);
    q.nb = NeighbourAcross(q.m, q.d, q.b);
    TriWithAllTests* t1 = made1.get();
    TriWithAllTests* t2 = made2.get();
    LinkNewPair(q, t1, t2);

    auto pending = std::find(record.flatTris.begin(), record.flatTris.end(), q.m);
    if (pending != record.flatTris.end()) {
        record.flatTris.erase(pending);
        record.flatTris.push_back(t2);
    }

    mesh->tris.Remove(t, true);
    mesh->tris.Remove(q.m, true);
    mesh->tris.Append(made1.release());
    mesh->tris.Append(made2.release());
    AddToCorners(t1, t2);
    AddPair(q.d, q.c, queue);
}

}  // namespace MO
