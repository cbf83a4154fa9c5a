/*
 * Picks the name a material is written under: its own name, else material_ and its id, else color_
 * and its RGBA as eight upper-case hex digits.
 */
#include "MaterialName.h"

#include <cinttypes>
#include <cstdio>

std::string MaterialName(const G3ExData& data)
{
    if (!data.name.empty())
        return data.name;
    if (data.materialId >= 0)
        return "material_" + std::to_string(data.materialId);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "color_%08" PRIX32, data.rgba);
    return buffer;
}
