#pragma once
// An undirected facet side, made by G3Surface::Update and owned by the surface.
//
// Vertex1 -> Vertex2 is the direction in which Facet1 runs along the side. Facet2 is the facet
// on the other side, or null on an open border. A side that three or more facets carry gets
// several edges (see G3Surface::Update), each naming at most two of them.

#include "Polykern/G3Obj.h"

class G3Facet;
class G3Vertex;

class G3Edge : public G3Obj {
public:
    ~G3Edge() override;

    G3Vertex* GetVertex1() const { return vertex1_; }
    G3Vertex* GetVertex2() const { return vertex2_; }
    G3Facet* GetFacet1() const { return facet1_; }
    // Null where the side has no second facet.
    G3Facet* GetFacet2() const { return facet2_; }

private:
    friend class G3Surface;
    G3Edge(G3Vertex* vertex1, G3Vertex* vertex2, G3Facet* facet1, G3Facet* facet2);

    G3Vertex* vertex1_;
    G3Vertex* vertex2_;
    G3Facet* facet1_;
    G3Facet* facet2_;
};
