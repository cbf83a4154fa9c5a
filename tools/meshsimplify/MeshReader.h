#pragma once
// Reads a mesh file into a PolygonMesh through Assimp, without triangulating: polygons stay
// polygons. Corners at the same position are welded into one vertex; node transforms are
// applied; points and lines are skipped. Each face keeps its material (OBJ usemtl, glTF
// material, PLY face colour) as attributes. Texture coordinates and normals are not read.

#include <string>

#include "PolygonMesh.h"

struct ReadResult {
    PolygonMesh mesh;
    std::string error;    // one line naming the problem, empty on success
    std::string warning;  // something was ignored; empty when nothing was
};

// Fails (error set) for an unsupported extension, a missing or unreadable file, a file that is
// not a mesh of its format or is damaged, and a file without faces. The mesh is not yet checked
// (see CheckAndCleanMesh).
ReadResult ReadMesh(const std::string& path);
