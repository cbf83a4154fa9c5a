/*
 * Implements the triangle interface over three corner pointers and a stored normal. The getters
 * return the member storage itself, so writing through them changes the triangle. ComputeNormal
 * reads the corners' positions through the vertex interface, so all three corners must be set
 * before it is called.
 */
#include "withalltests/TriWithAllTests.h"

#include "framework/VertexAbstract.h"

namespace MO {

TriWithAllTests::~TriWithAllTests()
{
    index = -1;
}

Vec4* TriWithAllTests::ComputeNormal()
{
    // All three corners must be non-null here. The member normal is passed along with the three
    // positions, and the call's return value is passed back as is.
    return ComputeTriangleNormal(*vertices[0]->GetPosition(), *vertices[1]->GetPosition(),
                                 *vertices[2]->GetPosition(), normal);
}

Vec4* TriWithAllTests::GetNormal()
{
    return &normal;
}

void TriWithAllTests::SetNormal(const Vec4& newNormal)
{
    normal = newNormal;
}

VertexAbstract** TriWithAllTests::GetVertices()
{
    return vertices;
}

VertexAbstract* TriWithAllTests::GetVertex0()
{
    return vertices[0];
}

VertexAbstract* TriWithAllTests::GetVertex1()
{
    return vertices[1];
}

VertexAbstract* TriWithAllTests::GetVertex2()
{
    return vertices[2];
}

void TriWithAllTests::SetVertex0(VertexAbstract* vertex)
{
    vertices[0] = vertex;
}

void TriWithAllTests::SetVertex1(VertexAbstract* vertex)
{
    vertices[1] = vertex;
}

void TriWithAllTests::SetVertex2(VertexAbstract* vertex)
{
    vertices[2] = vertex;
}

}  // namespace MO
