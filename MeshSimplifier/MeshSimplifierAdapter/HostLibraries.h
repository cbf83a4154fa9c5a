#pragma once
// Everything the adapter uses of the host's libraries: the geometry library (surfaces, facets,
// edges, vertices, collections), the pool heap (through the n2 family) and the trace library.

#include "OvDebugApi/OvDebugApi.h"
#include "Polykern/CHECK_LEVEL.h"
#include "Polykern/G3Edge.h"
#include "Polykern/G3Facet.h"
#include "Polykern/G3Surface.h"
#include "Polykern/G3Vertex.h"
#include "ovHeap/GArrayCollection.h"
