/*
 * Edge_n2 accessors that store and return end vertices without owning them, and its pool-backed
 * allocation.
 */
#include "n2/Edge_n2.h"

#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

Edge_n2::~Edge_n2() = default;

void Edge_n2::SetVertex0(VertexAbstract* vertex)
{
    vertex0 = vertex;
}

void Edge_n2::SetVertex1(VertexAbstract* vertex)
{
    vertex1 = vertex;
}

VertexAbstract* Edge_n2::GetVertex0()
{
    return vertex0;
}

VertexAbstract* Edge_n2::GetVertex1()
{
    return vertex1;
}

void* Edge_n2::operator new(std::size_t /*size*/) noexcept
{
    // size is ignored because each pool block is sizeof(Edge_n2). A null from Alloc makes `new`
    // yield null, constructing nothing, since this operator is noexcept.
    return Heaps_n2::Edge().Alloc();
}

void Edge_n2::operator delete(void* block) noexcept
{
    Heaps_n2::Edge().Free(block);
}

}  // namespace MO
