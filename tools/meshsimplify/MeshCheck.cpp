#include "MeshCheck.h"

#include <cmath>
#include <vector>

MeshCheckResult CheckAndCleanMesh(PolygonMesh& mesh)
{
    MeshCheckResult result;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto& p = mesh.positions[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            result.error = "vertex " + std::to_string(i + 1) +
                           " has a coordinate that is not a finite number";
            return result;
        }
    }

    const int vertexCount = static_cast<int>(mesh.positions.size());
    PolygonMesh cleaned;
    cleaned.positions = std::move(mesh.positions);
    cleaned.materials = std::move(mesh.materials);
    std::vector<int> corners;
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
            if (corners.empty() || corners.back() != v)
                corners.push_back(v);
        }
        while (corners.size() > 1 && corners.front() == corners.back())
            corners.pop_back();
        if (corners.size() < 3) {
            ++result.droppedFaces;
            continue;
        }
        cleaned.AddFace(corners.data(), static_cast<int>(corners.size()), mesh.faceMaterial[f]);
    }
    mesh = std::move(cleaned);

    // Drop vertices that no face uses: the surface should hold only the mesh itself.
    std::vector<int> newIndex(mesh.positions.size(), -1);
    std::vector<std::array<double, 3>> used;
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
