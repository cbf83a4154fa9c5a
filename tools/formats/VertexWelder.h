#pragma once
// Merges corners that sit at exactly the same position into one vertex, whatever their normals
// or texture coordinates, so that files which repeat a vertex per face or per normal (STL,
// glTF, OBJ with split normals) become one connected surface.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "PolygonMesh.h"

class VertexWelder {
public:
    explicit VertexWelder(std::vector<std::array<double, 3>>& positions) : positions_(positions) {}

    // The index of the vertex at (x, y, z), appending it to the positions when new. -0 and +0
    // are the same position; NaN coordinates never match one another.
    int Add(double x, double y, double z);

private:
    struct KeyHash {
        std::size_t operator()(const std::array<std::uint64_t, 3>& k) const noexcept;
    };

    std::vector<std::array<double, 3>>& positions_;
    std::unordered_map<std::array<std::uint64_t, 3>, int, KeyHash> index_;
};

// Welds the vertices of a mesh read with its own numbering (--weld): faces are renumbered,
// vertices at one position become one, the first keeping its place. Returns how many vertices
// were merged away.
long long WeldByPosition(PolygonMesh& mesh);
