/*
 * Stores and returns the edge's two vertex pointers; the destructor only nulls them and deletes
 * neither vertex.
 */
#include "withalltests/EdgeWithAllTests.h"

namespace MO {

EdgeWithAllTests::~EdgeWithAllTests()
{
    vertex0 = nullptr;
    vertex1 = nullptr;
}

void EdgeWithAllTests::SetVertex0(VertexAbstract* vertex)
{
    vertex0 = vertex;
}

void EdgeWithAllTests::SetVertex1(VertexAbstract* vertex)
{
    vertex1 = vertex;
}

VertexAbstract* EdgeWithAllTests::GetVertex0()
{
    return vertex0;
}

VertexAbstract* EdgeWithAllTests::GetVertex1()
{
    return vertex1;
}

}  // namespace MO
