#pragma once
// Which source facet each mesh triangle came from: triangle index -> facet of the source surface.

#include "framework/FlatHashMap.h"

class G3Facet;

namespace MO {
// Triangle index -> the host facet it came from. Only ever looked up by index, so hashed.
using SourceFacetMap = FlatHashMap<int, G3Facet*>;
}  // namespace MO
