/*
 * Mesh of the n2 family. The destructor deletes the objects in both owned lists, and the mesh's
 * own storage is taken from and returned to the Heaps_n2 mesh pool.
 */
#include "n2/Mesh_n2.h"

#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

Mesh_n2::~Mesh_n2()
{
    vertices.Clear(true);
    tris.Clear(true);
}

List* Mesh_n2::GetTriList()
{
    return &tris;
}

List* Mesh_n2::GetVertexList()
{
    return &vertices;
}

void* Mesh_n2::operator new(std::size_t /*size*/) noexcept
{
    return Heaps_n2::Mesh().Alloc();
}

void Mesh_n2::operator delete(void* block) noexcept
{
    Heaps_n2::Mesh().Free(block);
}

}  // namespace MO
