/*
 * Builds the family's mesh and edges through the owned factory, then creates a simplifier from
 * that same factory; the logging constructor delegates first because its CheckingCommands needs
 * the mesh to exist, and Simplify passes this run's mesh and edges on.
 */
#include "FamilyRun.h"

#include <utility>

namespace conformance {

FamilyRun::FamilyRun(std::unique_ptr<MO::AbstractFactory> ownFactory,
                     const mstest::IndexedMesh& input,
                     MO::MeshSimplifierAbstract::CommandsBase* hook)
    : factory(std::move(ownFactory))
{
    mesh = mstest::BuildMesh(input, *factory, edges);
    simplifier.reset(factory->CreateSimplifier(hook));
}

FamilyRun::FamilyRun(std::unique_ptr<MO::AbstractFactory> ownFactory,
                     const mstest::IndexedMesh& input, mstest::StepCheckLog& log, bool checkBorders)
    : FamilyRun(std::move(ownFactory), input)
{
    simplifier->AssignCommands(new mstest::CheckingCommands(*mesh, log, checkBorders));
}

int FamilyRun::Simplify(int target, int mode, double threshold)
{
    return simplifier->Simplify(mesh.get(), &edges, threshold, target, mode);
}

}  // namespace conformance
