#pragma once
// A contraction candidate of the n2 family: two vertices joined by an edge, the point they would
// contract to, and the pair's place in the priority queue.
//
// Linked at once in the simplifier's pair list (first base) and in its priority queue (second
// base, key = minus the contraction error, so the cheapest pair leaves first). Contracting keeps
// vertex0 and removes vertex1. Storage comes from the pool "VertPair_n2_Heap": `new VertPair_n2`
// yields null, constructing nothing, when the pool has no block.

#include <cstddef>
#include <memory>

#include "framework/List.h"
#include "framework/PriorityQueue.h"
#include "framework/SegmentTargetSearch.h"
#include "framework/SimplifierQuality.h"
#include "n2/Vertex_n2.h"

namespace MO {

// Where a pair would contract to. The target's quadric, the sum of the two vertices' quadrics at
// the pair's last update, is not stored: it is summed again when asked for (see TargetQuadric).
struct PairTarget {
    Vec4 position{0.0, 0.0, 0.0, 1.0};
};

// A best-quality target may lie at the quadric's own minimiser (beside the SegmentChoice bits).
constexpr unsigned kAtQuadricMinimiser = 8u;
constexpr unsigned kAnyTarget = kAnywhereOnSegment | kAtQuadricMinimiser;

class VertPair_n2 : public List::Node, public PriorityQueue::Node {
public:
    VertPair_n2() = default;
    ~VertPair_n2() override;

    // Recomputes target: its quadric becomes vertex0.quadric + vertex1.quadric and its position
    // the point of least error on the segment from vertex0 to vertex1 (golden-section search
    // over the fraction of the segment, so the result does not depend on the mesh's units).
    // Coincident vertices give vertex0's position. Both vertices must be set. With kBest the
    // point of least error is found exactly among the places `choices` allows (SegmentChoice
    // bits, and kAtQuadricMinimiser for the quadric's own minimiser where it is trustworthy,
    // see FindQuadricMinimiser).
    void UpdatePair(SimplifierQuality quality = SimplifierQuality::kStandard,
                    unsigned choices = kAnyTarget);

    // The target's quadric as of the last UpdatePair: the vertices' current sum, unless a vertex
    // quadric changed since without an update (the flat-triangle flips do that), in which case
    // the sum kept just before the change.
    Mat4 TargetQuadric() const;
    // To be called before a vertex quadric of this pair changes without an update: keeps the
    // target's quadric of the last update (only the first call after an update keeps anything).
    void KeepTargetQuadric();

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

private:
    // Set only between a vertex-quadric change and the next update: rare, so held out of line
    // to keep every pair small.
    std::unique_ptr<Mat4> keptQuadric_;
};

}  // namespace MO
