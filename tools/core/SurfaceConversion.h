#pragma once
// Moves meshes between the program's PolygonMesh and the host's G3Surface.

#include <memory>

#include "PolygonMesh.h"

class G3Surface;

// A new surface with one vertex per position and one facet per face (polygons as they are, in
// face order); each facet with attributes gets them as its extended data. The mesh must have
// passed CheckAndCleanMesh. Throws std::bad_alloc when the host runs out of memory.
std::unique_ptr<G3Surface> MakeSurface(const PolygonMesh& mesh);

// The live facets of a surface and the vertices they use, renumbered densely: by first use
// (walking the facets), or, with surfaceOrder, in the order of the surface's vertex collection.
// Facets with equal extended data share one attribute entry.
PolygonMesh SurfaceToMesh(const G3Surface& surface, bool surfaceOrder = false);
