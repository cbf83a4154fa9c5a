#pragma once
// A contraction candidate of the n2 family: two vertices joined by an edge, the point they would
// contract to, and the pair's place in the priority queue.
//
// Linked at once in the simplifier's pair list (first base) and in its priority queue (second
// base, key = minus the contraction error, so the cheapest pair leaves first). Contracting keeps
// vertex0 and removes vertex1. Storage comes from the pool "VertPair_n2_Heap": `new VertPair_n2`
// yields null, constructing nothing, when the pool has no block.

#include <cstddef>

#include "framework/List.h"
#include "framework/PriorityQueue.h"
#include "n2/Vertex_n2.h"

namespace MO {

// Where a pair would contract to: the point and the summed quadric of its two vertices at the
// pair's last update. Only these two of a vertex's fields are ever used for a target, so a
// target carries nothing else.
struct PairTarget {
    Vec4 position{0.0, 0.0, 0.0, 1.0};
    Mat4 quadric;
};

class VertPair_n2 : public List::Node, public PriorityQueue::Node {
public:
    VertPair_n2() = default;
    ~VertPair_n2() override;

    // Recomputes target: its quadric becomes vertex0.quadric + vertex1.quadric and its position
    // the point of least error on the segment from vertex0 to vertex1 (golden-section search
    // over the fraction of the segment, so the result does not depend on the mesh's units).
    // Coincident vertices give vertex0's position. Both vertices must be set.
    void UpdatePair();

    // Copies everything a contraction may have to restore: both vertices, the target, the
    // pair's list links and queue fields.
    void CopyFrom(const VertPair_n2& other);

    // The pair whose queue part node is (null stays null).
    static VertPair_n2* FromQueueNode(PriorityQueue::Node* node);

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    Vertex_n2* vertex0 = nullptr;
    Vertex_n2* vertex1 = nullptr;
    PairTarget target;
};

}  // namespace MO
