#pragma once
// The frame the simplifier works in: host coordinates relative to the centre of the surface's
// bounding box and, for a surface far from unit size, scaled by a power of two.
//
// Why: quadrics and planes multiply coordinates up to four at a time. Absolute coordinates far
// from the origin cancel in those products, and a surface around 1e-100 (or 1e300) in size makes
// them underflow to zero (or overflow to infinity), so that every triangle looks flat. A power of
// two scales exactly, and only surfaces outside a wide band around unit size are scaled, so that
// ordinary surfaces keep every bit of their results.

#include "framework/Vec4.h"

namespace MO {

class LocalFrame {
public:
    // A box whose half extent (the largest over the three axes) is f * 2^e with f in [0.5, 1)
    // keeps its size when e lies in [kLowestUnscaled, kHighestUnscaled], that is from 2^-65 up
    // to below 2^64: far enough from the limits of a double that products of four lengths of
    // any triangle in it neither underflow nor overflow.
    static constexpr int kLowestUnscaled = -64;
    static constexpr int kHighestUnscaled = 64;

    LocalFrame() = default;

    // The frame of the box [low, high] (finite corners): its centre, and a scale that brings a
    // box outside the band to a half extent in [0.5, 1).
    static LocalFrame AroundBox(const double low[3], const double high[3]);

    // Local coordinates of a host point: (coo - origin) * 2^exponent, w = 1.
    Vec4 ToLocal(const double coo[3]) const;
    // Host coordinates of a local point: p * 2^-exponent + origin, w = 1.
    Vec4 ToHost(const Vec4& p) const;

    Vec4 origin{0.0, 0.0, 0.0, 1.0};
    // Local lengths are host lengths times 2^exponent; 0 for ordinary surfaces.
    int exponent = 0;
};

}  // namespace MO
