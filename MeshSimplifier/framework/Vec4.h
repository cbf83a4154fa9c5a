#pragma once
// Homogeneous 3-D vector and the vector routines shared by both simplifier families.
//
// Every routine evaluates in the order written here; the project builds with -ffp-contract=off so
// that no multiply-add is fused and results are the same bits on every platform.

#include <cmath>

namespace MO {

struct Vec4 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;
};

// The small routines are inline: they sit on the hot path of every pair's target search.

// out = a - b on x, y, z; out.w = 1 whatever the inputs' w. Returns out.
inline Vec4& Vec4Sub(Vec4& out, const Vec4& a, const Vec4& b)
{
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
    out.w = 1.0;
    return out;
}

// out = a + b on x, y, z; out.w = 1 whatever the inputs' w. Returns out.
inline Vec4& Vec4Add(Vec4& out, const Vec4& a, const Vec4& b)
{
    out.x = a.x + b.x;
    out.y = a.y + b.y;
    out.z = a.z + b.z;
    out.w = 1.0;
    return out;
}

// x, y, z of out = a x b; out.w is left untouched. out may alias a or b.
inline void Cross3(const Vec4& a, const Vec4& b, Vec4& out)
{
    const double x = a.y * b.z - a.z * b.y;
    const double y = a.z * b.x - a.x * b.z;
    const double z = a.x * b.y - a.y * b.x;
    out.x = x;
    out.y = y;
    out.z = z;
}

// sqrt(x*x + y*y + z*z), w ignored.
inline double Length3(const Vec4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// a.x*b.x + a.y*b.y + a.z*b.z + a.w*b.w, accumulated from x.
inline double Dot4(const Vec4& a, const Vec4& b)
{
    double sum = a.x * b.x;
    sum += a.y * b.y;
    sum += a.z * b.z;
    sum += a.w * b.w;
    return sum;
}

// Squared distance between the points a and b (x, y, z).
inline double Distance2(const Vec4& a, const Vec4& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Twice the area of the triangle p0, p1, p2: the length of (p1 - p0) x (p2 - p0).
inline double DoubledArea(const Vec4& p0, const Vec4& p1, const Vec4& p2)
{
    Vec4 a;
    Vec4 b;
    Vec4 n;
    Vec4Sub(a, p1, p0);
    Vec4Sub(b, p2, p0);
    Cross3(a, b, n);
    return Length3(n);
}

// True when a triangle with corners p0, p1, p2 and the given doubled area (the length of its
// unnormalised normal) counts as flat: the area is at most 1e-6 times the squared length of its
// longest side. The test compares quantities of the same unit, so a mesh is judged alike in
// metres and in millimetres; coincident corners are always flat.
bool IsFlatTriangle(const Vec4& p0, const Vec4& p1, const Vec4& p2, double doubledArea);

// Unit plane (a, b, c, d) through three points, normal (p1 - p0) x (p2 - p0), so that a point q
// lies at signed distance a*q.x + b*q.y + c*q.z + d. Flat triangles (IsFlatTriangle) give the
// zero plane (0, 0, 0, 0), which adds nothing to a quadric.
void PlaneFromPoints(const Vec4& p0, const Vec4& p1, const Vec4& p2, Vec4& out);

}  // namespace MO
