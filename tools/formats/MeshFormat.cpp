/*
 * Maps file extensions to MeshFormat, lower-casing them first so that case never matters. It also
 * derives facts from a format: which formats store float coordinates, and which companion file a
 * writer puts beside the output.
 */
#include "MeshFormat.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string ExtensionOf(const std::string& path)
{
    return std::filesystem::path(path).extension().string();
}

std::optional<MeshFormat> FormatOfPath(const std::string& path)
{
    std::string ext = ExtensionOf(path);
    // Passing the byte as unsigned char keeps tolower defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".obj")
        return MeshFormat::Obj;
    if (ext == ".ply")
        return MeshFormat::Ply;
    if (ext == ".stl")
        return MeshFormat::Stl;
    if (ext == ".off")
        return MeshFormat::Off;
    if (ext == ".gltf")
        return MeshFormat::Gltf;
    if (ext == ".glb")
        return MeshFormat::Glb;
    return std::nullopt;
}

bool StoresFloatCoordinates(MeshFormat format)
{
    return format == MeshFormat::Stl || format == MeshFormat::Gltf || format == MeshFormat::Glb;
}

const char* SupportedExtensions()
{
    return ".obj .ply .stl .off .gltf .glb";
}

std::string CompanionPathOf(const std::string& output)
{
    const std::optional<MeshFormat> format = FormatOfPath(output);
    // An unrecognised extension gives nullopt, which compares unequal to both formats and so
    // yields no companion.
    const char* extension = format == MeshFormat::Obj    ? ".mtl"
                            : format == MeshFormat::Gltf ? ".bin"
                                                         : nullptr;
    if (!extension)
        return {};
    const std::filesystem::path path(output);
    // The companion keeps the output's folder and stem, so out/Model.gltf gives out/Model.bin.
    return (path.parent_path() / (path.stem().string() + extension)).string();
}
