#include "Polykern/PolygonGeometry.h"

#include <cmath>
#include <cstddef>

namespace polykern_detail {

namespace {

struct Point2 {
    double x;
    double y;
};

// Twice the signed area of (a, b, c): positive when they turn counter-clockwise.
double Orient(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool SamePoint(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }

// Inside or on the border of the counter-clockwise triangle (a, b, c).
bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return Orient(a, b, p) >= 0.0 && Orient(b, c, p) >= 0.0 && Orient(c, a, p) >= 0.0;
}

Point3 Cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::vector<Triangle> Fan(int count) {
    std::vector<Triangle> triangles;
    for (int i = 1; i + 1 < count; ++i) {
        triangles.push_back({0, i, i + 1});
    }
    return triangles;
}

// Ear clipping on the polygon's corners (counter-clockwise in the plane).
//
// Each round clips one corner, so an n-gon always gives n - 2 triangles. The preferred corner
// is a proper ear: strictly convex, with no other corner inside or on its triangle. When none
// exists (collinear runs, rounding, or a polygon that is not simple), a convex-or-flat corner
// with an empty triangle comes next, and as a last resort the most convex corner.
std::vector<Triangle> ClipEars(const std::vector<Point2>& q) {
    std::vector<int> ring;
    for (int i = 0; i < static_cast<int>(q.size()); ++i) {
        ring.push_back(i);
    }
    std::vector<Triangle> triangles;
    auto at = [&](std::size_t k) { return q[static_cast<std::size_t>(ring[k])]; };

    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        auto prevOf = [m](std::size_t k) { return (k + m - 1) % m; };
        auto nextOf = [m](std::size_t k) { return (k + 1) % m; };
        auto turn = [&](std::size_t k) { return Orient(at(prevOf(k)), at(k), at(nextOf(k))); };

        // Only reflex or flat corners can lie inside an ear of a simple polygon.
        auto emptyEar = [&](std::size_t k) {
            const Point2 a = at(prevOf(k));
            const Point2 b = at(k);
            const Point2 c = at(nextOf(k));
            for (std::size_t j = 0; j < m; ++j) {
                if (j == k || j == prevOf(k) || j == nextOf(k) || turn(j) > 0.0) {
                    continue;
                }
                const Point2 p = at(j);
                if (SamePoint(p, a) || SamePoint(p, b) || SamePoint(p, c)) {
                    continue;
                }
                if (InTriangle(p, a, b, c)) {
                    return false;
                }
            }
            return true;
        };

        std::size_t ear = m;
        for (std::size_t k = 0; k < m && ear == m; ++k) {
            if (turn(k) > 0.0 && emptyEar(k)) {
                ear = k;
            }
        }
        for (std::size_t k = 0; k < m && ear == m; ++k) {
            if (turn(k) >= 0.0 && emptyEar(k)) {
                ear = k;
            }
        }
        if (ear == m) {
            ear = 0;
            for (std::size_t k = 1; k < m; ++k) {
                if (turn(k) > turn(ear)) {
                    ear = k;
                }
            }
        }
        triangles.push_back({ring[prevOf(ear)], ring[ear], ring[nextOf(ear)]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    triangles.push_back({ring[0], ring[1], ring[2]});
    return triangles;
}

}  // namespace

Point3 NewellNormal(const std::vector<Point3>& pts) {
    Point3 n{0.0, 0.0, 0.0};
    const std::size_t count = pts.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3& a = pts[i];
        const Point3& b = pts[(i + 1) % count];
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
    Point3 u = Cross(w, axis);
    const double uLength = std::sqrt(Dot(u, u));
    u = {u[0] / uLength, u[1] / uLength, u[2] / uLength};
    const Point3 v = Cross(w, u);

    std::vector<Point2> q;
    q.reserve(pts.size());
    for (const Point3& p : pts) {
        q.push_back({Dot(p, u), Dot(p, v)});
    }
    return ClipEars(q);
}

}  // namespace polykern_detail
