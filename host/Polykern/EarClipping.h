#pragma once
// Ear clipping of a polygon in the plane. Internal to the geometry library (not part of
// Polykern.h); PolygonGeometry projects a facet and calls ClipEars.

#include <array>
#include <vector>

namespace polykern_detail {

struct Point2 {
    double x;
    double y;
};

using Triangle = std::array<int, 3>;

// Splits the polygon q (four or more points, counter-clockwise when it has area) into exactly
// q.size() - 2 triangles of indices into q, each in the polygon's winding.
//
// Each round clips one corner of the remaining ring. The chosen corner is, in this order of
// preference: the lowest-numbered proper ear (strictly convex, with no reflex or flat corner of
// the ring inside or on its triangle, corners at its own positions aside); the lowest-numbered
// convex-or-flat corner with such an empty triangle; the most convex corner (the lowest-numbered
// one on ties). For a convex polygon this gives (n-1, k, k+1) for k = 0 .. n-4, then
// (n-3, n-2, n-1).
//
// A polygon of more than 1,024 corners is clipped in sweeps round its ring instead: the proper
// ear taken is the lowest-numbered one at or after the corner that follows the last ear's
// successor (wrapping round to the lowest-numbered one), so that each sweep takes every other
// corner. A fan from one corner would give that corner a triangle per corner of the polygon,
// and a simplifier pays for such a corner's whole fan at every contraction there (a circle of
// 100,000 corners took minutes); in sweeps no corner gets more than about 2 log2(n) + 2.
//
// ClipEarsByScan rescans the whole ring each round (quadratic to cubic time in the corner
// count). ClipEarsIndexed finds the same corners much faster on large polygons (convex,
// star-shaped, combs, spirals alike): a k-d tree over the reflex and flat corners
// finds the blockers of a triangle, and a corner is tested again only when its neighbours change
// or the corner that blocked it stops blocking. The two give the same triangles in the same
// order for every input (for non-finite coordinates ClipEarsIndexed scans). ClipEars scans
// small polygons, where that is quicker, and indexes the others.
std::vector<Triangle> ClipEars(const std::vector<Point2>& q);
std::vector<Triangle> ClipEarsByScan(const std::vector<Point2>& q);
std::vector<Triangle> ClipEarsIndexed(const std::vector<Point2>& q);

}  // namespace polykern_detail
