#pragma once
// Factory of the WithAllTests family: every object comes from the general heap and is released
// by deleting it through its abstract class. Never returns null (allocation failures throw).

#include "framework/AbstractFactory.h"

namespace MO {

class MeshSimplifierWithAllTestsFactory : public AbstractFactory {
public:
    MeshSimplifierWithAllTestsFactory() = default;
    ~MeshSimplifierWithAllTestsFactory() override = default;

    // A MeshSimplifierWithAllTests owning commands.
    MeshSimplifierAbstract*
    CreateSimplifier(MeshSimplifierAbstract::CommandsBase* commands) override;
    MeshAbstract* CreateMesh() override;
    VertexAbstract* CreateVertex() override;
    TriAbstract* CreateTri() override;
    EdgeAbstract* CreateEdge() override;
};

}  // namespace MO
