#pragma once
// Vertex of the n2 family: position, error quadric, incident triangles and candidate pairs.
//
// Storage comes from the pool "Vertex_n2_Heap": `new Vertex_n2` yields null, constructing
// nothing, when the pool has no block. A vertex owns neither its triangles nor its pairs.

#include <cstddef>

#include "framework/Mat4.h"
#include "framework/VertexAbstract.h"

namespace MO {

class VertPair_n2;

class Vertex_n2 : public VertexAbstract {
public:
    // Position (0, 0, 0, 1), zero quadric, no triangles, no pairs, index -1.
    Vertex_n2();
    // Empties both lists (touching neither the pairs nor the triangles), unlinks, index -1.
    ~Vertex_n2() override;

    Vec4* GetPosition() override;
    TriList* GetTris() override;
    void SetPosition(const Vec4& newPosition) override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    Vec4 position{0.0, 0.0, 0.0, 1.0};
    PointerList<VertPair_n2*> pairs;  // pairs that contain this vertex
    Mat4 quadric;
    TriList tris;  // incident triangles, in the order they were attached
};

}  // namespace MO
