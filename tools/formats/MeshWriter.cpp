/*
 * Writes a PolygonMesh to disk in the format chosen by the path's extension, returning an empty
 * string on success or a one-line problem. OBJ is handed to WriteObjFile. PLY and OFF are written
 * here, straight from the mesh's positions, corner lists and per-face material colours. STL, glTF
 * and GLB first go through BuildScene, which makes an Assimp scene with one mesh and one material
 * per attribute group, and then through Assimp's exporter. A face whose material is -1 is given
 * opaque white wherever a colour is written.
 */
#include "MeshWriter.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "MaterialName.h"
#include "MeshFormat.h"
#include "NumberText.h"
#include "ObjWriter.h"

namespace {

// Closes the stream when a File goes out of scope, so an early return after fopen does not leak
// it. The success paths release the pointer and call fclose themselves, so they can see its
// result.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Takes the byte at the given shift of a 0xRRGGBBAA value as a 0..1 channel. For 0x336699FF, shift
// 24 gives 0x33 = 51, and 51 / 255 = 0.2.
float Channel(std::uint32_t rgba, int shift)
{
    return static_cast<float>((rgba >> shift) & 0xFFu) / 255.0f;
}

// Builds a heap material that the scene takes over. The same colour is stored as diffuse (without
// alpha) and as base colour (with alpha), and its alpha is stored again as opacity.
aiMaterial* MakeMaterial(const std::string& name, std::uint32_t rgba)
{
    auto* material = new aiMaterial();
    aiString aiName(name);
    material->AddProperty(&aiName, AI_MATKEY_NAME);
    aiColor4D colour(Channel(rgba, 24), Channel(rgba, 16), Channel(rgba, 8), Channel(rgba, 0));
    aiColor3D diffuse(colour.r, colour.g, colour.b);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&colour, 1, AI_MATKEY_BASE_COLOR);
    float opacity = colour.a;
    material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
    return material;
}

// One Assimp mesh per attribute group (faces without attributes form the group -1), each with
// the vertices its faces use.
std::unique_ptr<aiScene> BuildScene(const PolygonMesh& mesh)
{
    // Faces of each group in face order; groups in ascending order, -1 first.
    std::map<int, std::vector<std::size_t>> facesOf;
    // Grouping through an ordered map puts the groups in ascending order, with -1 first. Meshes
    // and materials therefore come out in the same order each time for a given mesh.
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
        facesOf[mesh.faceMaterial[f]].push_back(f);
    std::vector<int> groups;
    for (const auto& entry : facesOf)
        groups.push_back(entry.first);

    // The pointer arrays are value-initialised by the trailing (), so every slot stays null until
    // it is filled. The aiScene destructor frees the meshes, materials and root node when the
    // unique_ptr lets go of the scene.
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("root");
    scene->mNumMeshes = static_cast<unsigned>(groups.size());
    scene->mMeshes = new aiMesh*[groups.size()]();
    scene->mNumMaterials = static_cast<unsigned>(groups.size());
    scene->mMaterials = new aiMaterial*[groups.size()]();
    scene->mRootNode->mNumMeshes = scene->mNumMeshes;
    scene->mRootNode->mMeshes = new unsigned[groups.size()];

    std::set<std::string> usedNames;
    // Maps a mesh vertex to its index inside the current group's aiMesh, or -1 while that group
    // has not used it yet. It is reset through used after each group, so it costs one allocation
    // for the whole scene rather than one per group.
    std::vector<int> local(mesh.positions.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const int group = groups[g];
        // Faces without attributes get Assimp's default material name and opaque white.
        std::string name = AI_DEFAULT_MATERIAL_NAME;
        std::uint32_t rgba = 0xFFFFFFFFu;
        if (group >= 0) {
            const G3ExData& data = mesh.materials[static_cast<std::size_t>(group)];
            name = MaterialName(data);
            rgba = data.rgba;
        }
        // Material names must be unique. A second "red" becomes "red_2", and if "red_2" is already
        // taken it becomes "red_2_3", because each suffix is appended to the already extended
        // name.
        for (int suffix = 2; !usedNames.insert(name).second; ++suffix)
            name += "_" + std::to_string(suffix);
        scene->mMaterials[g] = MakeMaterial(name, rgba);
        scene->mRootNode->mMeshes[g] = static_cast<unsigned>(g);

        auto* out = new aiMesh();
        scene->mMeshes[g] = out;
        out->mMaterialIndex = static_cast<unsigned>(g);
        std::vector<aiVector3D> vertices;
        std::vector<int> used;
        const std::vector<std::size_t>& faces = facesOf[group];
        for (std::size_t f : faces) {
            const int* begin = mesh.FaceBegin(f);
            for (int k = 0; k < mesh.FaceSize(f); ++k) {
                // The first use of a vertex within this group appends it to the group's vertices.
                // A vertex shared by faces of two groups is therefore copied into both meshes: if
                // group A uses 0, 1, 2 and group B uses 2, 3, 4, vertex 2 appears in each.
                int& index = local[static_cast<std::size_t>(begin[k])];
                if (index < 0) {
                    index = static_cast<int>(vertices.size());
                    used.push_back(begin[k]);
                    const auto& p = mesh.positions[static_cast<std::size_t>(begin[k])];
                    // Coordinates are narrowed to float here, so bits finer than float precision
                    // do not reach these formats.
                    vertices.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                          static_cast<float>(p[2]));
                }
            }
        }
        out->mNumVertices = static_cast<unsigned>(vertices.size());
        out->mVertices = new aiVector3D[vertices.size()];
        std::copy(vertices.begin(), vertices.end(), out->mVertices);
        out->mNumFaces = static_cast<unsigned>(faces.size());
        out->mFaces = new aiFace[faces.size()];
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const std::size_t f = faces[i];
            const int size = mesh.FaceSize(f);
            aiFace& face = out->mFaces[i];
            face.mNumIndices = static_cast<unsigned>(size);
            face.mIndices = new unsigned[static_cast<std::size_t>(size)];
            for (int k = 0; k < size; ++k)
                face.mIndices[k] =
                    static_cast<unsigned>(local[static_cast<std::size_t>(mesh.FaceBegin(f)[k])]);
            // The flags accumulate over the group's faces, so a group that holds both triangles
            // and quads gets both primitive types.
            out->mPrimitiveTypes |= size == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POLYGON;
        }
        // Only the entries this group set are cleared, which leaves local all -1 again for the
        // next group.
        for (int v : used)
            local[static_cast<std::size_t>(v)] = -1;
    }
    return scene;
}

// On failure, Assimp's error text is appended only when it is non-empty; otherwise the message is
// "cannot be written" alone.
std::string WriteWithAssimp(const PolygonMesh& mesh, const std::string& path, const char* formatId)
{
    std::unique_ptr<aiScene> scene = BuildScene(mesh);
    Assimp::Exporter exporter;
    if (exporter.Export(scene.get(), formatId, path) != aiReturn_SUCCESS) {
        const char* why = exporter.GetErrorString();
        return std::string("cannot be written") + (why && *why ? std::string(": ") + why : "");
    }
    return {};
}

// Looks at which byte of a 16-bit 1 comes first in memory. WritePly writes numbers raw with
// fwrite, so its header must name the host's byte order.
bool HostIsLittleEndian()
{
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

std::string WritePly(const PolygonMesh& mesh, const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return std::string("cannot be written: ") + std::strerror(errno);
    // The widest face decides the type of the list count: uchar when every face has at most 255
    // corners, int otherwise. The face loop below repeats the same test when it writes each count.
    int largest = 0;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
        largest = std::max(largest, mesh.FaceSize(f));
    // The four colour properties are declared only when the mesh has materials, and the face loop
    // writes the four bytes under the same flag, so header and data agree.
    const bool colours = mesh.HasMaterials();
    // Doubles where the source had finer coordinates than floats, floats otherwise.
    const bool doubles = mesh.doubleCoordinates;
    const char* type = doubles ? "double" : "float";
    std::fprintf(file.get(),
                 "ply\nformat %s 1.0\ncomment written by meshsimplify\n"
                 "element vertex %zu\nproperty %s x\nproperty %s y\nproperty %s z\n"
                 "element face %zu\nproperty list %s int vertex_indices\n",
                 HostIsLittleEndian() ? "binary_little_endian" : "binary_big_endian",
                 mesh.positions.size(), type, type, type, mesh.FaceCount(),
                 largest <= 255 ? "uchar" : "int");
    if (colours)
        std::fputs("property uchar red\nproperty uchar green\nproperty uchar blue\n"
                   "property uchar alpha\n",
                   file.get());
    std::fputs("end_header\n", file.get());

    for (const auto& p : mesh.positions) {
        if (doubles) {
            // The three doubles of a position are written as they lie in memory, matching the
            // three double properties declared in the header.
            std::fwrite(p.data(), sizeof(double), 3, file.get());
            continue;
        }
        const float xyz[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                              static_cast<float>(p[2])};
        std::fwrite(xyz, sizeof xyz, 1, file.get());
    }
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        const int size = mesh.FaceSize(f);
        if (largest <= 255) {
            const auto count = static_cast<unsigned char>(size);
            std::fwrite(&count, 1, 1, file.get());
        } else {
            std::fwrite(&size, sizeof size, 1, file.get());
        }
        // Corner indices are written as the mesh's zero-based ints, in the order the face lists
        // them.
        std::fwrite(mesh.FaceBegin(f), sizeof(int), static_cast<std::size_t>(size), file.get());
        if (colours) {
            const int material = mesh.faceMaterial[f];
            // A face without attributes (-1) gets 255 in all four bytes, and the bytes go out red
            // first to match the property order in the header.
            const std::uint32_t rgba = material >= 0
                                           ? mesh.materials[static_cast<std::size_t>(material)].rgba
                                           : 0xFFFFFFFFu;
            const unsigned char bytes[4] = {
                static_cast<unsigned char>(rgba >> 24), static_cast<unsigned char>(rgba >> 16),
                static_cast<unsigned char>(rgba >> 8), static_cast<unsigned char>(rgba)};
            std::fwrite(bytes, 1, 4, file.get());
        }
    }
    // ferror catches any write above that failed. release hands the stream to fclose, so the
    // deleter does not close it a second time.
    if (std::ferror(file.get()) || std::fclose(file.release()) != 0)
        return std::string("cannot be written: ") + std::strerror(errno);
    return {};
}

// Writes text OFF: a header with the counts, one line per vertex in the shortest exact text, then
// one line per face with its corner count, its zero-based corners and, if the mesh has materials,
// four colour integers.
std::string WriteOff(const PolygonMesh& mesh, const std::string& path)
{
    File file(std::fopen(path.c_str(), "w"));
    if (!file)
        return std::string("cannot be written: ") + std::strerror(errno);
    // The third header count is the edge count, written as 0.
    std::fprintf(file.get(), "OFF\n%zu %zu 0\n", mesh.positions.size(), mesh.FaceCount());
    std::string line;
    for (const auto& p : mesh.positions) {
        line.clear();
        for (double c : p) {
            AppendShortest(line, c);
            line += ' ';
        }
        // Each position has three coordinates, so the line is never empty, and its trailing space
        // is replaced by the newline.
        line.back() = '\n';
        std::fputs(line.c_str(), file.get());
    }
    // Face colours, as integers 0..255 after the corners, when any face has attributes.
    const bool colours = mesh.HasMaterials();
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        std::fprintf(file.get(), "%d", mesh.FaceSize(f));
        for (int k = 0; k < mesh.FaceSize(f); ++k)
            std::fprintf(file.get(), " %d", mesh.FaceBegin(f)[k]);
        if (colours) {
            const int material = mesh.faceMaterial[f];
            const std::uint32_t rgba = material >= 0
                                           ? mesh.materials[static_cast<std::size_t>(material)].rgba
                                           : 0xFFFFFFFFu;
            // Channels go out as integers 0..255, red first. For example, 0x336699FF is written as
            // " 51 102 153 255".
            std::fprintf(file.get(), " %u %u %u %u", rgba >> 24, (rgba >> 16) & 0xFFu,
                         (rgba >> 8) & 0xFFu, rgba & 0xFFu);
        }
        std::fputc('\n', file.get());
    }
    if (std::ferror(file.get()) || std::fclose(file.release()) != 0)
        return std::string("cannot be written: ") + std::strerror(errno);
    return {};
}

}  // namespace

// FormatOfPath yields no value for an extension no writer takes. The message then names that
// extension and lists the supported ones.
std::string WriteMesh(const PolygonMesh& mesh, const std::string& path)
{
    const auto format = FormatOfPath(path);
    if (!format)
        return "has an unsupported file type '" + ExtensionOf(path) +
               "' (supported: " + SupportedExtensions() + ")";
    switch (*format) {
    case MeshFormat::Obj:
        return WriteObjFile(mesh, path);
    case MeshFormat::Stl:
        return WriteWithAssimp(mesh, path, "stlb");
    case MeshFormat::Gltf:
        return WriteWithAssimp(mesh, path, "gltf2");
    case MeshFormat::Glb:
        return WriteWithAssimp(mesh, path, "glb2");
    case MeshFormat::Ply:
        return WritePly(mesh, path);
    case MeshFormat::Off:
        return WriteOff(mesh, path);
    }
    // Reached only when the format holds a value that no case above names.
    return "has an unsupported file type";
}
