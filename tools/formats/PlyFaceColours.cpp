#include "PlyFaceColours.h"

#include "InputFile.h"
#include "PlyReader.h"

PlyFaceColours ReadPlyFaceColours(const std::string& path)
{
    PlyFaceColours result;
    std::string bytes;
    result.error = LoadInputFile(path, bytes);
    if (!result.error.empty())
        return result;
    ReadResult read = ReadPly(bytes);
    result.error = read.error;
    const PolygonMesh& mesh = read.mesh;
    // The reader gives every face of a file with face colours an attribute entry, and none
    // otherwise.
    result.present = read.error.empty() && mesh.FaceCount() > 0 && mesh.faceMaterial[0] >= 0;
    if (result.present)
        for (int material : mesh.faceMaterial)
            result.rgba.push_back(mesh.materials[static_cast<std::size_t>(material)].rgba);
    return result;
}
