/*
 * Maps positions to vertex numbers by their exact bit pattern. VertexWelder keeps a hash map from
 * the three coordinates' bits to the first index that had them, and appends new positions to the
 * caller's vector. WeldByPosition runs every vertex of a mesh through it and then renumbers the
 * faces.
 */
#include "VertexWelder.h"

#include <cmath>
#include <cstring>

namespace {

std::uint64_t BitsOf(double value)
{
    // Folding makes -0 and +0 one key; any two other values match only when they are
    // bit-identical.
    if (value == 0.0)
        value = 0.0;  // folds -0 into +0
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

std::size_t VertexWelder::KeyHash::operator()(const std::array<std::uint64_t, 3>& k) const noexcept
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint64_t part : k) {
        h ^= part;
        h *= 1099511628211ull;
        // Folding the high half down lets the sign and exponent bits reach the low bits that pick
        // a bucket.
        h ^= h >> 32;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

int VertexWelder::Add(double x, double y, double z)
{
    const int next = static_cast<int>(positions_.size());
    // NaN bypasses the map, so each NaN vertex stays apart even when its bits equal another's.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        positions_.push_back({x, y, z});
        return next;
    }
    auto [it, added] = index_.try_emplace({BitsOf(x), BitsOf(y), BitsOf(z)}, next);
    if (added)
        positions_.push_back({x, y, z});
    return it->second;
}

long long WeldByPosition(PolygonMesh& mesh)
{
    std::vector<std::array<double, 3>> welded;
    VertexWelder welder(welded);
    std::vector<int> newIndex(mesh.positions.size());
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const auto& p = mesh.positions[v];
        // Indices are handed out in first-seen order, so the first of several duplicates keeps its
        // place. Example: six positions, two of which repeat earlier ones, become four, and the
        // function returns 2.
        newIndex[v] = welder.Add(p[0], p[1], p[2]);
    }
    for (int& v : mesh.faceVertices)
        v = newIndex[static_cast<std::size_t>(v)];
    const auto merged = static_cast<long long>(mesh.positions.size() - welded.size());
    mesh.positions = std::move(welded);
    return merged;
}
