/*
 * Turns a mesh file into one PolygonMesh. It checks the extension and that the file can be read,
 * imports the file with Assimp without post-processing, and then walks the node tree to flatten
 * every referenced mesh into transformed, welded vertices and faces with their materials.
 * SceneFlattener carries the shared state of that walk: the target mesh, a welder over its
 * positions and a map from Assimp material indices to the mesh's own. It also records damage for
 * ReadMesh to report afterwards. PLY files then get their face colours from a separate reading of
 * the file, matched to faces by order.
 */
#include "MeshReader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "MeshFormat.h"
#include "PlyFaceColours.h"
#include "VertexWelder.h"

namespace {

// Each channel is clamped to 0..1 and rounded into 0..255. For example, 0.5 gives 127.5 + 0.5,
// which is 128, while a negative value or NaN gives 0 because NaN fails v > 0. Red lands in the
// top byte and alpha in the lowest, so opaque red is 0xFF0000FF.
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
    // A base colour is used as it is; otherwise the diffuse colour is used, with the opacity, when
    // present, as its alpha.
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
    // The indices that welder_.Add returns are used directly as corners of mesh_, which is why the
    // welder is built over mesh.positions.
    SceneFlattener(const aiScene& scene, PolygonMesh& mesh, bool useMaterials)
        : scene_(scene), mesh_(mesh), welder_(mesh.positions), useMaterials_(useMaterials)
    {
    }

    void AddNode(const aiNode& node, const aiMatrix4x4& parent)
    {
        // Transforms compose parent first from the root down, so a mesh is placed by every
        // ancestor's transform. A mesh index outside the scene is skipped without notice.
        const aiMatrix4x4 transform = parent * node.mTransformation;
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
            if (node.mMeshes[i] < scene_.mNumMeshes)
                AddMesh(*scene_.mMeshes[node.mMeshes[i]], transform);
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            AddNode(*node.mChildren[i], transform);
    }

    int SkippedFaces() const { return skippedFaces_; }
    bool BadIndex() const { return badIndex_; }

private:
    void AddMesh(const aiMesh& source, const aiMatrix4x4& transform)
    {
        // Skips the multiplication when the transform is the identity, as it is for a mesh on a
        // root node with no transform.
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
            // Points and lines have fewer than three indices and are only counted, for ReadMesh's
            // warning.
            if (face.mNumIndices < 3) {
                ++skippedFaces_;
                continue;
            }
            corners.clear();
            for (unsigned k = 0; k < face.mNumIndices; ++k) {
                // Stops this mesh at once. Faces added before it stay in mesh_ and the walk goes
                // on with other meshes, but ReadMesh fails the whole read on BadIndex.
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
        if (!useMaterials_ || index >= scene_.mNumMaterials)
            return -1;
        auto found = materialOf_.find(index);
        if (found != materialOf_.end())
            return found->second;
        // A result of -1 is cached too, so the default material is examined only once. New
        // materials are appended in order of first use, and their positions in mesh_.materials are
        // the values faces store.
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
    bool useMaterials_;
    std::map<unsigned, int> materialOf_;
    int skippedFaces_ = 0;
    bool badIndex_ = false;
};

std::string CheckReadable(const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw, and a status that could not be read counts as not
    // existing.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "is a directory, not a mesh file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string("cannot be opened: ") + std::strerror(errno);
    // Reading one byte tells an empty file apart before Assimp is given it.
    const int first = std::fgetc(file);
    std::fclose(file);
    if (first == EOF)
        return "is empty";
    return {};
}

// Applies the PLY file's own face colours to the faces Assimp read, one per face in order.
void ApplyPlyFaceColours(const std::string& path, const aiScene& scene, ReadResult& result)
{
    PlyFaceColours colours = ReadPlyFaceColours(path);
    if (!colours.present)
        return;
    // Colours match faces by position only, so their count must equal both the single Assimp
    // mesh's faces and the faces kept. A point or line in the file counts in the first but not the
    // second.
    if (!colours.error.empty() || scene.mNumMeshes != 1 ||
        scene.mMeshes[0]->mNumFaces != colours.rgba.size() ||
        result.mesh.FaceCount() != colours.rgba.size()) {
        result.warning = "face colours ignored: " +
                         (colours.error.empty() ? std::string("they do not match the faces")
                                                : colours.error);
        return;
    }
    PolygonMesh& mesh = result.mesh;
    std::map<std::uint32_t, int> materialOf;
    // Each distinct RGBA value becomes one material, numbered in order of first appearance.
    // try_emplace offers the next index and keeps the existing one for a colour seen before.
    for (std::size_t f = 0; f < colours.rgba.size(); ++f) {
        auto [it, added] = materialOf.try_emplace(colours.rgba[f],
                                                  static_cast<int>(mesh.materials.size()));
        if (added) {
            G3ExData data;
            data.materialId = it->second;
            data.rgba = colours.rgba[f];
            mesh.materials.push_back(data);
        }
        mesh.faceMaterial[f] = it->second;
    }
}

}  // namespace

ReadResult ReadMesh(const std::string& path)
{
    ReadResult result;
    const auto format = FormatOfPath(path);
    if (!format) {
        const std::string ext = ExtensionOf(path);
        result.error = (ext.empty() ? std::string("has no file extension")
                                    : "has an unsupported file type '" + ext + "'") +
                       " (supported: " + SupportedExtensions() + ")";
        return result;
    }
    result.error = CheckReadable(path);
    if (!result.error.empty())
        return result;

    Assimp::Importer importer;
    // Only what a faithful read needs; in particular no triangulation and no vertex joining
    // (welding by position is done here, ignoring normals).
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode) {
        std::string why = importer.GetErrorString();
        result.error = "is not a readable mesh" + (why.empty() ? std::string() : ": " + why);
        return result;
    }

    // Only these formats have their materials read; faces from any other format get material -1.
    const bool fileHasMaterials = *format == MeshFormat::Obj || *format == MeshFormat::Gltf ||
                                  *format == MeshFormat::Glb;
    SceneFlattener flattener(*scene, result.mesh, fileHasMaterials);
    // An identity matrix starts the walk, so the root's own transform is the first one applied.
    flattener.AddNode(*scene->mRootNode, aiMatrix4x4());
    if (flattener.BadIndex()) {
        result.error = "is damaged: a face refers to a vertex that does not exist";
        return result;
    }
    if (result.mesh.FaceCount() == 0) {
        result.error = "contains no triangles or polygons";
        return result;
    }
    // Runs after the face-count check, so it only ever sees a mesh with faces.
    if (*format == MeshFormat::Ply)
        ApplyPlyFaceColours(path, *scene, result);
    // Only one warning is kept, and a face-colour warning takes precedence over the count of
    // skipped points and lines.
    if (flattener.SkippedFaces() > 0 && result.warning.empty())
        result.warning = std::to_string(flattener.SkippedFaces()) + " points or lines ignored";
    return result;
}
