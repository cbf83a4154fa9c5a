// libFuzzer target for the command-line program's own mesh readers and file checks.
//
// Each input is read as OFF, as PLY and as OBJ (with the input itself as every material
// library the OBJ names), and checked as STL and as glTF/GLB (with the input itself as every
// buffer file the glTF names: the checks then read its accessors, indices and node copies). A
// reader either refuses the input with a message or gives a mesh whose every face has at least
// three corners, each one of the mesh's vertices, and a valid attribute entry or none; such a mesh
// must then pass through the mesh check and welding keeping those promises.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GltfCheck.h"
#include "MeshCheck.h"
#include "ObjReader.h"
#include "OffReader.h"
#include "PlyReader.h"
#include "StlCheck.h"
#include "VertexWelder.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "MeshReaderFuzzer: %s\n", what);
        std::abort();
    }
}

void CheckMesh(const PolygonMesh& mesh, int leastCorners)
{
    Require(mesh.faceStarts.size() == mesh.FaceCount() + 1, "face starts out of step");
    Require(mesh.faceMaterial.size() == mesh.FaceCount(), "face materials out of step");
    Require(mesh.faceStarts.back() == static_cast<int>(mesh.faceVertices.size()),
            "face corners out of step");
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        Require(mesh.FaceSize(f) >= leastCorners, "face with too few corners");
        for (int k = 0; k < mesh.FaceSize(f); ++k) {
            const int v = mesh.FaceBegin(f)[k];
            Require(v >= 0 && static_cast<std::size_t>(v) < mesh.positions.size(),
                    "corner outside the vertices");
        }
        const int m = mesh.faceMaterial[f];
        Require(m >= -1 && (m < 0 || static_cast<std::size_t>(m) < mesh.materials.size()),
                "material outside the table");
    }
}

void Check(ReadResult read)
{
    if (!read.error.empty()) {
        Require(read.error.find('\n') == std::string::npos, "message of more than one line");
        return;
    }
    CheckMesh(read.mesh, 3);
    PolygonMesh welded = read.mesh;
    WeldByPosition(welded);
    CheckMesh(welded, 3);
    MeshCheckResult checked = CheckAndCleanMesh(welded);
    if (checked.error.empty())
        CheckMesh(welded, 3);
}

// A glTF check refuses with a one-line message or accepts; reading out of bounds on the way
// (an accessor's elements, an index, a sparse index) is for the sanitizers to find.
void CheckMessage(const std::string& problem)
{
    Require(problem.find('\n') == std::string::npos, "glTF message of more than one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(ReadOff(bytes));
    Check(ReadPly(bytes));
    Check(ReadObj(bytes, [bytes](const std::string&, std::string& library) {
        library = std::string(bytes);
        return std::string();
    }));
    CheckStl(bytes);
    // The input itself is every buffer file a glTF file names.
    const GltfBufferLoader buffers = [bytes](const std::string&, std::string& buffer) {
        buffer = std::string(bytes);
        return std::string();
    };
    std::uint64_t total = 0;
    CheckMessage(CheckGltf(bytes, false, buffers, total));
    CheckMessage(CheckGltf(bytes, true, buffers, total));
    return 0;
}
