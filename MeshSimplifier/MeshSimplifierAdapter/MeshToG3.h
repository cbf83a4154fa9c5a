#pragma once
// Builds a new host surface from a simplifier mesh: one vertex per mesh vertex that still has
// triangles (in vertex-list order), one single-sided facet per triangle (in triangle-list order),
// each carrying the extended data of the source facet its triangle came from.

#include <unordered_map>

#include "MeshSimplifierAdapter/LocalFrame.h"
#include "MeshSimplifierAdapter/SourceFacetMap.h"
#include "framework/MeshAbstract.h"
#include "framework/VertexAbstract.h"

class G3Surface;
class G3Vertex;

class MeshToG3 {
public:
    // Returns the new surface, owned by the caller, or null when the mesh is null or has no
    // vertices (no surface is made) or the host refused a vertex or facet (the partial surface
    // is deleted). The source facets named in sourceFacets must still exist.
    G3Surface* Convert(MO::MeshAbstract* mesh, const MO::SourceFacetMap* sourceFacets);

    // Where a mesh vertex goes in host coordinates (see the frame fields).
    MO::Vec4 HostCoordinates(MO::VertexAbstract& vertex) const;

    G3Surface* surface = nullptr;
    MO::MeshAbstract* mesh = nullptr;
    // The local frame of G3ToMesh, set by the caller before Convert: host coordinates are
    // frame.ToHost of mesh positions. A vertex whose position is still the one its source vertex
    // (frameSource's vertex at the vertex's index) converted to gets the source's exact
    // coordinates, so vertices that never moved keep every bit. Without a frame (the default,
    // hasFrame false) positions are copied unchanged.
    bool hasFrame = false;
    MO::LocalFrame frame;
    G3Surface* frameSource = nullptr;
    // Looked up by key only, never walked: hashed.
    std::unordered_map<MO::VertexAbstract*, G3Vertex*> hostVertexMap;
};
