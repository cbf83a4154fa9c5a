/*
 * Stores an edge's two vertices and two facets; destruction adds nothing.
 */
#include "Polykern/G3Edge.h"

G3Edge::G3Edge(G3Vertex* vertex1, G3Vertex* vertex2, G3Facet* facet1, G3Facet* facet2)
    : vertex1_(vertex1), vertex2_(vertex2), facet1_(facet1), facet2_(facet2) {
}

G3Edge::~G3Edge() = default;
