/*
 * Gives each distinct face colour an attribute index in order of first use, so red, blue, red
 * gives 0, 1, 0. It also converts colour channels to 0..255.
 */
#include "ColourMaterials.h"

#include <algorithm>
#include <cmath>

int ColourMaterials::MaterialOf(std::uint32_t rgba)
{
    auto [it, added] = index_.try_emplace(rgba, static_cast<int>(mesh_.materials.size()));
    if (added) {
        G3ExData data;
        data.materialId = it->second;
        data.rgba = rgba;
        mesh_.materials.push_back(data);
    }
    return it->second;
}

std::uint32_t ColourMaterials::Channel(double value, bool isReal)
{
    const double scaled = isReal ? value * 255.0 : value;
    // Negative and NaN values give 0. A real 0.5 scales to 127.5 and rounds to 128.
    if (!(scaled >= 0.0))
        return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(scaled, 255.0)));
}
