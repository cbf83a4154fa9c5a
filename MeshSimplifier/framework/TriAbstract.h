#pragma once
// A mesh triangle: linked in the mesh's triangle list (first base) and in the dual triangle graph
// (second base) at once.

#include <cstdint>

#include "framework/DualTriGraph.h"
#include "framework/List.h"
#include "framework/Vec4.h"

namespace MO {

class VertexAbstract;

class TriAbstract : public List::Node, public DualTriGraph::Node {
public:
    TriAbstract() = default;
    ~TriAbstract() override;

    // Recomputes the unit normal (p1 - p0) x (p2 - p0) from the current corner positions and
    // returns it; a flat triangle (IsFlatTriangle) gets (0, 0, 0, 1).
    virtual Vec4* ComputeNormal() = 0;
    virtual Vec4* GetNormal() = 0;
    virtual void SetNormal(const Vec4& normal) = 0;
    // Writable array of the three corners, in the host facet's order.
    virtual VertexAbstract** GetVertices() = 0;
    virtual VertexAbstract* GetVertex0() = 0;
    virtual VertexAbstract* GetVertex1() = 0;
    virtual VertexAbstract* GetVertex2() = 0;
    virtual void SetVertex0(VertexAbstract* vertex) = 0;
    virtual void SetVertex1(VertexAbstract* vertex) = 0;
    virtual void SetVertex2(VertexAbstract* vertex) = 0;
    virtual std::int32_t GetIndex();
    virtual void SetIndex(std::int32_t value);

    // Position of the host facet in the host surface's facet collection. Not set by the
    // constructor; a destroyed concrete triangle sets it to -1.
    std::int32_t index;

    // Down-cast from a dual-graph link to its triangle (null stays null).
    static TriAbstract* FromGraphNode(DualTriGraph::Node* node);
};

// The normal algorithm both families share: writes x, y, z of normal from the three corner
// positions (w untouched) and returns normal.
Vec4* ComputeTriangleNormal(const Vec4& p0, const Vec4& p1, const Vec4& p2, Vec4& normal);

}  // namespace MO
