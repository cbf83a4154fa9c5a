#pragma once
// The program's own neutral mesh: what the readers produce, the writers consume and the demo
// generator builds. Independent of Assimp and of the host library.

#include <array>
#include <cstddef>
#include <vector>

#include "Polykern/G3ExData.h"

struct PolygonMesh {
    // Face f runs over faceVertices[faceStarts[f] .. faceStarts[f + 1] - 1]; faceStarts always
    // holds FaceCount() + 1 entries (it starts as {0}).
    std::vector<std::array<double, 3>> positions;
    std::vector<int> faceStarts{0};
    std::vector<int> faceVertices;
    // Attribute table and, per face, an index into it or -1 (no attributes).
    std::vector<G3ExData> materials;
    std::vector<int> faceMaterial;
    // The source holds coordinates finer than 32-bit floats (a double property, or a number in
    // text that no float equals): writers keep them where their format can.
    bool doubleCoordinates = false;

    std::size_t FaceCount() const { return faceStarts.size() - 1; }
    int FaceSize(std::size_t f) const { return faceStarts[f + 1] - faceStarts[f]; }
    const int* FaceBegin(std::size_t f) const { return faceVertices.data() + faceStarts[f]; }

    // Appends a face over the given vertex indices (which must already exist).
    void AddFace(const int* vertices, int count, int material);

    // Number of triangles the faces split into: the sum of (size - 2).
    long long TriangleCount() const;
    // True when any face carries attributes.
    bool HasMaterials() const;
};
