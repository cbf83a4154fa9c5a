#pragma once
// Reads a mesh file into a PolygonMesh, without triangulating: polygons stay polygons.
//
// OBJ, OFF and PLY are read by the program's own readers (ObjReader, OffReader, PlyReader),
// which keep the file's vertex numbering and every coordinate bit; weld merges their vertices
// at one position too. Every other format goes through Assimp, in 32-bit floats: glTF and GLB
// (checked first by CheckGltf), STL (checked first by CheckStl) and the rest of the formats
// Assimp imports; their corners at one position are always welded into one vertex (they split
// vertices wherever a normal or texture coordinate changes), node transforms are applied, points
// and lines are skipped with a warning. Each face keeps its material (OBJ usemtl, glTF material,
// PLY and OFF face colour) as attributes. Texture coordinates, normals and vertex colours are
// not read.

#include <string>

#include "ReadResult.h"

// Fails (error set, naming the problem, not the file) for an extension no reader takes, a
// missing, empty or non-regular file (a FIFO, a device), a file that is not a mesh of its
// format or is damaged, and a file without faces. The mesh is not yet checked (see
// CheckAndCleanMesh).
ReadResult ReadMesh(const std::string& path, bool weld = false);

// The extensions the program reads (".3ds .3mf ... .stl"), its own and Assimp's, sorted.
std::string ReadableExtensions();
