#pragma once
// What the last G3Surface::Update (or Triangulate) found; see CHECK_LEVEL.h for which counts a
// level fills. Counts the level does not cover stay 0.

#include "Polykern/CHECK_LEVEL.h"

class G3CheckReport {
public:
    CHECK_LEVEL level = CHECK_LEVEL_NONE;
    int degenerateSides = 0;
    int nonManifoldSides = 0;
    int misorientedSides = 0;
    int unusedVertices = 0;
    int zeroAreaFacets = 0;

    bool IsClean() const {
        return degenerateSides == 0 && nonManifoldSides == 0 && misorientedSides == 0 &&
               unusedVertices == 0 && zeroAreaFacets == 0;
    }
};
