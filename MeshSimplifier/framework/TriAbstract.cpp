/*
 * Out-of-line members of the triangle base: destructors that clear the list and dual-graph links,
 * the index accessors, the down-cast from a dual-graph node, and the normal computation shared by
 * both families.
 */
#include "framework/TriAbstract.h"

#include <cmath>

namespace MO {

DualTriGraph::Node::~Node()
{
    adjacent[0] = nullptr;
    adjacent[1] = nullptr;
    adjacent[2] = nullptr;
}

TriAbstract::~TriAbstract()
{
    prev = nullptr;
    next = nullptr;
    adjacent[0] = nullptr;
    adjacent[1] = nullptr;
    adjacent[2] = nullptr;
}

std::int32_t TriAbstract::GetIndex()
{
    return index;
}

void TriAbstract::SetIndex(std::int32_t value)
{
    index = value;
}

TriAbstract* TriAbstract::FromGraphNode(DualTriGraph::Node* node)
{
    return static_cast<TriAbstract*>(node);
}

Vec4* ComputeTriangleNormal(const Vec4& p0, const Vec4& p1, const Vec4& p2, Vec4& normal)
{
    Vec4 a;
    Vec4 b;
    Vec4Sub(a, p2, p0);
    Vec4Sub(b, p1, p0);
    // With b = p1 - p0 and a = p2 - p0, b x a is (p1 - p0) x (p2 - p0); its length is the doubled
    // area that IsFlatTriangle expects.
    Cross3(b, a, normal);
    const double len = Length3(normal);
    // A flat triangle also gets w = 1; otherwise only x, y and z change.
    if (IsFlatTriangle(p0, p1, p2, len)) {
        normal = Vec4{0.0, 0.0, 0.0, 1.0};
    } else {
        normal.x /= len;
        normal.y /= len;
        normal.z /= len;
    }
    return &normal;
}

}  // namespace MO
