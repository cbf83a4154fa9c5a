#pragma once
// What a glTF file's mesh primitives must be for the program to read them faithfully, checked
// before Assimp reads them (Assimp takes positions of any type and drops triangles whose index
// lies beyond the vertices without a word): positions are VEC3 of 32-bit floats, indices are
// SCALAR unsigned integers and each one names a vertex, every attribute has one element per
// vertex, and the mode is one of glTF's seven.

#include <string>
#include <vector>

#include "GltfAccessors.h"
#include "GltfBuffers.h"
#include <nlohmann/json_fwd.hpp>

// Empty when every primitive of every mesh is sound (accessors already checked), else the
// problem, naming the mesh, the primitive and the accessor.
std::string CheckGltfPrimitives(const nlohmann::json& document,
                                const std::vector<GltfAccessor>& accessors,
                                const GltfBuffers& buffers);
