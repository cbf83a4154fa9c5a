#include "n2/VertPair_n2.h"

#include "framework/GoldenSectionSearch.h"
#include "n2/Heaps_n2.h"
#include "n2/MeshSimplifier_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

namespace {

// Searching the fraction of the edge makes the tolerance relative to the edge's length.
constexpr double kSearchTolerance = 1e-6;

struct EdgeSearch {
    VertPair_n2* pair;
    Vec4 origin;     // vertex0's position
    Vec4 direction;  // vertex1 - vertex0, not normalised
};

void PlaceAt(const EdgeSearch& search, double t, Vec4& out)
{
    const Vec4 step{t * search.direction.x, t * search.direction.y, t * search.direction.z, 1.0};
    Vec4Add(out, search.origin, step);
}

double ErrorAt(double t, void* ctx)
{
    auto* search = static_cast<EdgeSearch*>(ctx);
    PlaceAt(*search, t, search->pair->target.position);
    return MeshSimplifier_n2::VertexError(search->pair->target);
}

}  // namespace

VertPair_n2::~VertPair_n2() = default;

void VertPair_n2::UpdatePair()
{
    Mat4Add(vertex0->quadric, vertex1->quadric, target.quadric);
    EdgeSearch search{this, vertex0->position, Vec4{}};
    Vec4Sub(search.direction, vertex1->position, vertex0->position);

    double lo = 0.0;
    double hi = 1.0;
    if (Length3(search.direction) > 0.0)
        GoldenSectionSearch(lo, hi, kSearchTolerance, &ErrorAt, &search);
    else
        hi = 0.0;  // coincident vertices: every t is vertex0
    PlaceAt(search, 0.5 * (lo + hi), target.position);
}

void VertPair_n2::CopyFrom(const VertPair_n2& other)
{
    vertex0 = other.vertex0;
    vertex1 = other.vertex1;
    target = other.target;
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
