#include "n2/Vertex_n2.h"

#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

Vertex_n2::Vertex_n2()
{
    // Never read before the conversion sets it; a defined value keeps copies of spare vertices
    // (pair targets, saved states) well defined.
    index = -1;
}

Vertex_n2::~Vertex_n2()
{
    pairs.clear();
    tris.clear();
    prev = nullptr;
    next = nullptr;
    index = -1;
}

Vec4* Vertex_n2::GetPosition()
{
    return &position;
}

TriList* Vertex_n2::GetTris()
{
    return &tris;
}

void Vertex_n2::SetPosition(const Vec4& newPosition)
{
    position = newPosition;
}

void* Vertex_n2::operator new(std::size_t /*size*/) noexcept
{
    return Heaps_n2::Vertex().Alloc();
}

void Vertex_n2::operator delete(void* block) noexcept
{
    Heaps_n2::Vertex().Free(block);
}

}  // namespace MO
