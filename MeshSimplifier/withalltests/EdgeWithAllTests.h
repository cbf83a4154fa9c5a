#pragma once
// Input edge of the WithAllTests family: names two vertices and owns neither.

#include "framework/EdgeAbstract.h"

namespace MO {

class EdgeWithAllTests : public EdgeAbstract {
public:
    EdgeWithAllTests() = default;
    ~EdgeWithAllTests() override;
    EdgeWithAllTests(const EdgeWithAllTests&) = delete;
    EdgeWithAllTests& operator=(const EdgeWithAllTests&) = delete;

    void SetVertex0(VertexAbstract* vertex) override;
    void SetVertex1(VertexAbstract* vertex) override;
    VertexAbstract* GetVertex0() override;
    VertexAbstract* GetVertex1() override;

    VertexAbstract* vertex0 = nullptr;
    VertexAbstract* vertex1 = nullptr;
};

}  // namespace MO
