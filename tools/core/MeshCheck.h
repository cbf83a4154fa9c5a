#pragma once
// The checks a loaded mesh must pass before it becomes a host surface.

#include <string>

#include "PolygonMesh.h"

struct MeshCheckResult {
    std::string error;       // empty when the mesh is usable
    int droppedFaces = 0;    // faces left with fewer than three distinct corners
    int unusedVertices = 0;  // vertices no face uses, removed
    int splitFaces = 0;      // faces that touch themselves, split into simple loops
    std::string warning;     // what was changed, in the user's terms; empty when nothing
};

// Rejects a mesh with a non-finite coordinate, an out-of-range face index, no face left, or only
// flat faces (the simplifier would remove them all).
// Removes repeated consecutive corners of a face (left by welding, or in the file); splits a
// face that comes back to one of its corners later (a b c a d e) into the loops it is made of
// (a b c and a d e); drops the faces and loops that keep fewer than three corners: the
// simplifier cannot take a side from a vertex to itself, nor triangulate a face that touches
// itself. Removes vertices that no face uses (renumbering the rest in order).
MeshCheckResult CheckAndCleanMesh(PolygonMesh& mesh);
