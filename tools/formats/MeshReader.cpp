#include "MeshReader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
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

ReadResult ReadWithAssimp(const std::string& path)
{
    ReadResult result;
    Assimp::Importer importer;
    // Only what a faithful read needs; in particular no triangulation and no vertex joining
    // (welding by position is done here, ignoring normals).
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode) {
        const std::string why = importer.GetErrorString();
        if (why.find("bad_alloc") != std::string::npos)
            result.error = "it asks for more memory than there is: it is damaged, or too large "
                           "for this machine";
        else
            result.error = why.empty() ? std::string("Assimp cannot read it") : why;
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

// Loads the files an OBJ names with mtllib, from the OBJ's folder.
MaterialLibraryLoader LibraryLoaderFor(const std::string& objPath)
{
    const std::filesystem::path folder = std::filesystem::path(objPath).parent_path();
    return [folder](const std::string& name, std::string& bytes) {
        const std::string problem = LoadInputFile((folder / name).string(), bytes);
        return problem == "no such file" ? std::string("is missing") : problem;
    };
}

bool IsAssimpExtension(const std::string& lowered)
{
    return !lowered.empty() && Assimp::Importer().IsExtensionSupported(lowered.c_str());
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

    std::string problem;
    if (checked)
        problem = *format == MeshFormat::Stl ? CheckStl(bytes)
                                             : CheckGltf(bytes, *format == MeshFormat::Glb);
    if (!problem.empty()) {
        result.error = "is not a readable mesh: " + problem;
        return result;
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
        bytes = std::string();  // Assimp reads the file itself
        // Reading, flattening and freeing Assimp's scene all recurse over its node tree.
        RunWithLargeStack([&result, &path]() { result = ReadWithAssimp(path); });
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
