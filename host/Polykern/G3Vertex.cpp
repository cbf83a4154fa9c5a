/*
 * Defines the vertex constructor, storing coordinates, owning shell and caller flags.
 */
#include "Polykern/G3Vertex.h"

G3Vertex::G3Vertex(G3Shell* shell, double x, double y, double z, unsigned flags)
    : G3Point(x, y, z), shell_(shell), flags_(flags) {
}

G3Vertex::~G3Vertex() = default;
