/*
 * Implements the vertex interface over the vertex's own fields and provides a field-by-field copy.
 * CopyFrom also takes the list links and index, so the copy claims the original's neighbours and
 * index, yet no neighbour is relinked to point at it.
 */
#include "withalltests/VertexWithAllTests.h"

namespace MO {

VertexWithAllTests::VertexWithAllTests() = default;

VertexWithAllTests::~VertexWithAllTests()
{
    pairs.clear();
    tris.clear();
    prev = nullptr;
    next = nullptr;
    index = -1;
}

Vec4* VertexWithAllTests::GetPosition()
{
    return &position;
}

TriList* VertexWithAllTests::GetTris()
{
    return &tris;
}

void VertexWithAllTests::SetPosition(const Vec4& newPosition)
{
    position = newPosition;
}

void VertexWithAllTests::CopyFrom(const VertexWithAllTests& other)
{
    prev = other.prev;
    next = other.next;
    index = other.index;
    position = other.position;
    pairs = other.pairs;
    quadric = other.quadric;
    tris = other.tris;
}

}  // namespace MO
