// Memory of the host stand-in's surfaces: builds a grid of quads of about a million triangles
// (argument: quads per side, default 708), rebuilds its edges with the full check, triangulates
// it, and prints the heap bytes per vertex, triangle facet and edge as malloc counts them
// (glibc's mallinfo2, block overhead included) and the peak resident set. Run it under
// /usr/bin/time -v for the process's own figures.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "Polykern/Polykern.h"

#if defined(__GLIBC__)
#include <malloc.h>
// Small blocks in use plus the large ones malloc maps on their own (collection arrays).
static double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}
#else
static double HeapBytes()
{
    return 0.0;
}
#endif

namespace {

std::vector<G3Vertex*> AddGridVertices(G3Surface& surface, int side)
{
    std::vector<G3Vertex*> vertices;
    vertices.reserve(static_cast<std::size_t>(side + 1) * static_cast<std::size_t>(side + 1));
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            vertices.push_back(surface.AddVertex(x, y, 0.001 * ((x * 7 + y * 3) % 11), 0));
        }
    }
    return vertices;
}

G3Vertex* At(const std::vector<G3Vertex*>& vertices, int side, int x, int y)
{
    return vertices[static_cast<std::size_t>(y) * static_cast<std::size_t>(side + 1) +
                    static_cast<std::size_t>(x)];
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? std::atoi(argv[1]) : 708;
    if (side < 1) {
        std::fprintf(stderr, "usage: %s [quads per side]\n", argv[0]);
        return 2;
    }

    // Bytes per element, measured on a surface of triangles.
    {
        const double start = HeapBytes();
        auto surface = std::make_unique<G3Surface>();
        const std::vector<G3Vertex*> v = AddGridVertices(*surface, side);
        const double afterVertices = HeapBytes();
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                G3Vertex* lower[3] = {At(v, side, x, y), At(v, side, x + 1, y),
                                      At(v, side, x + 1, y + 1)};
                G3Vertex* upper[3] = {At(v, side, x, y), At(v, side, x + 1, y + 1),
                                      At(v, side, x, y + 1)};
                surface->AddFacet(3, lower, 0, nullptr, nullptr);
                surface->AddFacet(3, upper, 0, nullptr, nullptr);
            }
        }
        const double afterFacets = HeapBytes();
        surface->Update(CHECK_LEVEL_FULL);
        const double afterEdges = HeapBytes();
        const double vertices = surface->GetVertexCount();
        const double facets = surface->GetFacetCount();
        const double edges = surface->GetEdgeCount();
        std::printf("triangle surface: %.0f vertices, %.0f triangles, %.0f edges\n", vertices,
                    facets, edges);
        std::printf("heap bytes per vertex %.1f, per triangle facet %.1f, per edge %.1f "
                    "(collection entries included); per triangle in all %.1f\n",
                    (afterVertices - start) / vertices, (afterFacets - afterVertices) / facets,
                    (afterEdges - afterFacets) / edges, (afterEdges - start) / facets);
    }

    // The build, check and triangulation of a quad surface of the same size.
    auto surface = std::make_unique<G3Surface>();
    const std::vector<G3Vertex*> v = AddGridVertices(*surface, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            G3Vertex* quad[4] = {At(v, side, x, y), At(v, side, x + 1, y),
                                 At(v, side, x + 1, y + 1), At(v, side, x, y + 1)};
            surface->AddFacet(4, quad, 0, nullptr, nullptr);
        }
    }
    surface->Update(CHECK_LEVEL_FULL);
    surface->Triangulate(4, 0);
    std::printf("quad surface triangulated: %d triangles, %d edges; peak resident set %ld kB\n",
                surface->GetFacetCount(), surface->GetEdgeCount(), PeakKilobytes());
    return 0;
}
