/*
 * Turns a requested simplification target into the entry point's arguments. Only Ratio uses
 * inputTriangles.
 */
#include "SimplifyTarget.h"

#include <cmath>

EntryPointTarget TargetFor(TargetKind kind, double ratio, int targetTriangles,
                           long long inputTriangles)
{
    EntryPointTarget target;
    switch (kind) {
    case TargetKind::Ratio:
        // Floors the product, so ratio 0.5 of 1001 triangles asks for 500.
        target.targetTriangles =
            static_cast<int>(std::floor(ratio * static_cast<double>(inputTriangles)));
        break;
    case TargetKind::Percent:
        target.percentMode = 1;
        break;
    case TargetKind::Triangles:
        target.targetTriangles = targetTriangles;
        break;
    }
    return target;
}
