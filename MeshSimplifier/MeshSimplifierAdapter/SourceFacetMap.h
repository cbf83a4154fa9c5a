#pragma once
// Which source facet each mesh triangle came from: triangle index -> facet of the source surface.

#include <map>

class G3Facet;

namespace MO {
using SourceFacetMap = std::map<int, G3Facet*>;
}  // namespace MO
