#pragma once
// Polygon helpers of the geometry library: the Newell normal and ear-clipping triangulation.
// Internal to the library (not part of Polykern.h).

#include <array>
#include <vector>

#include "Polykern/EarClipping.h"

namespace polykern_detail {

using Point3 = std::array<double, 3>;

// Newell's normal of the closed loop pts: points along the right-hand-rule normal of the loop's
// winding; for a planar polygon its length is twice the polygon's area. Zero for fewer than three
// points or a loop without area.
Point3 NewellNormal(const std::vector<Point3>& pts);

// Splits the polygon pts (three or more points, in winding order) into exactly pts.size() - 2
// triangles of indices into pts. Each triangle keeps the polygon's winding.
//
// The polygon is projected onto the plane perpendicular to projectionNormal, which must point
// along the polygon's own normal (for example its Newell normal). For a simple polygon,
// convex or not, every triangle then has positive area with respect to that normal and the
// triangles tile the polygon. Collinear corners give zero-area triangles only where no better
// choice exists. A zero projectionNormal (a polygon without area) gives a fan from corner 0;
// self-intersecting polygons still give pts.size() - 2 triangles, of no guaranteed quality.
std::vector<Triangle> TriangulatePolygon(const std::vector<Point3>& pts,
                                         const Point3& projectionNormal);

}  // namespace polykern_detail
