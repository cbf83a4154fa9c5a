#pragma once
// Checks a glTF or GLB file before Assimp reads it, for what Assimp does not bound: a GLB
// header that claims more bytes than the file has (Assimp allocates what it claims), and a node
// tree so deep that Assimp's recursive reading overflows the stack. The tree must be a tree:
// a node with two parents or nodes in a cycle are refused too.

#include <string>
#include <string_view>

// The deepest node nesting accepted; Assimp's reader was seen to crash at 20,000.
constexpr int kMaxGltfNodeDepth = 1000;

// Empty when the file may be given to Assimp, else the problem (a phrase that follows "is not
// a readable mesh: "). bytes is the whole file;
// binary is true for GLB.
std::string CheckGltf(std::string_view bytes, bool binary);
