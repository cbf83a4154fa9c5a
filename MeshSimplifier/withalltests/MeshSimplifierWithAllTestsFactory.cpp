/*
 * Each Create method allocates the matching WithAllTests class and hands it back through its
 * abstract base. The simplifier, mesh, vertices, triangles and edges built here therefore all
 * belong to one family. CreateSimplifier passes the commands object straight to the simplifier's
 * constructor.
 */
#include "withalltests/MeshSimplifierWithAllTestsFactory.h"

#include "withalltests/EdgeWithAllTests.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

MeshSimplifierAbstract*
MeshSimplifierWithAllTestsFactory::CreateSimplifier(MeshSimplifierAbstract::CommandsBase* commands)
{
    return new MeshSimplifierWithAllTests(commands);
}

MeshAbstract* MeshSimplifierWithAllTestsFactory::CreateMesh()
{
    return new MeshWithAllTests;
}

VertexAbstract* MeshSimplifierWithAllTestsFactory::CreateVertex()
{
    return new VertexWithAllTests;
}

TriAbstract* MeshSimplifierWithAllTestsFactory::CreateTri()
{
    return new TriWithAllTests;
}

EdgeAbstract* MeshSimplifierWithAllTestsFactory::CreateEdge()
{
    return new EdgeWithAllTests;
}

}  // namespace MO
