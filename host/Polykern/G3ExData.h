#pragma once
// The extended data of a host object: the attributes that travel with a facet from a source
// surface to the surfaces made from it. A default-constructed value means "no attributes".

#include <cstdint>
#include <string>

class G3ExData {
public:
    int materialId = -1;               // -1: no material
    std::uint32_t rgba = 0xFFFFFFFFu;  // colour as 0xRRGGBBAA; opaque white by default
    std::string name;

    bool IsDefault() const { return *this == G3ExData(); }

    friend bool operator==(const G3ExData& a, const G3ExData& b) {
        return a.materialId == b.materialId && a.rgba == b.rgba && a.name == b.name;
    }
    friend bool operator!=(const G3ExData& a, const G3ExData& b) { return !(a == b); }
};
