/*
 * Implements the n2 triangle: accessors over its three corner pointers and its stored normal, a
 * normal recomputed from the corners' positions, lookup of the neighbour across a side through the
 * dual graph, and allocation from the Heaps_n2 triangle pool.
 */
#include "n2/Tri_n2.h"

#include "framework/VertexAbstract.h"
#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

Tri_n2::Tri_n2()
{
    index = -1;
}

Tri_n2::~Tri_n2()
{
    prev = nullptr;
    next = nullptr;
    adjacent[0] = nullptr;
    adjacent[1] = nullptr;
    adjacent[2] = nullptr;
    index = -1;
}

// Writes the result into the stored normal and returns what ComputeTriangleNormal returns; all
// three corners must be set.
Vec4* Tri_n2::ComputeNormal()
{
    return ComputeTriangleNormal(*vertices[0]->GetPosition(), *vertices[1]->GetPosition(),
                                 *vertices[2]->GetPosition(), normal);
}

Vec4* Tri_n2::GetNormal()
{
    return &normal;
}

void Tri_n2::SetNormal(const Vec4& newNormal)
{
    normal = newNormal;
}

VertexAbstract** Tri_n2::GetVertices()
{
    return vertices;
}

VertexAbstract* Tri_n2::GetVertex0()
{
    return vertices[0];
}

VertexAbstract* Tri_n2::GetVertex1()
{
    return vertices[1];
}

VertexAbstract* Tri_n2::GetVertex2()
{
    return vertices[2];
}

void Tri_n2::SetVertex0(VertexAbstract* vertex)
{
    vertices[0] = vertex;
}

void Tri_n2::SetVertex1(VertexAbstract* vertex)
{
    vertices[1] = vertex;
}

void Tri_n2::SetVertex2(VertexAbstract* vertex)
{
    vertices[2] = vertex;
}

Tri_n2* Tri_n2::Neighbour(int k) const
{
    // adjacent[k] is a dual-graph node, mapped back to its triangle; k must be 0, 1 or 2.
    return static_cast<Tri_n2*>(TriAbstract::FromGraphNode(adjacent[k]));
}

void* Tri_n2::operator new(std::size_t /*size*/) noexcept
{
    // The size is ignored: every block of this pool holds one triangle.
    return Heaps_n2::Tri().Alloc();
}

void Tri_n2::operator delete(void* block) noexcept
{
    Heaps_n2::Tri().Free(block);
}

}  // namespace MO
