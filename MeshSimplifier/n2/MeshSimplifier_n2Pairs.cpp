// Vertex pairs of the n2 simplifier: creation, index and queue.

#include <memory>
#include <utility>
#include <vector>

#include "framework/EdgeAbstract.h"
#include "n2/MeshSimplifier_n2.h"

namespace MO {

void MeshSimplifier_n2::CreatePairs(List* edges, double /*threshold*/)
{
    // Only input edges become pairs; vertices that are merely close are never paired.
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = dynamic_cast<EdgeAbstract*>(n);
        std::unique_ptr<VertPair_n2> pair(new VertPair_n2);
        pair->vertex0 = static_cast<Vertex_n2*>(e->GetVertex0());
        pair->vertex1 = static_cast<Vertex_n2*>(e->GetVertex1());
        pair->UpdatePair();
        VertPair_n2* p = pair.release();
        vertPairs.Append(p);
        p->vertex0->pairs.push_back(p);
        p->vertex1->pairs.push_back(p);
    }
}

void MeshSimplifier_n2::BuildPairMap()
{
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
        p->key = -PairError(*p);
        nodes.push_back(p);
    }
    queue->InsertAll(std::move(nodes));  // in list order, as one Insert after another
}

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
