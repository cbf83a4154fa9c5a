#pragma once
// Factory of the n2 family. The simplifier comes from the global allocator; mesh, vertices,
// triangles and edges come from their pools and are null when the pool has no block.
// Everything returned is owned by the caller (delete through the abstract class).

#include "framework/AbstractFactory.h"
#include "framework/SimplifierQuality.h"

namespace MO {

class MeshSimplifier_n2Factory : public AbstractFactory {
public:
    MeshSimplifier_n2Factory() = default;
    // Every simplifier it creates runs with this quality.
    explicit MeshSimplifier_n2Factory(SimplifierQuality quality) : quality_(quality) {}
    ~MeshSimplifier_n2Factory() override;

    MeshSimplifierAbstract*
    CreateSimplifier(MeshSimplifierAbstract::CommandsBase* commands) override;
    MeshAbstract* CreateMesh() override;
    VertexAbstract* CreateVertex() override;
    TriAbstract* CreateTri() override;
    EdgeAbstract* CreateEdge() override;

private:
    SimplifierQuality quality_ = SimplifierQuality::kStandard;
};

}  // namespace MO
