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
        if ((from == p && to == q) || (from == q && to == p))
            return t->adjacent[k];
    }
    return nullptr;
}

}  // namespace MO
