#pragma once
// Structural and geometric checks of a simplifier mesh, for tests. Each check returns a list of
// human-readable problems; an empty list means the property holds.

#include <string>
#include <vector>

#include "framework/MeshAbstract.h"

namespace mstest {

// Always true of a well-formed mesh, whatever its input:
// - both lists are consistently linked and counted;
// - every triangle has three distinct corners, all in the vertex list;
// - every triangle is listed exactly once by each of its corners and by no other vertex;
// - every neighbour link points at a triangle of the mesh that shares that side, and that
//   triangle links back across the same side.
std::vector<std::string> CheckMeshInvariants(MO::MeshAbstract& mesh);

// Every undirected side is carried by exactly two triangles that use it in opposite directions,
// and no vertex with triangles has a pinched (more than one) fan of triangles around it.
std::vector<std::string> CheckClosedManifold(MO::MeshAbstract& mesh);

// Neighbour links are null exactly on sides that no other triangle carries.
std::vector<std::string> CheckBordersLinked(MO::MeshAbstract& mesh);

// Indices of the vertices whose triangles do not form one fan: two groups of triangles that meet
// only at the vertex (a bow-tie). Two triangles of a vertex are in one fan when a chain of its
// triangles joins them in which neighbours share a side through the vertex.
std::vector<int> PinchedVertices(MO::MeshAbstract& mesh);

// V - E + F over the vertices that have triangles.
int EulerCharacteristic(MO::MeshAbstract& mesh);

// Number of triangles whose current unnormalised normal points against the given reference
// direction function (e.g. outward from a centre for a sphere), or that have no area.
int CountTrianglesFacingInward(MO::MeshAbstract& mesh, const double centre[3]);

// Joins a problem list for a gtest message.
std::string Describe(const std::vector<std::string>& problems);

}  // namespace mstest
