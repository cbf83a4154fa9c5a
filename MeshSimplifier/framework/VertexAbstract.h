#pragma once
// A mesh vertex as both simplifier families and the conversions see it.

#include <cstdint>

#include "framework/List.h"
#include "framework/PointerList.h"
#include "framework/Vec4.h"

namespace MO {

class TriAbstract;

// A vertex's incident triangles, in the order they were attached.
using TriList = PointerList<TriAbstract*>;

class VertexAbstract : public List::Node {
public:
    ~VertexAbstract() override = default;

    // Writable position, valid for the vertex's lifetime; w = 1 for positions.
    virtual Vec4* GetPosition() = 0;
    // Incident triangles, in the order they were attached.
    virtual TriList* GetTris() = 0;
    // Copies all four components.
    virtual void SetPosition(const Vec4& position) = 0;

    // Position of the host vertex in the host surface's vertex collection. Not set by the
    // constructor; a destroyed concrete vertex sets it to -1.
    std::int32_t index;
};

}  // namespace MO
