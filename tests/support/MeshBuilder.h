#pragma once
// Builds a simplifier mesh from an indexed triangle list through any family's factory, the way
// the surface conversion does: vertex and triangle indices are the list positions, every corner
// lists its triangles, the dual graph links triangles across shared sides, and the edge list has
// one edge per undirected side (in the order of first appearance, oriented as first seen).
// A side carried by more than two triangles links only its first two in the dual graph.

#include <memory>

#include "MeshFixtures.h"
#include "framework/AbstractFactory.h"
#include "framework/List.h"
#include "framework/MeshAbstract.h"

namespace mstest {

std::unique_ptr<MO::MeshAbstract> BuildMesh(const IndexedMesh& input, MO::AbstractFactory& factory,
                                            MO::List& edges);

// Reads a mesh back as an indexed list: positions of the vertices that have triangles, in vertex
// list order, and the triangles in triangle list order.
IndexedMesh ToIndexed(MO::MeshAbstract& mesh);

}  // namespace mstest
