#pragma once
// The topology of the flip both families use to repair a flat triangle: flat t and its neighbour
// n across t's side a-b, with far corners c (of t) and d (of n), become T1 = (c, a, d) and
// T2 = (b, c, d) on the other diagonal.
//
//            c                        c
//          /   \                    / | \                                                    .
//   Xca  /  t    \  Xbc      Xca  / T1 | T2 \  Xbc
//       a ------- b      ->      a    |    b
//   Xda  \   n   /  Xbd      Xda  \    |   /  Xbd
//          \   /                    \  |  /
//            d                        d
//
// The quadrics, pairs and lists that go with it are each family's own (their floating-point
// updates keep each family's order).

#include "framework/DualTriGraph.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace MO {

// In neighbour (may be null), the first link to `from` becomes `to`.
void ReplaceLink(DualTriGraph::Node* neighbour, DualTriGraph::Node* from, DualTriGraph::Node* to);

// The neighbour of t across its side joining p and q (either direction); null when t has no such
// side or no neighbour there.
DualTriGraph::Node* NeighbourAcross(TriAbstract* t, const VertexAbstract* p,
                                    const VertexAbstract* q);

// The quadrilateral of a flip, with the outer neighbours across its four outer sides.
template <class Tri, class Vertex>
struct FlipQuad {
    Tri* t = nullptr;
    Tri* n = nullptr;
    Vertex* a = nullptr;
    Vertex* b = nullptr;
    Vertex* c = nullptr;
    Vertex* d = nullptr;
    DualTriGraph::Node* xbc = nullptr;
    DualTriGraph::Node* xca = nullptr;
    DualTriGraph::Node* xbd = nullptr;
    DualTriGraph::Node* xda = nullptr;
};

// Whether flat t can be flipped across side `side`: a neighbour n lies there and links back to t
// across the same side, n's far corner d is none of t's corners, and c and d are not joined by a
// side already. Otherwise the flip would follow a missing or one-sided link, make a triangle
// that repeats a corner, or make the new side c-d the fourth triangle side there; the mesh keeps
// t as it is. (Flat triangles in an ordinary mesh pass; a mesh whose every triangle looks flat,
// for example when products of tiny coordinates underflow, would otherwise be torn apart.)
bool CanFlip(TriAbstract* t, int side);

// The quadrilateral of flat t and its neighbour across side `side` (which must have one).
template <class Tri, class Vertex>
FlipQuad<Tri, Vertex> QuadOf(Tri* t, int side)
{
    FlipQuad<Tri, Vertex> q;
    q.t = t;
    q.a = static_cast<Vertex*>(t->vertices[side]);
    q.b = static_cast<Vertex*>(t->vertices[(side + 1) % 3]);
    q.c = static_cast<Vertex*>(t->vertices[(side + 2) % 3]);
    q.n = static_cast<Tri*>(TriAbstract::FromGraphNode(t->adjacent[side]));
    for (VertexAbstract* v : q.n->vertices)
        if (v != q.a && v != q.b)
            q.d = static_cast<Vertex*>(v);
    q.xbc = t->adjacent[(side + 1) % 3];
    q.xca = t->adjacent[(side + 2) % 3];
    q.xbd = NeighbourAcross(q.n, q.b, q.d);
    q.xda = NeighbourAcross(q.n, q.d, q.a);
    return q;
}

// Gives t1 = (c, a, d) and t2 = (b, c, d) their corners, normals and source facets (t's and n's),
// and links them to each other and to the outer neighbours in place of t and n.
template <class Tri, class Vertex>
void LinkFlippedPair(const FlipQuad<Tri, Vertex>& q, Tri* t1, Tri* t2)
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
    t2->index = q.n->index;

    t1->adjacent[0] = q.xca;
    t1->adjacent[1] = q.xda;
    t1->adjacent[2] = t2;
    t2->adjacent[0] = q.xbc;
    t2->adjacent[1] = t1;
    t2->adjacent[2] = q.xbd;
    ReplaceLink(q.xbc, q.t, t2);
    ReplaceLink(q.xca, q.t, t1);
    ReplaceLink(q.xda, q.n, t1);
    ReplaceLink(q.xbd, q.n, t2);
}

}  // namespace MO
