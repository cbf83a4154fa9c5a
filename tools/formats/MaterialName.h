#pragma once
// The name under which an attribute entry is written as a material (OBJ, glTF, GLB).

#include <string>

#include "Polykern/G3ExData.h"

// Its name, or "material_<id>" when it has none, or "color_RRGGBBAA" when it has neither name
// nor id.
std::string MaterialName(const G3ExData& data);
