#pragma once
// Writes a PolygonMesh in the format given by the path's extension: OBJ (with a .mtl beside
// it), binary STL, glTF 2.0 (.gltf with a .bin beside it) and GLB through Assimp; binary PLY
// (with face colours) and OFF by the program itself, because Assimp writes no face colours to
// PLY and no OFF at all. Faces are grouped by attributes into one material each (name and
// colour); STL and OFF carry no materials.

#include <string>

#include "PolygonMesh.h"

// Writes to path (and its companion files in the same folder). Returns an empty string on
// success, else one line naming the problem. Does not stage: see StagedOutput.
std::string WriteMesh(const PolygonMesh& mesh, const std::string& path);

// The material name written for an attribute entry: its name, or "material_<id>" when it has
// none, or "color_RRGGBBAA" when it has neither name nor id.
std::string MaterialName(const G3ExData& data);
