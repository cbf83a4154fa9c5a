#pragma once
// Edge of the n2 family: two end vertices, owned by neither side.
//
// Storage comes from the pool "Edge_n2_Heap": `new Edge_n2` yields null, constructing nothing,
// when the pool has no block.

#include <cstddef>

#include "framework/EdgeAbstract.h"

namespace MO {

class Edge_n2 : public EdgeAbstract {
public:
    Edge_n2() = default;
    ~Edge_n2() override;

    void SetVertex0(VertexAbstract* vertex) override;
    void SetVertex1(VertexAbstract* vertex) override;
    VertexAbstract* GetVertex0() override;
    VertexAbstract* GetVertex1() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    VertexAbstract* vertex0 = nullptr;
    VertexAbstract* vertex1 = nullptr;
};

}  // namespace MO
