#pragma once
// Small glTF and GLB files written byte by byte for the tests, with the faults a hostile file may
// carry: positions or indices of other types, a byte stride smaller than an element, indices
// beyond the vertices, a node listed many times by the scene, a buffer in a file of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct GltfLayout {
    std::vector<float> positions;        // x, y, z per vertex
    std::vector<std::uint32_t> indices;  // three per triangle
    std::string positionType = "VEC3";   // VEC2 keeps x and y only
    int positionComponent = 5126;        // 5126 floats, 5122 signed 16-bit integers
    int indexComponent = 5125;           // 5125 unsigned 32-bit integers, 5126 floats
    int positionStride = 0;              // byteStride of the positions' view; 0: none
    int sceneCopies = 1;                 // how often the scene lists the one node
    std::string bufferUri;               // empty: a base64 data URI
};

// An n x n grid of quads, two triangles each, over the unit square with a gentle wave.
GltfLayout GridGltf(int n);

// The glTF JSON; bufferBytes receives the buffer (for a file of its own, when bufferUri is set).
std::string GltfText(const GltfLayout& layout, std::string* bufferBytes = nullptr);

// The same as one GLB file, the buffer in its binary chunk.
std::string GlbBytes(const GltfLayout& layout);

}  // namespace tooltest
