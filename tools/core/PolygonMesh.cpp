/*
 * Appends faces to the flat face arrays and derives triangle and attribute facts from them.
 */
#include "PolygonMesh.h"

void PolygonMesh::AddFace(const int* vertices, int count, int material)
{
    faceVertices.insert(faceVertices.end(), vertices, vertices + count);
    // The new end offset closes this face and opens the next, keeping faceStarts one longer than
    // the face count.
    faceStarts.push_back(static_cast<int>(faceVertices.size()));
    faceMaterial.push_back(material);
}

long long PolygonMesh::TriangleCount() const
{
    long long count = 0;
    for (std::size_t f = 0; f < FaceCount(); ++f)
        count += FaceSize(f) - 2;
    return count;
}

bool PolygonMesh::HasMaterials() const
{
    for (int m : faceMaterial)
        if (m >= 0 && !materials[static_cast<std::size_t>(m)].IsDefault())
            return true;
    return false;
}
