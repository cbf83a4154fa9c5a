#pragma once
// Mesh triangle of the WithAllTests family, allocated on the general heap.

#include "framework/TriAbstract.h"
#include "framework/Vec4.h"

namespace MO {

class TriWithAllTests : public TriAbstract {
public:
    // Normal (0, 0, 0, 1), no neighbours. Corners and index are not set: the creator sets all
    // three corners before the triangle is used.
    TriWithAllTests() = default;
    // The bases unlink the list pointers and neighbours; index becomes -1.
    ~TriWithAllTests() override;
    TriWithAllTests(const TriWithAllTests&) = delete;
    TriWithAllTests& operator=(const TriWithAllTests&) = delete;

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

    VertexAbstract* vertices[3];
    Vec4 normal{0.0, 0.0, 0.0, 1.0};
};

}  // namespace MO
