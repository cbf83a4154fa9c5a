#pragma once
// Everything a caller can read of a mesh through the abstract interfaces, in comparable form:
// vertices (index, position, incident triangles), triangles (index, corners, normal,
// neighbours), in list order. Two snapshots are equal only when nothing readable changed.

#include <array>
#include <vector>

#include "framework/MeshAbstract.h"

namespace conformance {

struct MeshSnapshot {
    struct Vertex {
        int index;
        std::array<double, 4> position;
        std::vector<int> tris;  // triangle indices, in list order
        bool operator==(const Vertex& o) const
        {
            return index == o.index && position == o.position && tris == o.tris;
        }
    };
    struct Tri {
        int index;
        std::array<int, 3> corners;  // vertex indices
        std::array<double, 4> normal;
        std::array<int, 3> neighbours;  // triangle indices, -1 on an open side
        bool operator==(const Tri& o) const
        {
            return index == o.index && corners == o.corners && normal == o.normal &&
                   neighbours == o.neighbours;
        }
    };

    std::vector<Vertex> vertices;
    std::vector<Tri> tris;

    bool operator==(const MeshSnapshot& o) const
    {
        return vertices == o.vertices && tris == o.tris;
    }
    bool operator!=(const MeshSnapshot& o) const { return !(*this == o); }
};

MeshSnapshot TakeSnapshot(MO::MeshAbstract& mesh);

}  // namespace conformance
