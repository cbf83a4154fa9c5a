#pragma once
// Reads an OBJ text file held in memory, keeping its vertices as they are numbered (two
// vertices at one position stay two) and every coordinate to the last bit.
//
// Reads "v" (x y z; a weight or colour after them is ignored) and "f" (corners as v, v/vt,
// v//vn or v/vt/vn; negative numbers count back from the last vertex so far), and "usemtl",
// whose material, with its colour (Kd, and d or Tr for opacity) from the "mtllib" files,
// becomes the face's attributes. Texture coordinates, normals, groups and smoothing are
// ignored; points, lines and free-form geometry are ignored with a warning.
//
// Refused, with the line and what is wrong: a word that is not a number, a corner that is not
// one of the file's vertices, more vertices than the program takes.

#include <functional>
#include <string>
#include <string_view>

#include "ReadResult.h"

// Loads a material library named in the file (a path relative to the OBJ's folder) into bytes;
// returns an empty string on success, else why it could not.
using MaterialLibraryLoader =
    std::function<std::string(const std::string& name, std::string& bytes)>;

// loadLibrary may be empty: material names are then kept without colours.
ReadResult ReadObj(std::string_view text, const MaterialLibraryLoader& loadLibrary);
