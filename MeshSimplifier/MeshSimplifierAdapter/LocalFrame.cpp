#include "MeshSimplifierAdapter/LocalFrame.h"

#include <algorithm>
#include <cmath>

namespace MO {

LocalFrame LocalFrame::AroundBox(const double low[3], const double high[3])
{
    LocalFrame frame;
    // Halves first: the sum or difference of two huge coordinates could overflow.
    frame.origin = Vec4{low[0] * 0.5 + high[0] * 0.5, low[1] * 0.5 + high[1] * 0.5,
                        low[2] * 0.5 + high[2] * 0.5, 1.0};
    const double halfExtent = std::max(
        {high[0] * 0.5 - low[0] * 0.5, high[1] * 0.5 - low[1] * 0.5, high[2] * 0.5 - low[2] * 0.5});
    if (!(halfExtent > 0.0) || !std::isfinite(halfExtent))
        return frame;  // a point (or nothing): no size to bring anywhere
    int binade = 0;
    std::frexp(halfExtent, &binade);  // halfExtent = f * 2^binade, f in [0.5, 1)
    if (binade < kLowestUnscaled || binade > kHighestUnscaled)
        frame.exponent = -binade;
    return frame;
}

Vec4 LocalFrame::ToLocal(const double coo[3]) const
{
    // The difference is rounded once and its scaling by a power of two is exact (from below
    // the normal range too), except for a point so near the centre of a huge surface that its
    // local coordinate falls below the normal range. Either way a point always maps to the same
    // local bits, which is what the way back relies on to recognise a vertex that never moved.
    return Vec4{std::ldexp(coo[0] - origin.x, exponent), std::ldexp(coo[1] - origin.y, exponent),
                std::ldexp(coo[2] - origin.z, exponent), 1.0};
}

Vec4 LocalFrame::ToHost(const Vec4& p) const
{
    return Vec4{std::ldexp(p.x, -exponent) + origin.x, std::ldexp(p.y, -exponent) + origin.y,
                std::ldexp(p.z, -exponent) + origin.z, 1.0};
}

}  // namespace MO
