#pragma once
// Turns per-face colours (PLY and OFF face colours) into the mesh's attribute table: one
// attribute entry per distinct colour, numbered in order of first use.

#include <cstdint>
#include <map>

#include "PolygonMesh.h"

class ColourMaterials {
public:
    explicit ColourMaterials(PolygonMesh& mesh) : mesh_(mesh) {}

    // The attribute index of colour (0xRRGGBBAA), adding an entry the first time.
    int MaterialOf(std::uint32_t rgba);

    // A colour channel: integer values are 0..255, real ones (isReal) 0..1; clamped.
    static std::uint32_t Channel(double value, bool isReal);

private:
    PolygonMesh& mesh_;
    std::map<std::uint32_t, int> index_;
};
