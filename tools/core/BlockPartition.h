#pragma once
// Cuts a mesh's faces into spatially compact blocks of about a given number of triangles, by
// recursive median splits of the face centroids along the longest side of their bounding box.
// The vertices that faces of two or more blocks use are the blocks' shared (cut) vertices.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PolygonMesh.h"

struct BlockPartition {
    // Face indices, block by block, each block's in increasing order: block b holds
    // faceOrder[blockStart[b] .. blockStart[b + 1] - 1].
    std::vector<int> faceOrder;
    std::vector<std::size_t> blockStart{0};
    // Per input vertex: 1 when faces of more than one block use it.
    std::vector<std::uint8_t> shared;

    std::size_t BlockCount() const { return blockStart.size() - 1; }
    long long BlockTriangles(const PolygonMesh& mesh, std::size_t block) const;
};

// Splits until no block holds more than blockTriangles triangles (a single face is never split).
// Deterministic: ties in the median are broken by face index.
BlockPartition PartitionFaces(const PolygonMesh& mesh, long long blockTriangles);
