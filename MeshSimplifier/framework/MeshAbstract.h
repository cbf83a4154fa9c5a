#pragma once
// A mesh: a list of vertices and a list of triangles, which it owns. Its triangle count is the
// count of its triangle list, its vertex count that of its vertex list.

#include "framework/List.h"

namespace MO {

class MeshAbstract {
public:
    MeshAbstract() = default;
    virtual ~MeshAbstract() = default;
    MeshAbstract(const MeshAbstract&) = delete;
    MeshAbstract& operator=(const MeshAbstract&) = delete;

    virtual List* GetTriList() = 0;
    virtual List* GetVertexList() = 0;
};

}  // namespace MO
