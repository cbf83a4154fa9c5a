#pragma once
// Candidate contraction of the WithAllTests family: two vertices, the point they would contract
// to, and the queue key (minus the error at that point). A pair is linked at the same time in the
// simplifier's pair list (first base) and in the run's priority queue (second base).

#include "framework/List.h"
#include "framework/PriorityQueue.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

class VertPairWithAllTests : public List::Node, public PriorityQueue::Node {
public:
    // Null vertices, key 0, no links.
    VertPairWithAllTests() = default;
    ~VertPairWithAllTests() override;
    VertPairWithAllTests(const VertPairWithAllTests&) = delete;
    VertPairWithAllTests& operator=(const VertPairWithAllTests&) = delete;

    // Copies every field: vertices, the whole target, the list links and the queue node fields.
    void CopyFrom(const VertPairWithAllTests& other);

    // The pair that holds a queue node (node must belong to a VertPairWithAllTests).
    static VertPairWithAllTests* FromQueueNode(PriorityQueue::Node* node);
    PriorityQueue::Node* QueueNode();

    // vertex0 survives a contraction, vertex1 disappears.
    VertexWithAllTests* vertex0 = nullptr;
    VertexWithAllTests* vertex1 = nullptr;
    // Its position is the contraction point, its quadric the sum of the two vertices'. Never
    // linked in a mesh.
    VertexWithAllTests target;
};

}  // namespace MO
