/*
 * Computes a pair's contraction target and the quadric behind it, keeps that quadric when a vertex
 * quadric is about to change without an update, copies a pair for restoring, and allocates from
 * the VertPair pool. UpdatePair drops any kept quadric, so TargetQuadric again returns the live
 * sum of the two vertex quadrics; KeepTargetQuadric freezes that sum until the next UpdatePair.
 */
#include "n2/VertPair_n2.h"

#include "framework/Quadric.h"
#include "framework/QuadricMinimiser.h"
#include "framework/SegmentTargetSearch.h"
#include "n2/Heaps_n2.h"
#include "n2/MeshSimplifier_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

VertPair_n2::~VertPair_n2() = default;

void VertPair_n2::UpdatePair(SimplifierQuality quality, unsigned choices)
{
    // Dropping the kept copy first makes the target's quadric the current sum again.
    keptQuadric_.reset();
    Mat4 quadric;
    Mat4Add(vertex0->quadric, vertex1->quadric, quadric);
    // Below kBest the approximate segment search alone decides and the minimiser is never tried.
    if (quality != SimplifierQuality::kBest) {
        FindSegmentTarget(quadric, vertex0->position, vertex1->position, target.position);
        return;
    }
    FindExactSegmentTarget(quadric, vertex0->position, vertex1->position, choices, target.position);
    // Without the kAtQuadricMinimiser bit the exact segment result stands.
    if ((choices & kAtQuadricMinimiser) == 0u)
        return;
    // The minimiser is the quadric's least error in exact arithmetic, but rounding can make it
    // a hair worse than the segment's best point: keep whichever is smaller.
    Vec4 minimiser;
    if (FindQuadricMinimiser(quadric, vertex0->position, vertex1->position, minimiser) &&
        QuadricError(quadric, minimiser) < QuadricError(quadric, target.position))
        target.position = minimiser;
}

Mat4 VertPair_n2::TargetQuadric() const
{
    if (keptQuadric_)
        return *keptQuadric_;
    Mat4 quadric;
    Mat4Add(vertex0->quadric, vertex1->quadric, quadric);
    return quadric;
}

void VertPair_n2::KeepTargetQuadric()
{
    // Only the first call keeps: a later one would save a sum that has already changed.
    if (!keptQuadric_)
        keptQuadric_ = std::make_unique<Mat4>(TargetQuadric());
}

void VertPair_n2::CopyFrom(const VertPair_n2& other)
{
    vertex0 = other.vertex0;
    vertex1 = other.vertex1;
    target = other.target;
    // Each pair owns its own kept copy, so the other's is duplicated, and an absent one stays
    // absent.
    keptQuadric_ = other.keptQuadric_ ? std::make_unique<Mat4>(*other.keptQuadric_) : nullptr;
    List::Node::prev = other.List::Node::prev;
    List::Node::next = other.List::Node::next;
    key = other.key;
    descendants = other.descendants;
    parent = other.parent;
    left = other.left;
    right = other.right;
}

VertPair_n2* VertPair_n2::FromQueueNode(PriorityQueue::Node* node)
{
    return static_cast<VertPair_n2*>(node);
}

void* VertPair_n2::operator new(std::size_t /*size*/) noexcept
{
    return Heaps_n2::VertPair().Alloc();
}

void VertPair_n2::operator delete(void* block) noexcept
{
    Heaps_n2::VertPair().Free(block);
}

}  // namespace MO
