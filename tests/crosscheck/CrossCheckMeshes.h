#pragma once
// The fixed set of surfaces that the cross-check simplifies on every platform. Points are placed
// with basic arithmetic and square roots only (see PortableTrig.h), so that each platform starts
// from the same bits.

#include <array>
#include <memory>
#include <string>
#include <vector>

class G3Surface;

namespace crosscheck {

struct PolygonSurface {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int>> facets;  // counter-clockwise seen from outside; 3 or 4 corners
};

struct CrossCheckMesh {
    std::string name;
    PolygonSurface surface;
    bool hasDefects;  // non-manifold or duplicate elements: the simplifier must report status 2
    bool closed;      // no border: every mode can reach the target
};

// Closed: an octahedron-based sphere (also a large one, and a bumpy one without symmetry) and a
// torus of quads. Open: a wavy grid of (non-planar) quads, and a flat grid of triangles where
// every contraction costs nothing. Defects: a sphere with one triangle listed twice, and a wavy
// grid with a fin, a third triangle on one of its inner edges.
std::vector<CrossCheckMesh> MakeCrossCheckMeshes();

// A new host surface with one vertex per point and one facet per polygon, in order; facet i
// carries the material id i. Edges are not built (the entry point's Update does that).
std::unique_ptr<G3Surface> MakeHostSurface(const PolygonSurface& surface);

}  // namespace crosscheck
