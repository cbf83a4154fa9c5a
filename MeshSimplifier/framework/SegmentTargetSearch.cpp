#include "framework/SegmentTargetSearch.h"

#include "framework/GoldenSectionSearch.h"
#include "framework/Quadric.h"

namespace MO {

namespace {

// Width of the interval of fractions at which the search stops.
constexpr double kSearchTolerance = 1e-6;

}  // namespace

SegmentError::SegmentError(const Mat4& quadric, const Vec4& origin, const Vec4& direction)
{
    // p(t) = u + t e with u = (origin, 1) and e = (direction, 0); for a symmetric quadric Q,
    // p^T Q p = (e^T Q e) t^2 + 2 (e^T Q u) t + u^T Q u.
    const Vec4 u{origin.x, origin.y, origin.z, 1.0};
    const Vec4 e{direction.x, direction.y, direction.z, 0.0};
    Vec4 qu;
    Vec4 qe;
    Mat4MulVec(quadric, u, qu);
    Mat4MulVec(quadric, e, qe);
    a = Dot4(e, qe);
    b = 2.0 * Dot4(e, qu);
    c = Dot4(u, qu);
}

namespace {

// The search itself, for a segment of some length.
double SearchFraction(const Mat4& quadric, const Vec4& origin, const Vec4& direction)
{
    SegmentError error(quadric, origin, direction);
    double lo = 0.0;
    double hi = 1.0;
    GoldenSectionSearchOf(lo, hi, kSearchTolerance, [&error](double t) { return error.At(t); });
    return 0.5 * (lo + hi);
}

}  // namespace

double SegmentTargetFraction(const Mat4& quadric, const Vec4& origin, const Vec4& direction)
{
    if (!(Length3(direction) > 0.0))
        return 0.0;  // coincident vertices: every fraction is vertex0
    return SearchFraction(quadric, origin, direction);
}

void PlaceOnSegment(const Vec4& origin, const Vec4& direction, double t, Vec4& out)
{
    const Vec4 step{t * direction.x, t * direction.y, t * direction.z, 1.0};
    Vec4Add(out, origin, step);
}

void FindSegmentTarget(const Mat4& quadric, const Vec4& p0, const Vec4& p1, Vec4& out)
{
    Vec4 direction;
    Vec4Sub(direction, p1, p0);
    if (!(Length3(direction) > 0.0)) {
        out = p0;
        out.w = 1.0;
        return;
    }
    PlaceOnSegment(p0, direction, SearchFraction(quadric, p0, direction), out);
}

namespace {

// The inner candidate of an exact segment target: the fraction of least error when the error
// rises on both sides of it inside the segment; the midpoint when the error does not rise along
// the line at all (a flat region, a crease followed along), so that such pairs meet halfway
// instead of piling onto one vertex; none (-1) when the least error lies at or beyond an end.
double InnerFraction(const SegmentError& error)
{
    if (!(error.a > 0.0))
        return error.b == 0.0 ? 0.5 : -1.0;
    const double t = -error.b / (2.0 * error.a);
    return t > 0.0 && t < 1.0 ? t : -1.0;
}

}  // namespace

void FindExactSegmentTarget(const Mat4& quadric, const Vec4& p0, const Vec4& p1, unsigned choices,
                            Vec4& out)
{
    bool found = false;
    double least = 0.0;
    const auto consider = [&](const Vec4& p) {
        const double e = QuadricError(quadric, p);
        if (!found || e < least) {
            out = p;
            least = e;
            found = true;
        }
    };
    Vec4 direction;
    Vec4Sub(direction, p1, p0);
    const double t = Length3(direction) > 0.0 && (choices & kInsideSegment) != 0u
                         ? InnerFraction(SegmentError(quadric, p0, direction))
                         : -1.0;
    if (t >= 0.0) {
        Vec4 inner;
        PlaceOnSegment(p0, direction, t, inner);
        consider(inner);
    }
    if ((choices & kAtVertex0) != 0u || (choices & (kAtVertex1 | kInsideSegment)) == 0u)
        consider(Vec4{p0.x, p0.y, p0.z, 1.0});
    if ((choices & kAtVertex1) != 0u)
        consider(Vec4{p1.x, p1.y, p1.z, 1.0});
}

}  // namespace MO
