#pragma once
// One simplification through a family's abstract interfaces only, in the calling order of a
// real run: factory, mesh and edge list, simplifier with its hook, Simplify, read the mesh.

#include <memory>

#include "CheckingCommands.h"
#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "framework/AbstractFactory.h"
#include "framework/List.h"

namespace conformance {

struct FamilyRun {
    // Builds input through factory (owned) and makes a simplifier owning hook (may be null).
    FamilyRun(std::unique_ptr<MO::AbstractFactory> factory, const mstest::IndexedMesh& input,
              MO::MeshSimplifierAbstract::CommandsBase* hook = nullptr);
    // Same, with a CheckingCommands on this run's mesh writing into log.
    FamilyRun(std::unique_ptr<MO::AbstractFactory> factory, const mstest::IndexedMesh& input,
              mstest::StepCheckLog& log, bool checkBorders);

    int Simplify(int target, int mode, double threshold = -1.0);

    // Declared in the order that releases the simplifier (and its hook) first, then the mesh,
    // the edges and last the factory.
    std::unique_ptr<MO::AbstractFactory> factory;
    MO::List edges;
    std::unique_ptr<MO::MeshAbstract> mesh;
    std::unique_ptr<MO::MeshSimplifierAbstract> simplifier;
};

template <typename Factory>
FamilyRun MakeRun(const mstest::IndexedMesh& input,
                  MO::MeshSimplifierAbstract::CommandsBase* hook = nullptr)
{
    return FamilyRun(std::make_unique<Factory>(), input, hook);
}

}  // namespace conformance
