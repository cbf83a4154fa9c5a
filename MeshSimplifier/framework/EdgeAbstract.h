#pragma once
// An edge names two vertices and owns neither. Edges are not part of the mesh: the caller keeps
// them in a List of its own, from which a simplifier makes its first vertex pairs.

#include "framework/List.h"

namespace MO {

class VertexAbstract;

class EdgeAbstract : public List::Node {
public:
    ~EdgeAbstract() override = default;

    virtual void SetVertex0(VertexAbstract* vertex) = 0;
    virtual void SetVertex1(VertexAbstract* vertex) = 0;
    // Null until set.
    virtual VertexAbstract* GetVertex0() = 0;
    virtual VertexAbstract* GetVertex1() = 0;
};

}  // namespace MO
