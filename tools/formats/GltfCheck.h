#pragma once
// Checks a glTF or GLB file before Assimp reads it, for what Assimp does not bound or check: a
// GLB header that claims more bytes than the file has (Assimp allocates what it claims), a node
// tree so deep that Assimp's recursive reading overflows the stack (the tree must be a tree: a
// node with two parents or nodes in a cycle are refused too), scenes that copy node trees beyond
// the file's size, buffers that are not regular files, accessors whose elements lie outside
// their buffers (GltfAccessors.h), and mesh primitives that the program would misread
// (GltfPrimitives.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "GltfBuffers.h"

// The deepest node nesting accepted; Assimp's reader was seen to crash at 20,000.
constexpr int kMaxGltfNodeDepth = 1000;

// Empty when the file may be given to Assimp, else the problem (a phrase that follows "is not
// a readable mesh: "). bytes is the whole file; binary is true for GLB; loadBuffer loads the
// files its buffers name. totalBytes is set to the bytes of the file and its buffer files.
std::string CheckGltf(std::string_view bytes, bool binary, const GltfBufferLoader& loadBuffer,
                      std::uint64_t& totalBytes);
