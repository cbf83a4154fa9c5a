#pragma once
// Mesh of the n2 family: owns its vertices (Vertex_n2) and triangles (Tri_n2) through two lists
// without hooks.
//
// Storage comes from the pool "Mesh_n2_Heap": `new Mesh_n2` yields null, constructing nothing,
// when the pool has no block.

#include <cstddef>

#include "framework/List.h"
#include "framework/MeshAbstract.h"

namespace MO {

class Mesh_n2 : public MeshAbstract {
public:
    Mesh_n2() = default;
    // Deletes every vertex, then every triangle.
    ~Mesh_n2() override;

    List* GetTriList() override;
    List* GetVertexList() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    List vertices;
    List tris;
};

}  // namespace MO
