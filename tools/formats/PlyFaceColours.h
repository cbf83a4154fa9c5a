#pragma once
// Per-face colours of a PLY file, as the program's PLY reader reads them (see PlyReader).

#include <cstdint>
#include <string>
#include <vector>

struct PlyFaceColours {
    bool present = false;             // the face element has colour properties
    std::vector<std::uint32_t> rgba;  // one 0xRRGGBBAA per face read, in file order
    std::string error;                // set when the file cannot be read
};

// Reads ASCII, binary little-endian and binary big-endian files. Integer colour properties are
// taken as 0..255, floating-point ones as 0..1; a missing alpha is opaque. Faces of fewer than
// three corners are not counted.
PlyFaceColours ReadPlyFaceColours(const std::string& path);
