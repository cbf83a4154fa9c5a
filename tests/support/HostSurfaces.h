#pragma once
// Host surfaces for the adapter and end-to-end tests.

#include <memory>

#include "MeshFixtures.h"
#include "Polykern/G3Surface.h"

namespace mstest {

// One host vertex per position and one facet per triangle, in order; edges are not built (the
// entry point's Update does that). Facet i gets the material id i.
std::unique_ptr<G3Surface> MakeSurface(const IndexedMesh& mesh);

// The surface's live vertices (collection order) and facets, as an indexed list. Facets with
// other than three vertices are skipped.
IndexedMesh SurfaceToIndexed(G3Surface& surface);

}  // namespace mstest
