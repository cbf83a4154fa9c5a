#pragma once
// Writes a PolygonMesh as OBJ text with a material library (.mtl, same name) beside it. Every
// coordinate is written in the shortest text that reads back to the same double, vertices in
// mesh order (two vertices at one position stay two). Faces are grouped by attributes, one
// material each (name from MaterialName, Kd and d from the colour); faces without attributes
// use "DefaultMaterial".

#include <string>

#include "PolygonMesh.h"

// Empty on success, else the problem.
std::string WriteObjFile(const PolygonMesh& mesh, const std::string& path);
