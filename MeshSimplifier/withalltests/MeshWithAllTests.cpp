/*
 * Gives the mesh base class its two lists by address; the destructor empties both.
 */
#include "withalltests/MeshWithAllTests.h"

namespace MO {

MeshWithAllTests::~MeshWithAllTests()
{
    vertices.Clear(true);
    tris.Clear(true);
}

List* MeshWithAllTests::GetTriList()
{
    return &tris;
}

List* MeshWithAllTests::GetVertexList()
{
    return &vertices;
}

}  // namespace MO
