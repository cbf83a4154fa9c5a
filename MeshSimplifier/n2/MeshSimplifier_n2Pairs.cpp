// Vertex pairs of the n2 simplifier: creation, index and queue.

#include <memory>
#include <utility>
#include <vector>

#include "framework/Allocated.h"
#include "framework/EdgeAbstract.h"
#include "n2/MeshSimplifier_n2.h"

namespace MO {

// Makes one pair per input edge and links it into vertPairs and both ends' pair lists. Indexing
// and queueing are left to BuildPairMap and FillQueue. The threshold is ignored.
void MeshSimplifier_n2::CreatePairs(List* edges, double /*threshold*/)
{
    // Only input edges become pairs; vertices that are merely close are never paired.
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = dynamic_cast<EdgeAbstract*>(n);
        LinkPair(NewPair(static_cast<Vertex_n2*>(e->GetVertex0()),
                         static_cast<Vertex_n2*>(e->GetVertex1())));
    }
}

VertPair_n2* MeshSimplifier_n2::NewPair(Vertex_n2* v0, Vertex_n2* v1) const
{
    auto* p = Allocated(new VertPair_n2);
    p->vertex0 = v0;
    p->vertex1 = v1;
    // The target and cost are computed for the run's quality, limited to the target choices
    // TargetChoicesOf allows.
    p->UpdatePair(quality_, TargetChoicesOf(p));
    return p;
}

// Targets are restricted only at best quality with constrained borders. With only vertex0 on a
// border, the pair must land on vertex0 so that vertex stays put. With both on a border, a side
// carried by exactly one triangle may land anywhere on it; otherwise the pair lands only at an
// end.
unsigned MeshSimplifier_n2::TargetChoicesOf(const VertPair_n2* p) const
{
    if (quality_ != SimplifierQuality::kBest || !BordersConstrained())
        return kAnyTarget;
    const bool border0 = boundaryVertices.count(p->vertex0) != 0;
    const bool border1 = boundaryVertices.count(p->vertex1) != 0;
    if (!border0 && !border1)
        return kAnyTarget;
    if (!border1)
        return kAtVertex0;
    if (!border0)
        return kAtVertex1;
    // A side that one triangle carries is a border side.
    return TrianglesCarrying(p->vertex0, p->vertex1) == 1 ? kAnywhereOnSegment
                                                          : kAtVertex0 | kAtVertex1;
}

void MeshSimplifier_n2::LinkPair(VertPair_n2* p)
{
    vertPairs.Append(p);
    p->vertex0->pairs.push_back(p);
    p->vertex1->pairs.push_back(p);
}

// Unlike CreatePairs, a pair made during simplification is indexed and queued at once, with the
// same negated-cost key FillQueue gives.
VertPair_n2* MeshSimplifier_n2::AddPair(Vertex_n2* v0, Vertex_n2* v1, PriorityQueue* queue)
{
    VertPair_n2* p = NewPair(v0, v1);
    LinkPair(p);
    // If this ordered key is already mapped, the old entry stays and FindPair keeps returning the
    // older pair.
    pairMap.emplace(PairKey(v0, v1), p);
    p->key = -PairCost(*p);
    queue->Insert(p);
    return p;
}

void MeshSimplifier_n2::BuildPairMap()
{
    // Reserving for every pair up front means none of the emplaces below triggers a rehash.
    pairMap.reserve(static_cast<std::size_t>(vertPairs.count));
    for (List::Node* n = vertPairs.first; n; n = n->next) {
        auto* p = static_cast<VertPair_n2*>(n);
        pairMap.emplace(PairKey(p->vertex0, p->vertex1), p);  // a duplicate edge stays unindexed
    }
}

void MeshSimplifier_n2::FillQueue(PriorityQueue* queue)
{
    std::vector<PriorityQueue::Node*> nodes;
    nodes.reserve(static_cast<std::size_t>(vertPairs.count));
    for (List::Node* n = vertPairs.first; n; n = n->next) {
        auto* p = static_cast<VertPair_n2*>(n);
        p->key = -PairCost(*p);
        nodes.push_back(p);
    }
    queue->InsertAll(std::move(nodes));  // in list order, as one Insert after another
}

// Keys keep the order the vertices were given, so both orders are tried. A null end yields null.
VertPair_n2* MeshSimplifier_n2::FindPair(Vertex_n2* a, Vertex_n2* b) const
{
    if (!a || !b)
        return nullptr;
    auto it = pairMap.find(PairKey(a, b));
    if (it == pairMap.end())
        it = pairMap.find(PairKey(b, a));
    return it == pairMap.end() ? nullptr : it->second;
}

}  // namespace MO
