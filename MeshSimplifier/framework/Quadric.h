#pragma once
// The error quadric both simplifier families use: a plane's quadric and a point's error under a
// sum of them (the sum of squared distances to the planes, for unit planes).

#include "framework/Mat4.h"
#include "framework/Vec4.h"

namespace MO {

// The quadric p p^T of the plane p = (a, b, c, d), entry (i, j) = p_i * p_j.
inline Mat4 QuadricOfPlane(const Vec4& plane)
{
    const double p[4] = {plane.x, plane.y, plane.z, plane.w};
    Mat4 q;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q.m[4 * i + j] = p[i] * p[j];
    return q;
}

// The quadric of the plane through p0, p1 and p2 (zero for a flat triangle): of weight 1 when
// areaScale is 0, else of weight (twice the triangle's area) * areaScale, so that a triangle
// counts by its size.
inline Mat4 FaceQuadric(const Vec4& p0, const Vec4& p1, const Vec4& p2, double areaScale)
{
    Vec4 plane;
    PlaneFromPoints(p0, p1, p2, plane);
    Mat4 q = QuadricOfPlane(plane);
    if (areaScale != 0.0)
        Mat4Scale(q, DoubledArea(p0, p1, p2) * areaScale);
    return q;
}

// The error of point (its w taken as it is, 1 for positions) under quadric: point^T Q point.
inline double QuadricError(const Mat4& quadric, const Vec4& point)
{
    Vec4 qp;
    Mat4MulVec(quadric, point, qp);
    return Dot4(point, qp);
}

}  // namespace MO
