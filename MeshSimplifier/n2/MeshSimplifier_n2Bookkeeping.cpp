// Consistency check of the family's bookkeeping, for tests and the expensive-checks build. Reads
// only.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "n2/MeshSimplifier_n2.h"

namespace MO {

namespace {

using LiveVertices = std::unordered_set<const Vertex_n2*>;
using LivePairs = std::unordered_set<const VertPair_n2*>;

// Every live pair joins two distinct live vertices, each of which lists it once.
void CheckPairEnds(const LivePairs& pairs, const LiveVertices& live,
                   std::vector<std::string>& problems)
{
    // Pairs are checked one by one and each failing check records its message and moves on, so a
    // single pass can report several faults.
    for (const VertPair_n2* p : pairs) {
        // A pair without two distinct ends skips the remaining checks, which read both ends'
        // lists.
        if (!p->vertex0 || !p->vertex1 || p->vertex0 == p->vertex1) {
            problems.push_back("a pair lacks two distinct vertices");
            continue;
        }
        // A pair reaching a vertex outside the mesh stops here, so the pair lists of vertices that
        // are not in the mesh are never read.
        if (!live.count(p->vertex0) || !live.count(p->vertex1)) {
            problems.push_back("a pair joins a vertex that is not in the mesh");
            continue;
        }
        for (const Vertex_n2* v : {p->vertex0, p->vertex1}) {
            // Each end must list the pair exactly once; a count of 0 or 2 is reported with that
            // count and the vertex's index.
            const auto listed = std::count(v->pairs.begin(), v->pairs.end(), p);
            if (listed != 1)
                problems.push_back("a pair is listed " + std::to_string(listed) +
                                   " times by its vertex " + std::to_string(v->index));
        }
    }
}

// Every pair a live vertex lists is alive (or refused, waiting in the vertices' lists until
// PurgeRefusedPairs) and contains it.
void CheckVertexPairLists(const LiveVertices& live, const LivePairs& pairs,
                          const FlatHashMap<const VertPair_n2*, bool>& refused,
                          std::vector<std::string>& problems)
{
    for (const Vertex_n2* v : live) {
        for (const VertPair_n2* p : v->pairs) {
            // Refused pairs count as present here, so p's ends are read only for pairs that are
            // alive or refused.
            if (!pairs.count(p) && !refused.count(p))
                problems.push_back("vertex " + std::to_string(v->index) +
                                   " lists a pair that is not alive");
            else if (p->vertex0 != v && p->vertex1 != v)
                problems.push_back("vertex " + std::to_string(v->index) +
                                   " lists a pair that does not contain it");
        }
    }
}

// The tree's links, counts and key order (re-keying moves a pair up or down, so the order holds
// between steps), then its membership: exactly the live pairs but the one in flight.
void CheckQueue(const PriorityQueue& queue, const LivePairs& pairs, const VertPair_n2* inFlight,
                std::vector<std::string>& problems)
{
    std::vector<const PriorityQueue::Node*> queued;
    // CheckTree fills queued with every node it reaches; if the links or order are broken, the
    // membership checks below are skipped.
    if (!queue.CheckTree(true, problems, queued))
        return;
    for (const PriorityQueue::Node* node : queued) {
        // The const_cast only serves the signature of FromQueueNode; the node is only read here.
        const auto* p = VertPair_n2::FromQueueNode(const_cast<PriorityQueue::Node*>(node));
        if (!pairs.count(p))
            problems.push_back("queue holds a pair that is not alive");
        else if (p == inFlight)
            problems.push_back("queue holds the pair being contracted");
    }
    // For example, with 10 live pairs and a live pair in flight, 9 are expected; with no pair in
    // flight, or one already deleted, 10 are expected.
    const std::size_t expected = pairs.size() - (inFlight && pairs.count(inFlight) ? 1 : 0);
    if (queued.size() != expected)
        problems.push_back("queue holds " + std::to_string(queued.size()) + " pairs instead of " +
                           std::to_string(expected));
}

}  // namespace

std::vector<std::string> MeshSimplifier_n2::CheckBookkeeping(const PriorityQueue* queue,
                                                             const VertPair_n2* inFlight) const
{
    std::vector<std::string> problems;
    // Each failed check adds one message; an empty result means every check passed.
    if (!vertPairs.CheckInvariants())
        problems.push_back("pair list links or count are inconsistent");
    if (!defectVertices.empty())
        problems.push_back("defectVertices is not empty outside set-up");
    // The cross-checks below walk both linked lists, so they run only if the pair list passed and
    // a mesh is set.
    if (!problems.empty() || !mesh)
        return problems;
    // The vertex list must also pass its own check before it is walked to build the set of live
    // vertices.
    if (!mesh->vertices.CheckInvariants()) {
        problems.push_back("mesh vertex list links or count are inconsistent");
        return problems;
    }

    // Hash sets of the live vertices and pairs make each membership test below constant time.
    LiveVertices live;
    for (const List::Node* n = mesh->vertices.first; n; n = n->next)
        live.insert(static_cast<const Vertex_n2*>(n));
    LivePairs pairs;
    for (const List::Node* n = vertPairs.first; n; n = n->next)
        pairs.insert(static_cast<const VertPair_n2*>(n));

    CheckPairEnds(pairs, live, problems);
    CheckVertexPairLists(live, pairs, refusedIndex, problems);
    // Each pairMap entry must point at a live pair whose ends, in order, match its key.
    for (const auto& [pairKey, p] : pairMap) {
        if (!pairs.count(p))
            problems.push_back("pairMap points at a pair that is not alive");
        else if (p->vertex0 != pairKey.first || p->vertex1 != pairKey.second)
            problems.push_back("pairMap holds a pair under another pair's key");
    }
    for (const Vertex_n2* v : lockedVertices)
        if (!live.count(v))
            problems.push_back("lockedVertices holds a vertex that is not in the mesh");
    for (const Vertex_n2* v : boundaryVertices)
        if (!live.count(v))
            problems.push_back("boundaryVertices holds a vertex that is not in the mesh");

    // Queue checks run only when a queue is passed in.
    if (queue)
        CheckQueue(*queue, pairs, inFlight, problems);
    return problems;
}

}  // namespace MO
