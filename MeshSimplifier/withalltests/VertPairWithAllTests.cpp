/*
 * Copies pairs field by field and converts between a pair and its priority-queue node. CopyFrom
 * also copies both sets of links, so the copy points at the original's neighbours, but no
 * neighbour is relinked to point at it.
 */
#include "withalltests/VertPairWithAllTests.h"

namespace MO {

VertPairWithAllTests::~VertPairWithAllTests()
{
    vertex0 = nullptr;
    vertex1 = nullptr;
}

void VertPairWithAllTests::CopyFrom(const VertPairWithAllTests& other)
{
    vertex0 = other.vertex0;
    vertex1 = other.vertex1;
    target.CopyFrom(other.target);
    List::Node::prev = other.List::Node::prev;
    List::Node::next = other.List::Node::next;
    key = other.key;
    descendants = other.descendants;
    parent = other.parent;
    left = other.left;
    right = other.right;
}

VertPairWithAllTests* VertPairWithAllTests::FromQueueNode(PriorityQueue::Node* node)
{
    return static_cast<VertPairWithAllTests*>(node);
}

PriorityQueue::Node* VertPairWithAllTests::QueueNode()
{
    // The implicit upcast moves this to the second base's subobject, whose address may differ from
    // the pair's; FromQueueNode reverses that step.
    return this;
}

}  // namespace MO
