/*
 * Checks a polygon mesh read from a file and rewrites it into a form the simplifier can take,
 * reporting problems through MeshCheckResult. Coordinates are checked for finiteness first. Then
 * each face is rebuilt into a fresh mesh that takes over the positions and materials: consecutive
 * repeated corners are removed, and a face that passes a corner twice is split into its loops.
 * Finally, vertices that no face uses are dropped and the rest are renumbered in order of first
 * use.
 */
#include "MeshCheck.h"

#include <cmath>
#include <vector>

MeshCheckResult CheckAndCleanMesh(PolygonMesh& mesh)
{
    MeshCheckResult result;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto& p = mesh.positions[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            result.error =
                "vertex " + std::to_string(i + 1) + " has a coordinate that is not a finite number";
            return result;
        }
    }

    // Taken before the move below, after which mesh.positions can no longer be counted on, while
    // the faces of mesh are still read from it.
    const int vertexCount = static_cast<int>(mesh.positions.size());
    PolygonMesh cleaned;
    cleaned.positions = std::move(mesh.positions);
    cleaned.materials = std::move(mesh.materials);
    cleaned.doubleCoordinates = mesh.doubleCoordinates;
    std::vector<int> corners;
    std::vector<int> loop;
    // Between faces every entry is -1; each face marks only its own corners and unmarks them
    // before the next face.
    std::vector<int> slotOf(static_cast<std::size_t>(vertexCount),
                            -1);  // a vertex's place in loop, or -1
    std::size_t firstSplit = 0;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        const int* begin = mesh.FaceBegin(f);
        const int size = mesh.FaceSize(f);
        corners.clear();
        for (int k = 0; k < size; ++k) {
            int v = begin[k];
            if (v < 0 || v >= vertexCount) {
                result.error = "face " + std::to_string(f + 1) + " refers to vertex " +
                               std::to_string(v + 1) + ", which does not exist";
                return result;
            }
            // Consecutive repeats collapse, so corners 4 4 7 become 4 7.
            if (corners.empty() || corners.back() != v)
                corners.push_back(v);
        }
        // A last corner equal to the first is the same corner across the wrap, so 1 2 3 1 becomes
        // 1 2 3; the size check stops a face of one repeated corner from emptying.
        while (corners.size() > 1 && corners.front() == corners.back())
            corners.pop_back();
        // A corner met again closes the loop since its first visit: that loop becomes a face
        // of its own and the walk goes on from the corner.
        loop.clear();
        int pieces = 0;
        bool split = false;
        for (int v : corners) {
            const int slot = slotOf[static_cast<std::size_t>(v)];
            if (slot < 0) {
                slotOf[static_cast<std::size_t>(v)] = static_cast<int>(loop.size());
                loop.push_back(v);
                continue;
            }
            split = true;
            // For corners 1 2 3 4 2 5 6, meeting 2 again at slot 1 emits 2 3 4, unmarks 3 and 4
            // and cuts loop back to 1 2, and the walk ends with 1 2 5 6. A two-corner loop, such
            // as 2 3 in 1 2 3 2 4, is discarded.
            if (loop.size() - static_cast<std::size_t>(slot) >= 3) {
                cleaned.AddFace(loop.data() + slot, static_cast<int>(loop.size()) - slot,
                                mesh.faceMaterial[f]);
                ++pieces;
            }
            for (std::size_t k = static_cast<std::size_t>(slot) + 1; k < loop.size(); ++k)
                slotOf[static_cast<std::size_t>(loop[k])] = -1;
            loop.resize(static_cast<std::size_t>(slot) + 1);
        }
        // Corners cut off earlier were unmarked at the cut, so unmarking what is left in loop
        // restores slotOf to all -1.
        for (int v : loop)
            slotOf[static_cast<std::size_t>(v)] = -1;
        if (loop.size() >= 3) {
            cleaned.AddFace(loop.data(), static_cast<int>(loop.size()), mesh.faceMaterial[f]);
            ++pieces;
        }
        // Counts split faces rather than pieces; the post-increment records the index only for the
        // first split face.
        if (split && result.splitFaces++ == 0)
            firstSplit = f;
        if (pieces == 0)
            ++result.droppedFaces;
    }
    if (result.splitFaces > 0)
        result.warning =
            std::to_string(result.splitFaces) +
            (result.splitFaces == 1 ? " face comes back to a corner it"
                                    : " faces come back to a corner they") +
            " already passed (first: face " + std::to_string(firstSplit + 1) +
            ", counting from 1): kept as the loops of three or more corners it is made of";
    mesh = std::move(cleaned);

    // Drop vertices that no face uses: the surface should hold only the mesh itself.
    std::vector<int> newIndex(mesh.positions.size(), -1);
    std::vector<std::array<double, 3>> used;
    // Renumbers in order of first use, so corners 5 2 5 7 become 0 1 0 2.
    for (int& v : mesh.faceVertices) {
        int& index = newIndex[static_cast<std::size_t>(v)];
        if (index < 0) {
            index = static_cast<int>(used.size());
            used.push_back(mesh.positions[static_cast<std::size_t>(v)]);
        }
        v = index;
    }
    result.unusedVertices = static_cast<int>(mesh.positions.size() - used.size());
    mesh.positions = std::move(used);
    if (mesh.FaceCount() == 0) {
        result.error = "the mesh has no triangles or polygons";
        if (result.droppedFaces > 0)
            result.error += " (its " + std::to_string(result.droppedFaces) +
                            " faces all have repeated corners)";
    }
    return result;
}
