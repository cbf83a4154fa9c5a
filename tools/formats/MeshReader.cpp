#include "MeshReader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "GltfCheck.h"
#include "InputFile.h"
#include "LargeStack.h"
#include "MeshFormat.h"
#include "ObjReader.h"
#include "OffReader.h"
#include "PlyReader.h"
#include "StlCheck.h"
#include "TextCursor.h"
#include "VertexWelder.h"

namespace {

std::uint32_t PackRgba(float r, float g, float b, float a)
{
    auto channel = [](float v) {
        if (!(v > 0.0f))
            return 0u;
        return v >= 1.0f ? 255u : static_cast<std::uint32_t>(v * 255.0f + 0.5f);
    };
    return channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | channel(a);
}

// The attributes of an Assimp material; nothing for the default material that Assimp makes up
// for faces without one.
std::optional<G3ExData> MaterialData(const aiMaterial& material, int index)
{
    aiString name;
    material.Get(AI_MATKEY_NAME, name);
    if (std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0)
        return std::nullopt;
    G3ExData data;
    data.materialId = index;
    data.name = name.C_Str();
    aiColor4D colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (material.Get(AI_MATKEY_BASE_COLOR, colour) != aiReturn_SUCCESS) {
        material.Get(AI_MATKEY_COLOR_DIFFUSE, colour);
        float opacity = 1.0f;
        if (material.Get(AI_MATKEY_OPACITY, opacity) == aiReturn_SUCCESS)
            colour.a = opacity;
    }
    data.rgba = PackRgba(colour.r, colour.g, colour.b, colour.a);
    return data;
}

class SceneFlattener {
public:
    SceneFlattener(const aiScene& scene, PolygonMesh& mesh)
        : scene_(scene), mesh_(mesh), welder_(mesh.positions)
    {
    }

    // Walks the node tree with a stack of its own: a deep tree must not overflow the call stack.
    void AddTree(const aiNode& root)
    {
        std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{&root, aiMatrix4x4()}};
        while (!pending.empty() && !badIndex_) {
            const auto [node, parent] = pending.back();
            pending.pop_back();
            const aiMatrix4x4 transform = parent * node->mTransformation;
            for (unsigned i = 0; i < node->mNumMeshes; ++i)
                if (node->mMeshes[i] < scene_.mNumMeshes)
                    AddMesh(*scene_.mMeshes[node->mMeshes[i]], transform);
            // Children in reverse, so that they come off the stack in file order.
            for (unsigned i = node->mNumChildren; i-- > 0;)
                if (node->mChildren[i])
                    pending.emplace_back(node->mChildren[i], transform);
        }
    }

    // The faces the tree places, counting each mesh once per node that uses it.
    static std::uint64_t PlacedFaces(const aiScene& scene, const aiNode& root)
    {
        std::uint64_t faces = 0;
        std::vector<const aiNode*> pending{&root};
        while (!pending.empty()) {
            const aiNode* node = pending.back();
            pending.pop_back();
            for (unsigned i = 0; i < node->mNumMeshes; ++i)
                if (node->mMeshes[i] < scene.mNumMeshes)
                    faces += scene.mMeshes[node->mMeshes[i]]->mNumFaces;
            for (unsigned i = 0; i < node->mNumChildren; ++i)
                if (node->mChildren[i])
                    pending.push_back(node->mChildren[i]);
        }
        return faces;
    }

    int SkippedFaces() const { return skippedFaces_; }
    bool BadIndex() const { return badIndex_; }

private:
    void AddMesh(const aiMesh& source, const aiMatrix4x4& transform)
    {
        const bool identity = transform.IsIdentity();
        std::vector<int> welded(source.mNumVertices);
        for (unsigned v = 0; v < source.mNumVertices; ++v) {
            aiVector3D p = source.mVertices[v];
            if (!identity)
                p = transform * p;
            welded[v] = welder_.Add(p.x, p.y, p.z);
        }
        const int material = MaterialOf(source.mMaterialIndex);
        std::vector<int> corners;
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            if (face.mNumIndices < 3) {
                ++skippedFaces_;
                continue;
            }
            corners.clear();
            for (unsigned k = 0; k < face.mNumIndices; ++k) {
                if (face.mIndices[k] >= source.mNumVertices) {
                    badIndex_ = true;
                    return;
                }
                corners.push_back(welded[face.mIndices[k]]);
            }
            mesh_.AddFace(corners.data(), static_cast<int>(corners.size()), material);
        }
    }

    int MaterialOf(unsigned index)
    {
        if (index >= scene_.mNumMaterials)
            return -1;
        auto found = materialOf_.find(index);
        if (found != materialOf_.end())
            return found->second;
        int ours = -1;
        if (auto data = MaterialData(*scene_.mMaterials[index], static_cast<int>(index))) {
            ours = static_cast<int>(mesh_.materials.size());
            mesh_.materials.push_back(*data);
        }
        materialOf_[index] = ours;
        return ours;
    }

    const aiScene& scene_;
    PolygonMesh& mesh_;
    VertexWelder welder_;
    std::map<unsigned, int> materialOf_;
    int skippedFaces_ = 0;
    bool badIndex_ = false;
};

// Reads path with Assimp, or text in its place when given (hint: its extension). A file whose
// nodes place its meshes so often that they make more than faceLimit faces is refused.
ReadResult ReadWithAssimp(const std::string& path, std::string_view text, const char* hint,
                          std::uint64_t faceLimit)
{
    ReadResult result;
    Assimp::Importer importer;
    // Only what a faithful read needs; in particular no triangulation and no vertex joining
    // (welding by position is done here, ignoring normals).
    const aiScene* scene = text.empty()
                               ? importer.ReadFile(path, 0)
                               : importer.ReadFileFromMemory(text.data(), text.size(), 0, hint);
    if (!scene || !scene->mRootNode) {
        const std::string why = importer.GetErrorString();
        if (why.find("bad_alloc") != std::string::npos)
            result.error = "it asks for more memory than there is: it is damaged, or too large "
                           "for this machine";
        else
            result.error = why.empty() ? std::string("Assimp cannot read it") : why;
        return result;
    }
    const std::uint64_t placed = SceneFlattener::PlacedFaces(*scene, *scene->mRootNode);
    if (placed > faceLimit) {
        result.error = "its nodes place its meshes so often that they make " +
                       std::to_string(placed) + " faces, more than one per byte of the file" +
                       " and its buffers (" + std::to_string(faceLimit) +
                       "); the program keeps its memory in proportion to the file: merge the "
                       "copies into one mesh in a 3D editor and save it again";
        return result;
    }
    SceneFlattener flattener(*scene, result.mesh);
    flattener.AddTree(*scene->mRootNode);
    if (flattener.BadIndex()) {
        result.error = "a face refers to a vertex that does not exist";
        return result;
    }
    if (flattener.SkippedFaces() > 0)
        result.warning = std::to_string(flattener.SkippedFaces()) + " points or lines ignored";
    return result;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Loads the files an OBJ names with mtllib, from the OBJ's folder; each file once, however
// often and under whatever names the OBJ names it (a file named again gives no bytes).
MaterialLibraryLoader LibraryLoaderFor(const std::string& objPath)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(objPath).parent_path();
    auto read = std::make_shared<std::set<fs::path>>();
    return [folder, read](const std::string& name, std::string& bytes) {
        std::error_code ec;
        const fs::path path = folder / name;
        const fs::path canonical = fs::weakly_canonical(path, ec);
        if (!ec && read->count(canonical) > 0)
            return std::string();
        const std::string problem = LoadInputFile(path.string(), bytes, InputRole::Companion);
        if (problem.empty() && !ec)
            read->insert(canonical);
        return problem == "no such file" ? std::string("is missing") : problem;
    };
}

// Loads the files a glTF file's buffers name, from its folder, by the URI as written (as Assimp
// opens them).
GltfBufferLoader BufferLoaderFor(const std::string& gltfPath)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(gltfPath).parent_path();
    return [folder](const std::string& uri, std::string& bytes) {
        const std::string problem =
            LoadInputFile((folder / uri).string(), bytes, InputRole::Companion);
        return problem == "no such file" ? std::string("is missing") : problem;
    };
}

bool IsAssimpExtension(const std::string& lowered)
{
    return !lowered.empty() && Assimp::Importer().IsExtensionSupported(lowered.c_str());
}

// How Assimp reads a checked file: from the file, or from text in memory, and with a limit on
// the faces its nodes may place.
struct AssimpInput {
    std::string_view text;  // empty: read the file
    const char* hint = "";
    std::uint64_t faceLimit = UINT64_MAX;
};

// The checks of an STL, glTF or GLB file before Assimp reads it; empty or the problem.
std::string CheckBeforeAssimp(MeshFormat format, const std::string& path, const std::string& bytes,
                              AssimpInput& assimp)
{
    if (format == MeshFormat::Stl) {
        // Assimp takes an ASCII file with a byte-order mark for a binary one: give it the text.
        if (WithoutByteOrderMark(bytes).size() != bytes.size()) {
            assimp.text = WithoutByteOrderMark(bytes);
            assimp.hint = "stl";
        }
        return CheckStl(bytes);
    }
    // Node copies of meshes (instances) may place at most one face per byte of the file and
    // its buffers: memory stays in proportion to the file.
    return CheckGltf(bytes, format == MeshFormat::Glb, BufferLoaderFor(path), assimp.faceLimit);
}

}  // namespace

std::string ReadableExtensions()
{
    aiString list;
    Assimp::Importer().GetExtensionList(list);
    std::set<std::string> extensions{".obj", ".off", ".ply", ".stl", ".gltf", ".glb"};
    const std::string text = list.C_Str();  // "*.3ds;*.obj;..."
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        if (item.rfind("*", 0) == 0)
            item.erase(0, 1);
        if (!item.empty())
            extensions.insert(Lowered(item));
        start = end + 1;
    }
    std::string joined;
    for (const std::string& e : extensions)
        joined += (joined.empty() ? "" : " ") + e;
    return joined;
}

ReadResult ReadMesh(const std::string& path, bool weld)
{
    ReadResult result;
    const auto format = FormatOfPath(path);
    const std::string ext = ExtensionOf(path);
    if (!format && !IsAssimpExtension(Lowered(ext))) {
        result.error = (ext.empty() ? std::string("has no file extension")
                                    : "has an unsupported file type '" + ext + "'") +
                       " (meshsimplify --help lists the formats it reads)";
        return result;
    }
    const bool ownReader = format && (*format == MeshFormat::Obj || *format == MeshFormat::Off ||
                                      *format == MeshFormat::Ply);
    const bool checked = format && (*format == MeshFormat::Stl || *format == MeshFormat::Gltf ||
                                    *format == MeshFormat::Glb);
    std::string bytes;
    if (ownReader || checked)
        result.error = LoadInputFile(path, bytes);
    else
        result.error = CheckInputFile(path);
    if (!result.error.empty())
        return result;

    AssimpInput assimp;
    if (checked) {
        const std::string problem = CheckBeforeAssimp(*format, path, bytes, assimp);
        if (!problem.empty()) {
            result.error = "is not a readable mesh: " + problem;
            return result;
        }
    }
    if (ownReader) {
        switch (*format) {
        case MeshFormat::Obj:
            result = ReadObj(bytes, LibraryLoaderFor(path));
            break;
        case MeshFormat::Off:
            result = ReadOff(bytes);
            break;
        default:
            result = ReadPly(bytes);
            break;
        }
    } else {
        if (assimp.text.empty())
            bytes = std::string();  // Assimp reads the file itself
        // Reading, flattening and freeing Assimp's scene all recurse over its node tree.
        RunWithLargeStack([&result, &path, &assimp]() {
            result = ReadWithAssimp(path, assimp.text, assimp.hint, assimp.faceLimit);
        });
    }
    if (!result.error.empty()) {
        result.error = "is not a readable mesh: " + result.error;
        return result;
    }
    if (result.mesh.FaceCount() == 0) {
        result.error = "contains no triangles or polygons";
        if (!result.warning.empty())
            result.error += " (" + result.warning + ")";
        return result;
    }
    if (ownReader && weld)
        WeldByPosition(result.mesh);
    return result;
}
