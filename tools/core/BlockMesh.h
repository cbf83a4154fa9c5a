#pragma once
// One block of a partitioned mesh as a mesh of its own, and the blocks joined again.
//
// A block numbers its shared (cut) vertices first: local vertex k < shared.size() is input
// vertex shared[k]. A block's result keeps that promise (its first shared.size() vertices are
// those vertices, at their input positions), so the blocks are joined exactly by the input
// vertices they share, never by position.

#include <cstddef>
#include <vector>

#include "BlockPartition.h"
#include "PolygonMesh.h"

struct BlockMesh {
    PolygonMesh mesh;
    std::vector<int> shared;  // input index of each shared vertex, in local order
};

// The faces of one block with the vertices and materials they use (materials renumbered in
// order of first use). scratch: one int per input vertex, all -1; left so on return.
BlockMesh ExtractBlock(const PolygonMesh& input, const BlockPartition& partition, std::size_t block,
                       std::vector<int>& scratch);

// Joins the blocks, in order: each shared input vertex becomes one vertex, every other vertex
// stays its block's own. Materials equal in value share one entry.
PolygonMesh StitchBlocks(const std::vector<BlockMesh>& blocks, std::size_t inputVertices);
