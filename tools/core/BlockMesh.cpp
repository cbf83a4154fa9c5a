/*
 * Cuts one block of a partitioned mesh out as a polygon mesh of its own, and joins simplified
 * blocks back together. ExtractBlock numbers a block's shared vertices before its other ones. It
 * uses a caller-owned scratch map from input vertex to local number and resets that map before
 * returning, so one scratch serves block after block. StitchBlocks relies on that order: a block
 * vertex below shared.size() is looked up by its input index in one table common to all blocks, so
 * the first block to use a shared vertex creates it and later blocks reuse it.
 */
#include "BlockMesh.h"

#include <map>

#include "MaterialTable.h"

namespace {

// Gives each vertex of the block's faces that passes `take` the next local number.
template <class Take>
void NumberVertices(const PolygonMesh& input, const BlockPartition& partition, std::size_t block,
                    std::vector<int>& local, std::vector<int>& used, Take take)
{
    for (std::size_t i = partition.blockStart[block]; i < partition.blockStart[block + 1]; ++i) {
        const auto f = static_cast<std::size_t>(partition.faceOrder[i]);
        const int* corners = input.FaceBegin(f);
        for (int k = 0; k < input.FaceSize(f); ++k) {
            const auto v = static_cast<std::size_t>(corners[k]);
            // A vertex used by several faces is numbered at its first corner only; the local[v] <
            // 0 test also makes the second call skip vertices the first call numbered.
            if (local[v] < 0 && take(v)) {
                local[v] = static_cast<int>(used.size());
                used.push_back(static_cast<int>(v));
            }
        }
    }
}

}  // namespace

BlockMesh ExtractBlock(const PolygonMesh& input, const BlockPartition& partition, std::size_t block,
                       std::vector<int>& scratch)
{
    BlockMesh out;
    std::vector<int> used;  // local -> input vertex
    // The first call numbers only shared vertices, so they get locals 0 to k-1, and the second
    // call numbers the rest from k. For a face (3, 7, 9) with 7 and 9 shared: 7 gets 0, 9 gets 1,
    // then 3 gets 2, and shared is {7, 9}.
    NumberVertices(input, partition, block, scratch, used,
                   [&](std::size_t v) { return partition.shared[v] != 0; });
    out.shared = used;
    NumberVertices(input, partition, block, scratch, used, [](std::size_t) { return true; });

    out.mesh.positions.reserve(used.size());
    for (int v : used)
        out.mesh.positions.push_back(input.positions[static_cast<std::size_t>(v)]);
    std::map<int, int> localMaterial;
    std::vector<int> face;
    for (std::size_t i = partition.blockStart[block]; i < partition.blockStart[block + 1]; ++i) {
        const auto f = static_cast<std::size_t>(partition.faceOrder[i]);
        face.clear();
        for (int k = 0; k < input.FaceSize(f); ++k)
            face.push_back(scratch[static_cast<std::size_t>(input.FaceBegin(f)[k])]);
        int material = input.faceMaterial[f];
        // Negative materials pass through unchanged; others are renumbered in order of first use
        // within the block.
        if (material >= 0) {
            auto [it, added] =
                localMaterial.try_emplace(material, static_cast<int>(out.mesh.materials.size()));
            if (added)
                out.mesh.materials.push_back(input.materials[static_cast<std::size_t>(material)]);
            material = it->second;
        }
        out.mesh.AddFace(face.data(), static_cast<int>(face.size()), material);
    }
    // Resets only the entries this block set, restoring the all -1 precondition without walking
    // the whole array.
    for (int v : used)
        scratch[static_cast<std::size_t>(v)] = -1;
    out.mesh.doubleCoordinates = input.doubleCoordinates;
    return out;
}

PolygonMesh StitchBlocks(const std::vector<BlockMesh>& blocks, std::size_t inputVertices)
{
    PolygonMesh stitched;
    std::vector<int> sharedIndex(inputVertices, -1);  // input vertex -> stitched vertex
    MaterialTable materialTable(stitched.materials);
    std::vector<int> vertexOf;  // block vertex -> stitched vertex
    std::vector<int> materialOf;
    std::vector<int> face;
    for (const BlockMesh& block : blocks) {
        const PolygonMesh& mesh = block.mesh;
        stitched.doubleCoordinates = stitched.doubleCoordinates || mesh.doubleCoordinates;
        vertexOf.assign(mesh.positions.size(), -1);
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            // Shared vertices go through sharedIndex, common to all blocks, so only the first
            // block's position is kept; every other vertex gets its vertexOf slot, freshly -1, so
            // it always becomes a new stitched vertex.
            int* target = v < block.shared.size()
                              ? &sharedIndex[static_cast<std::size_t>(block.shared[v])]
                              : &vertexOf[v];
            if (*target < 0) {
                *target = static_cast<int>(stitched.positions.size());
                stitched.positions.push_back(mesh.positions[v]);
            }
            vertexOf[v] = *target;
        }
        materialOf.clear();
        for (const G3ExData& data : mesh.materials)
            materialOf.push_back(materialTable.IndexOf(data));
        for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
            face.clear();
            for (int k = 0; k < mesh.FaceSize(f); ++k)
                face.push_back(vertexOf[static_cast<std::size_t>(mesh.FaceBegin(f)[k])]);
            const int material = mesh.faceMaterial[f];
            stitched.AddFace(face.data(), static_cast<int>(face.size()),
                             material < 0 ? -1 : materialOf[static_cast<std::size_t>(material)]);
        }
    }
    return stitched;
}
