#include "n2/MeshSimplifier_n2Factory.h"

#include "n2/Edge_n2.h"
#include "n2/MeshSimplifier_n2.h"
#include "n2/Mesh_n2.h"
#include "n2/Tri_n2.h"
#include "n2/Vertex_n2.h"

namespace MO {

MeshSimplifier_n2Factory::~MeshSimplifier_n2Factory() = default;

MeshSimplifierAbstract*
MeshSimplifier_n2Factory::CreateSimplifier(MeshSimplifierAbstract::CommandsBase* commands)
{
    auto* simplifier = new MeshSimplifier_n2(commands);
    simplifier->SetQuality(quality_);
    return simplifier;
}

// The pool-backed classes declare a non-throwing operator new, so an empty pool makes each
// new-expression below yield null without constructing anything.
MeshAbstract* MeshSimplifier_n2Factory::CreateMesh()
{
    return new Mesh_n2;
}

VertexAbstract* MeshSimplifier_n2Factory::CreateVertex()
{
    return new Vertex_n2;
}

TriAbstract* MeshSimplifier_n2Factory::CreateTri()
{
    return new Tri_n2;
}

EdgeAbstract* MeshSimplifier_n2Factory::CreateEdge()
{
    return new Edge_n2;
}

}  // namespace MO
