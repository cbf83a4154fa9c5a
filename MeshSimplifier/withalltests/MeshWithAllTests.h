#pragma once
// Mesh of the WithAllTests family: owns its vertices and triangles through two plain lists.

#include "framework/List.h"
#include "framework/MeshAbstract.h"

namespace MO {

class MeshWithAllTests : public MeshAbstract {
public:
    MeshWithAllTests() = default;
    // Deletes every vertex, then every triangle.
    ~MeshWithAllTests() override;

    List* GetTriList() override;
    List* GetVertexList() override;

    List vertices;  // of VertexWithAllTests
    List tris;      // of TriWithAllTests
};

}  // namespace MO
