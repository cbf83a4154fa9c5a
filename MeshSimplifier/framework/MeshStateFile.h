#pragma once
// Binary mesh state files: a mesh with its incidence lists, its dual triangle graph and,
// optionally, an edge list, written to a file and read back into a mesh of any family.
// Nothing in the library calls these; they serve debugging and tests.
//
// Layout (no header, no padding; int32 = signed 32-bit, double = 64-bit IEEE, both little-endian
// whatever the host's byte order):
//   int32 V                                   vertex count
//   V x { int32 index; double x, y, z, w }    vertices in list order (36 bytes each)
//   int32 T                                   triangle count
//   T x { int32 index; int32 corner0, corner1, corner2; double nx, ny, nz, nw }
//                                             triangles in list order (48 bytes each); corners
//                                             are vertex indices
//   V x { int32 n; n x int32 }                per vertex: its incident triangles' indices, in
//                                             the order of its GetTris list
//   T x { int32 across0, across1, across2 }   per triangle: index of the neighbour across side
//                                             0, 1, 2, or -1 where there is none
//   [int32 E; E x { int32 end0, end1 }]       only when an edge list is saved: its edges' vertex
//                                             indices, in list order
// An empty mesh without edges is 8 bytes.
//
// Elements are named by their index fields, never by their position in the file. A reload is
// exact (same elements in the same list orders, bit-identical positions and normals, same
// corners, incidence order, neighbours and edges) when vertex indices are unique among vertices
// and triangle indices unique among triangles. With duplicates, every element is still loaded
// with its own record, but every reference by index (a corner, an incidence entry, a neighbour,
// an edge end) resolves to the FIRST element of that index in list order. -1 in the neighbour
// section always means "no neighbour", even when a triangle has index -1.

#include "framework/AbstractFactory.h"
#include "framework/List.h"
#include "framework/MeshAbstract.h"

namespace MO {

// Writes mesh, and edges when not null, to path (created or truncated).
// Preconditions: every triangle has three non-null corners, every incident-triangle entry is not
// null, and every edge has both ends set; the save returns false when one is not (the file is
// then incomplete). Nothing is changed in the mesh or the edges.
// Returns true when every byte was written and the file closed cleanly; false for a null mesh,
// a file that cannot be opened, or any failed write or close (e.g. a full disk), in which case
// the file may be left partly written.
bool SaveMeshState(MeshAbstract* mesh, const char* path, List* edges);

// Replaces the contents of mesh (and of edges, when not null) with what path describes, creating
// every element through factory. edges must be given exactly when the file was saved with an
// edge list. Ownership: the new elements belong to mesh's lists and to edges.
//
// Returns false, changing nothing, for a null mesh, a null factory or a file that cannot be
// opened. Once the file is open, the mesh's two lists and edges are cleared (their elements
// deleted); if the file then turns out not to be a complete, consistent state file (a read
// error, a truncation, a negative count or one larger than the rest of the file can hold, an
// index that names no loaded vertex or triangle, an edge section missing or present against the
// edges argument, trailing bytes) or the factory returns null, every element created so far is
// deleted, mesh and edges are left empty and the result is false. Counts are checked against
// the bytes left before any element of that section is created, so a bad file never makes the
// load create more elements than the file could describe. Returns true on success.
// The whole file is read into memory before any element is created.
bool LoadMeshState(MeshAbstract* mesh, const char* path, AbstractFactory* factory, List* edges);

}  // namespace MO
