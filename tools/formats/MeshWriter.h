#pragma once
// Writes a PolygonMesh in the format given by the path's extension: binary STL, glTF 2.0
// (.gltf with a .bin beside it) and GLB through Assimp, in 32-bit floats as those formats
// store them; OBJ (with a .mtl beside it, see ObjWriter), binary PLY (with face colours) and
// OFF (with face colours) by the program itself, with every bit of each coordinate: text in the
// shortest form that reads back exactly, PLY in doubles when the mesh's doubleCoordinates is
// set and in floats otherwise. Faces are grouped by attributes into one material each (name
// and colour) where the format has materials; STL carries none.

#include <string>

#include "PolygonMesh.h"

// Writes to path (and its companion files in the same folder). Returns an empty string on
// success, else one line naming the problem. Does not stage: see StagedOutput.
std::string WriteMesh(const PolygonMesh& mesh, const std::string& path);
