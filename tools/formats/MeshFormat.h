#pragma once
// The file formats the program reads and writes, chosen by file extension (case-insensitive).

#include <optional>
#include <string>

enum class MeshFormat { Obj, Ply, Stl, Off, Gltf, Glb };

// The format of a path's extension, or nothing for an extension the program does not handle.
std::optional<MeshFormat> FormatOfPath(const std::string& path);

// True for the formats that store coordinates as 32-bit floats (STL, glTF, GLB).
bool StoresFloatCoordinates(MeshFormat format);

// ".obj .ply .stl .off .gltf .glb", for messages.
const char* SupportedExtensions();

// The path's extension as written (".OBJ"), or "" when it has none.
std::string ExtensionOf(const std::string& path);

// The file a writer puts beside output: an OBJ's material library (.mtl), a glTF's buffer (.bin);
// "" for the formats that write one file.
std::string CompanionPathOf(const std::string& output);
