#pragma once
// Triangle of the n2 family: three corner vertices and a unit normal.
//
// Storage comes from the pool "Tri_n2_Heap": `new Tri_n2` yields null, constructing nothing,
// when the pool has no block. The creator sets all three corners before the triangle is used.

#include <cstddef>

#include "framework/TriAbstract.h"
#include "framework/Vec4.h"

namespace MO {

class Tri_n2 : public TriAbstract {
public:
    Tri_n2();
    // Unlinks from list and dual graph, index -1.
    ~Tri_n2() override;

    Vec4* ComputeNormal() override;
    Vec4* GetNormal() override;
    void SetNormal(const Vec4& newNormal) override;
    VertexAbstract** GetVertices() override;
    VertexAbstract* GetVertex0() override;
    VertexAbstract* GetVertex1() override;
    VertexAbstract* GetVertex2() override;
    void SetVertex0(VertexAbstract* vertex) override;
    void SetVertex1(VertexAbstract* vertex) override;
    void SetVertex2(VertexAbstract* vertex) override;

    // The triangle across side k (corner k to corner (k + 1) mod 3), or null on a border.
    Tri_n2* Neighbour(int k) const;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    VertexAbstract* vertices[3] = {nullptr, nullptr, nullptr};
    Vec4 normal{0.0, 0.0, 0.0, 1.0};
};

}  // namespace MO
