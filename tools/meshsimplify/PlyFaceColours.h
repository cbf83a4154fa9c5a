#pragma once
// Per-face colours of a PLY file. Assimp's PLY reader keeps only vertex colours, so the program
// reads the face element's red/green/blue(/alpha) properties itself, in face order.

#include <cstdint>
#include <string>
#include <vector>

struct PlyFaceColours {
    bool present = false;             // the face element has colour properties
    std::vector<std::uint32_t> rgba;  // one 0xRRGGBBAA per face, in file order
    std::string error;                // set when the file cannot be parsed this far
};

// Reads ASCII, binary little-endian and binary big-endian files. Integer colour properties are
// taken as 0..255, floating-point ones as 0..1; a missing alpha is 255.
PlyFaceColours ReadPlyFaceColours(const std::string& path);
