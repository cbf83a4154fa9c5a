#pragma once
// Where on the segment between two vertices a contracted pair should land: the rule both
// simplifier families share.
//
// The point of least quadric error is searched over the fraction t of the segment, t in [0, 1]
// (t = 0 is vertex0, t = 1 is vertex1), by golden-section search down to an interval of 1e-6,
// and the midpoint of the final interval is taken. Searching the fraction keeps the result
// independent of the mesh's units and never places the target off the segment.
//
// Along the segment the error is a quadratic in t, so its three coefficients are formed once
// from the summed quadric and every probe of the search costs two multiplications instead of a
// full quadric evaluation.

#include "framework/Mat4.h"
#include "framework/Vec4.h"

namespace MO {

// The error of origin + t * direction (w = 1) under quadric, as (a t + b) t + c.
struct SegmentError {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;

    SegmentError(const Mat4& quadric, const Vec4& origin, const Vec4& direction);
    double At(double t) const { return (a * t + b) * t + c; }
};

// The fraction of the segment from origin along direction (vertex1 - vertex0) at which the
// quadric's error is least, as described above. Coincident vertices (a zero direction) give 0.
double SegmentTargetFraction(const Mat4& quadric, const Vec4& origin, const Vec4& direction);

// out = origin + t * direction on x, y, z; out.w = 1.
void PlaceOnSegment(const Vec4& origin, const Vec4& direction, double t, Vec4& out);

// The target of a pair whose vertices lie at p0 and p1, under the pair's summed quadric: the
// point at SegmentTargetFraction along the segment; coincident vertices give p0 itself. w = 1.
void FindSegmentTarget(const Mat4& quadric, const Vec4& p0, const Vec4& p1, Vec4& out);

// The points of the segment an exact target may take (bits).
enum SegmentChoice : unsigned {
    kAtVertex0 = 1u,
    kAtVertex1 = 2u,
    kInsideSegment = 4u,
    kAnywhereOnSegment = 7u,
};

// The point of least error on the closed segment from p0 to p1 among the allowed choices (no
// choice at all counts as vertex0), found exactly: along the segment the error is a quadratic in
// the fraction, so its least value lies at an end or at the quadratic's own minimum (the
// midpoint when the error is the same all along). Each candidate is judged by the full quadric
// at the point itself, so an end is exactly its vertex with exactly its error. On ties the inner
// point wins, then p0, then p1. Unlike the search, a pair whose best point is a vertex lands on
// it, not a hair beside it. w = 1.
void FindExactSegmentTarget(const Mat4& quadric, const Vec4& p0, const Vec4& p1, unsigned choices,
                            Vec4& out);

}  // namespace MO
