#pragma once
// Non-manifold vertices of an open or closed mesh: vertices whose triangles do not form one fan
// (two groups of triangles that meet only at the vertex, like a bow-tie).

#include <vector>

#include "framework/MeshAbstract.h"

namespace conformance {

// Indices of the vertices whose triangles fall into more than one fan, where two triangles are
// in the same fan when a chain of triangles joins them in which neighbours share a side through
// the vertex.
std::vector<int> PinchedVertices(MO::MeshAbstract& mesh);

}  // namespace conformance
