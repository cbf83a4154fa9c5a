// Consistency check of the family's bookkeeping, for tests and debugging. Reads only.

#include <algorithm>
#include <set>
#include <sstream>

#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

namespace {

// Both vertices must be non-null.
std::string PairName(const VertPairWithAllTests* p)
{
    std::ostringstream s;
    s << "pair (" << p->vertex0->index << ", " << p->vertex1->index << ")";
    return s.str();
}

}  // namespace

std::vector<std::string>
MeshSimplifierWithAllTests::CheckBookkeeping(const PriorityQueue* queue,
                                             const VertPairWithAllTests* notQueued) const
{
    std::vector<std::string> problems;
    // The walks below follow these links, so a broken list ends the check at once.
    if (!vertPairs.CheckInvariants()) {
        problems.push_back("pair list links or count are inconsistent");
        return problems;
    }
    std::set<const VertexWithAllTests*> vertices;
    // Without a mesh the vertex set stays empty and every pair reports a vertex outside the mesh.
    if (mesh) {
        for (List::Node* n = mesh->vertices.first; n; n = n->next)
            vertices.insert(static_cast<const VertexWithAllTests*>(n));
    }
    std::set<const VertPairWithAllTests*> pairs;
    for (List::Node* n = vertPairs.first; n; n = n->next)
        pairs.insert(static_cast<const VertPairWithAllTests*>(n));

    for (const VertPairWithAllTests* p : pairs) {
        if (!p->vertex0 || !p->vertex1 || !vertices.count(p->vertex0) ||
            !vertices.count(p->vertex1)) {
            problems.push_back("a pair has a vertex outside the mesh");
            // The remaining tests read the vertices' fields.
            continue;
        }
        if (p->vertex0 == p->vertex1)
            problems.push_back(PairName(p) + " joins a vertex to itself");
        // Each endpoint must list the pair exactly once; a vertex listing it twice reports "listed
        // 2 times".
        for (const VertexWithAllTests* v : {p->vertex0, p->vertex1}) {
            const auto listed = std::count(v->pairs.begin(), v->pairs.end(), p);
            if (listed != 1)
                problems.push_back(PairName(p) + " is listed " + std::to_string(listed) +
                                   " times by its vertex " + std::to_string(v->index));
        }
    }
    // The reverse direction: each pair a vertex lists must be live and contain that vertex.
    for (const VertexWithAllTests* v : vertices) {
        for (const VertPairWithAllTests* p : v->pairs) {
            if (!pairs.count(p))
                problems.push_back("vertex " + std::to_string(v->index) +
                                   " lists a pair that is not in the pair list");
            else if (p->vertex0 != v && p->vertex1 != v)
                problems.push_back("vertex " + std::to_string(v->index) + " lists " + PairName(p) +
                                   " which does not contain it");
        }
    }
    // The key must be (vertex0, vertex1) in that order; a pair held under (vertex1, vertex0) is
    // reported.
    for (const auto& [key, p] : pairMap) {
        if (!pairs.count(p))
            problems.push_back("the pair index points at a pair that is not in the pair list");
        else if (key.first != p->vertex0 || key.second != p->vertex1)
            problems.push_back("the pair index holds " + PairName(p) + " under another key");
    }
    for (const VertexWithAllTests* v : lockedVertices)
        if (!vertices.count(v))
            problems.push_back("a locked vertex is not in the mesh");
    for (const VertexWithAllTests* v : boundaryVertices)
        if (!vertices.count(v))
            problems.push_back("a border vertex is not in the mesh");

    if (queue) {
        // Links, counts and key order (re-keying moves a pair up or down), then membership.
        std::vector<const PriorityQueue::Node*> nodes;
        // CheckTree adds its own problems and collects the nodes; membership is checked only when
        // the tree itself passes.
        if (queue->CheckTree(true, problems, nodes)) {
            const std::set<const PriorityQueue::Node*> queued(nodes.begin(), nodes.end());
            std::size_t expected = 0;
            for (const VertPairWithAllTests* p : pairs) {
                // Such as a pair that has just been extracted and is not yet deleted.
                if (p == notQueued)
                    continue;
                ++expected;
                if (!queued.count(static_cast<const PriorityQueue::Node*>(p)))
                    problems.push_back(PairName(p) + " is not in the queue");
            }
            // Catches nodes that belong to no listed pair: 5 queued nodes for 4 expected pairs is
            // reported even when every pair was found.
            if (queued.size() != expected)
                problems.push_back("the queue holds " + std::to_string(queued.size()) +
                                   " nodes for " + std::to_string(expected) + " pairs");
        }
    }
    return problems;
}

}  // namespace MO
