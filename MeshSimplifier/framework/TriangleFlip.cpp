/*
 * Link helpers for the flat-triangle flip. NeighbourAcross finds a side by its two corners in
 * either direction, ReplaceLink redirects one neighbour link, and CanFlip decides whether QuadOf
 * and LinkFlippedPair may run on a side.
 */
#include "framework/TriangleFlip.h"

namespace MO {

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

DualTriGraph::Node* NeighbourAcross(TriAbstract* t, const VertexAbstract* p,
                                    const VertexAbstract* q)
{
    VertexAbstract** corners = t->GetVertices();
    for (int k = 0; k < 3; ++k) {
        const VertexAbstract* from = corners[k];
        const VertexAbstract* to = corners[(k + 1) % 3];
        // Side k joins corners k and k + 1, the same numbering as adjacent[k].
        if ((from == p && to == q) || (from == q && to == p))
            return t->adjacent[k];
    }
    return nullptr;
}

bool CanFlip(TriAbstract* t, int side)
{
    DualTriGraph::Node* across = t->adjacent[side];
    if (!across)
        return false;
    VertexAbstract** corners = t->GetVertices();
    VertexAbstract* a = corners[side];
    VertexAbstract* b = corners[(side + 1) % 3];
    VertexAbstract* c = corners[(side + 2) % 3];
    TriAbstract* n = TriAbstract::FromGraphNode(across);
    // n must link back to t across a-b, or the flip would leave a one-sided link.
    if (NeighbourAcross(n, a, b) != t)
        return false;
    VertexAbstract* d = nullptr;
    for (int k = 0; k < 3; ++k)
        if (n->GetVertices()[k] != a && n->GetVertices()[k] != b)
            d = n->GetVertices()[k];
    // d == c means n has the same three corners as t.
    if (!d || d == c)
        return false;
    // A triangle at c that also has d means c and d already share a side.
    for (TriAbstract* s : *c->GetTris()) {
        VertexAbstract** sc = s->GetVertices();
        if (sc[0] == d || sc[1] == d || sc[2] == d)
            return false;
    }
    return true;
}

}  // namespace MO
