/*
 * Out-of-line geometry shared by both families: the flatness test, and the unit plane fit that
 * uses it to reject flat triangles.
 */
#include "framework/Vec4.h"

#include <algorithm>
#include <cmath>

namespace MO {

bool IsFlatTriangle(const Vec4& p0, const Vec4& p1, const Vec4& p2, double doubledArea)
{
    const double longest2 = std::max({Distance2(p0, p1), Distance2(p1, p2), Distance2(p2, p0)});
    // Both sides scale as length squared. Example: a longest side of length 1 gives longest2 = 1,
    // so a doubled area of at most 1e-6 counts as flat.
    return std::fabs(doubledArea) <= 1e-6 * longest2;
}

void PlaneFromPoints(const Vec4& p0, const Vec4& p1, const Vec4& p2, Vec4& out)
{
    const double nx = (p1.y - p0.y) * (p2.z - p0.z) - (p1.z - p0.z) * (p2.y - p0.y);
    const double ny = (p1.z - p0.z) * (p2.x - p0.x) - (p1.x - p0.x) * (p2.z - p0.z);
    const double nz = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    // d = -(p0 . n), so p0 lies on the plane at distance 0.
    const double d = (-p0.x) * nx - p0.y * ny - p0.z * nz;
    out.x = nx;
    out.y = ny;
    out.z = nz;
    out.w = d;
    // This is the doubled area, tested before any division by it.
    const double len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    if (IsFlatTriangle(p0, p1, p2, len)) {
        out = Vec4{0.0, 0.0, 0.0, 0.0};
        return;
    }
    out.x /= len;
    out.y /= len;
    out.z /= len;
    out.w /= len;
}

}  // namespace MO
