#include "MeshCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The message for the first vertex with a coordinate that is not a finite number, or empty.
std::string NonFiniteVertex(const PolygonMesh& mesh)
{
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto& p = mesh.positions[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return "vertex " + std::to_string(i + 1) +
                   " has a coordinate that is not a finite number";
    }
    return {};
}

// Splits faces that come back to a corner into the simple loops they are made of.
class LoopSplitter {
public:
    explicit LoopSplitter(int vertexCount) : slotOf_(static_cast<std::size_t>(vertexCount), -1) {}

    // Adds the loops of three or more corners of `corners` (consecutive repeats and a closing
    // repeat already removed) to out; returns how many. split tells whether it came back.
    int AddLoops(const std::vector<int>& corners, int material, PolygonMesh& out, bool& split)
    {
        // A corner met again closes the loop since its first visit: that loop becomes a face
        // of its own and the walk goes on from the corner.
        loop_.clear();
        int pieces = 0;
        split = false;
        for (int v : corners) {
            const int slot = slotOf_[static_cast<std::size_t>(v)];
            if (slot < 0) {
                slotOf_[static_cast<std::size_t>(v)] = static_cast<int>(loop_.size());
                loop_.push_back(v);
                continue;
            }
            split = true;
            if (loop_.size() - static_cast<std::size_t>(slot) >= 3) {
                out.AddFace(loop_.data() + slot, static_cast<int>(loop_.size()) - slot, material);
                ++pieces;
            }
            for (std::size_t k = static_cast<std::size_t>(slot) + 1; k < loop_.size(); ++k)
                slotOf_[static_cast<std::size_t>(loop_[k])] = -1;
            loop_.resize(static_cast<std::size_t>(slot) + 1);
        }
        for (int v : loop_)
            slotOf_[static_cast<std::size_t>(v)] = -1;
        if (loop_.size() >= 3) {
            out.AddFace(loop_.data(), static_cast<int>(loop_.size()), material);
            ++pieces;
        }
        return pieces;
    }

private:
    std::vector<int> loop_;
    std::vector<int> slotOf_;  // a vertex's place in loop_, or -1
};

std::string SplitWarning(int splitFaces, std::size_t firstSplit)
{
    return std::to_string(splitFaces) +
           (splitFaces == 1 ? " face comes back to a corner it"
                            : " faces come back to a corner they") +
           " already passed (first: face " + std::to_string(firstSplit + 1) +
           ", counting from 1): kept as the loops of three or more corners it is made of";
}

// The faces without out-of-range corners, consecutive repeats or a closing repeat, split into
// simple loops; faces with fewer than three distinct corners are dropped. Sets the counts and
// the warning of result, or its error.
PolygonMesh CleanFaces(PolygonMesh& mesh, MeshCheckResult& result)
{
    const int vertexCount = static_cast<int>(mesh.positions.size());
    PolygonMesh cleaned;
    cleaned.positions = std::move(mesh.positions);
    cleaned.materials = std::move(mesh.materials);
    cleaned.doubleCoordinates = mesh.doubleCoordinates;
    LoopSplitter splitter(vertexCount);
    std::vector<int> corners;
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
                return cleaned;
            }
            if (corners.empty() || corners.back() != v)
                corners.push_back(v);
        }
        while (corners.size() > 1 && corners.front() == corners.back())
            corners.pop_back();
        bool split = false;
        const int pieces = splitter.AddLoops(corners, mesh.faceMaterial[f], cleaned, split);
        if (split && result.splitFaces++ == 0)
            firstSplit = f;
        if (pieces == 0)
            ++result.droppedFaces;
    }
    if (result.splitFaces > 0)
        result.warning = SplitWarning(result.splitFaces, firstSplit);
    return cleaned;
}

// Drops vertices that no face uses (the surface should hold only the mesh itself); returns how
// many.
int DropUnusedVertices(PolygonMesh& mesh)
{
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
    const int unused = static_cast<int>(mesh.positions.size() - used.size());
    mesh.positions = std::move(used);
    return unused;
}

// Whether the triangle counts as flat by the simplifier's rule (its doubled area at most 1e-6
// of its longest side squared), computed on sides scaled to about unit length, so that the
// products neither underflow for tiny meshes nor overflow for huge ones.
bool IsFlat(const std::array<double, 3>& a, const std::array<double, 3>& b,
            const std::array<double, 3>& c)
{
    double u[3];
    double v[3];
    double w[3];
    double scale = 0.0;
    for (int k = 0; k < 3; ++k) {
        u[k] = b[k] - a[k];
        v[k] = c[k] - a[k];
        w[k] = c[k] - b[k];
        scale = std::max({scale, std::fabs(u[k]), std::fabs(v[k]), std::fabs(w[k])});
    }
    if (!(scale > 0.0) || !std::isfinite(scale))
        return scale == 0.0;
    for (int k = 0; k < 3; ++k) {
        u[k] /= scale;
        v[k] /= scale;
        w[k] /= scale;
    }
    const double nx = u[1] * v[2] - u[2] * v[1];
    const double ny = u[2] * v[0] - u[0] * v[2];
    const double nz = u[0] * v[1] - u[1] * v[0];
    auto length2 = [](const double* d) { return d[0] * d[0] + d[1] * d[1] + d[2] * d[2]; };
    const double longest2 = std::max({length2(u), length2(v), length2(w)});
    return std::sqrt(nx * nx + ny * ny + nz * nz) <= 1e-6 * longest2;
}

// True when every face is flat: each triangle of its fan from its first corner is.
bool AllFacesFlat(const PolygonMesh& mesh)
{
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        const int* corners = mesh.FaceBegin(f);
        const auto& first = mesh.positions[static_cast<std::size_t>(corners[0])];
        for (int k = 1; k + 1 < mesh.FaceSize(f); ++k)
            if (!IsFlat(first, mesh.positions[static_cast<std::size_t>(corners[k])],
                        mesh.positions[static_cast<std::size_t>(corners[k + 1])]))
                return false;
    }
    return true;
}

}  // namespace

MeshCheckResult CheckAndCleanMesh(PolygonMesh& mesh)
{
    MeshCheckResult result;
    result.error = NonFiniteVertex(mesh);
    if (!result.error.empty())
        return result;
    PolygonMesh cleaned = CleanFaces(mesh, result);
    if (!result.error.empty())
        return result;
    mesh = std::move(cleaned);
    result.unusedVertices = DropUnusedVertices(mesh);
    if (mesh.FaceCount() == 0) {
        result.error = "the mesh has no triangles or polygons";
        if (result.droppedFaces > 0)
            result.error += " (its " + std::to_string(result.droppedFaces) +
                            " faces all have repeated corners)";
    } else if (AllFacesFlat(mesh)) {
        // The simplifier would remove every one of them and leave no surface.
        result.error = "all " + std::to_string(mesh.TriangleCount()) +
                       " triangles are flat (their corners lie on one line, so they have no "
                       "area), leaving no surface to write; check that this is the intended file "
                       "and that its shape was not flattened on export";
    }
    return result;
}
