/*
 * Provides the Newell normal and polygon triangulation: TriangulatePolygon projects the points
 * onto a plane perpendicular to the given normal and ear-clips the 2D outline, or falls back to a
 * fan from corner 0.
 */
#include "Polykern/PolygonGeometry.h"

#include <cmath>
#include <cstddef>

namespace polykern_detail {

namespace {

Point3 Cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Point3& a, const Point3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Gives count - 2 triangles sharing corner 0; for count 5: (0,1,2), (0,2,3), (0,3,4).
std::vector<Triangle> Fan(int count) {
    std::vector<Triangle> triangles;
    for (int i = 1; i + 1 < count; ++i) {
        triangles.push_back({0, i, i + 1});
    }
    return triangles;
}

}  // namespace

Point3 NewellNormal(const std::vector<Point3>& pts) {
    Point3 n{0.0, 0.0, 0.0};
    const std::size_t count = pts.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3& a = pts[i];
        const Point3& b = pts[(i + 1) % count];
        // For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the side (1,1,0) to (0,1,0) adds
        // to n[2], giving 2, twice its area.
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

std::vector<Triangle> TriangulatePolygon(const std::vector<Point3>& pts,
                                         const Point3& projectionNormal) {
    const int count = static_cast<int>(pts.size());
    if (count < 3) {
        return {};
    }
    const double length = std::sqrt(Dot(projectionNormal, projectionNormal));
    if (count == 3 || !(length > 0.0) || !std::isfinite(length)) {
        return Fan(count);
    }
    const Point3 w{projectionNormal[0] / length, projectionNormal[1] / length,
                   projectionNormal[2] / length};
    // Any axis not nearly parallel to w gives a perpendicular u; v = w x u makes (u, v, w)
    // right-handed, so the polygon runs counter-clockwise in (u, v).
    const Point3 axis = std::fabs(w[0]) < 0.9 ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 1.0, 0.0};
    // If |w[0]| < 0.9 the x axis lies over 25 degrees from w, otherwise the y axis does, so u is
    // never near zero before normalizing.
    Point3 u = Cross(w, axis);
    const double uLength = std::sqrt(Dot(u, u));
    u = {u[0] / uLength, u[1] / uLength, u[2] / uLength};
    const Point3 v = Cross(w, u);

    std::vector<Point2> q;
    q.reserve(pts.size());
    for (const Point3& p : pts) {
        // Each (u, v) pair drops the component along w; q keeps the order of pts, so the indices
        // ClipEars returns refer to pts.
        q.push_back({Dot(p, u), Dot(p, v)});
    }
    return ClipEars(q);
}

}  // namespace polykern_detail
