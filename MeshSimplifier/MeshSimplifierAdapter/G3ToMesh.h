#pragma once
// Converts a triangulated host surface into a simplifier mesh, creating every element through a
// family factory. Besides the mesh it fills the edge list the simplifier forms its pairs from and
// the map from triangle index to source facet. It only reads the surface.

#include "MeshSimplifierAdapter/LocalFrame.h"
#include "MeshSimplifierAdapter/SourceFacetMap.h"
#include "framework/AbstractFactory.h"
#include "framework/FlatHashMap.h"
#include "framework/List.h"
#include "framework/MeshAbstract.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

class G3Facet;
class G3Surface;
class G3Vertex;

class G3ToMesh {
public:
    // Results of Convert.
    enum Result { kNothingToConvert = 0, kConverted = 1, kNotTriangulated = 2 };

    // Fills mesh from surface. Vertex indices are the positions of the host vertices in the
    // surface's vertex collection, triangle indices those of the facets (null entries count, so
    // indices can have gaps).
    //
    // Mesh positions are local (MO::LocalFrame): the host coordinates minus the centre of the
    // surface's bounding box, scaled by a power of two when the surface is far from unit size.
    // Quadrics, planes and targets are then computed on coordinates about the size of the mesh,
    // so a mesh far from the origin, tiny or huge simplifies as well as one at unit size
    // (absolute coordinates would cancel in the quadric error, and products of tiny or huge
    // lengths underflow or overflow). MeshToG3 maps them back.
    //   1: mesh, edges and sourceFacets are complete.
    //   0: surface or mesh is null, or the surface has no vertices; nothing was created.
    //   2: a facet is not a triangle or one of its sides joins a vertex to itself. What was
    //      created so far stays in the mesh (the caller deletes it); edges is left as it was.
    int Convert(G3Surface* surface, MO::MeshAbstract* mesh, MO::List* edges,
                MO::AbstractFactory* factory, MO::SourceFacetMap* sourceFacets);

    G3Surface* surface = nullptr;
    MO::MeshAbstract* mesh = nullptr;
    MO::AbstractFactory* factory = nullptr;
    // Set by Convert: around the bounding box of the surface's finite coordinates.
    MO::LocalFrame frame;
    // Looked up by key only, never walked: hashed, in one array each.
    MO::FlatHashMap<G3Vertex*, MO::VertexAbstract*> vertexMap;
    MO::FlatHashMap<G3Facet*, MO::TriAbstract*> facetMap;

private:
    void ChooseFrame();
    void VertexPass();
    int TrianglePass(MO::SourceFacetMap* sourceFacets);
    int DualGraphPass();
    void EdgePass(MO::List* edges);
};
