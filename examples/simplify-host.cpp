// An example host: builds a closed surface of quads with the geometry library, simplifies it to
// a tenth of its triangles through the library's one entry point, and prints the counts.
// Exits 1 when the run fails, or when the result is not the closed surface it should be.

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "Polykern/Polykern.h"

namespace {

// The cube [-1, 1]^3 cut into n x n squares per side and pushed out onto the unit sphere. Sides
// share their border vertices (looked up by lattice point), so the surface is closed.
std::unique_ptr<G3Surface> MakeSphereOfQuads(int n)
{
    auto surface = std::make_unique<G3Surface>();
    std::map<std::array<int, 3>, G3Vertex*> lattice;
    auto vertexAt = [&](const std::array<int, 3>& point) {
        G3Vertex*& vertex = lattice[point];
        if (vertex == nullptr) {
            const double x = 2.0 * point[0] / n - 1, y = 2.0 * point[1] / n - 1,
                         z = 2.0 * point[2] / n - 1;
            const double length = std::sqrt(x * x + y * y + z * z);
            vertex = surface->AddVertex(x / length, y / length, z / length, 0);
        }
        return vertex;
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (int side : {0, n}) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    G3Vertex* quad[4];
                    for (int k = 0; k < 4; ++k) {
                        std::array<int, 3> point{};
                        point[axis] = side;
                        point[u] = corners[k][0];
                        point[w] = corners[k][1];
                        quad[k] = vertexAt(point);
                    }
                    if (side == 0)
                        std::swap(quad[1], quad[3]);  // both sides wound outward
                    surface->AddFacet(4, quad, 0, nullptr, nullptr);
                }
            }
        }
    }
    return surface;
}

}  // namespace

int main()
{
    std::unique_ptr<G3Surface> source = MakeSphereOfQuads(40);
    std::printf("input:  %d vertices, %d quads\n", source->GetVertexCount(),
                source->GetFacetCount());

    int status = 0;
    std::unique_ptr<G3Surface> result(QSlimSimplifierAdapter(
        source.get(), QSLIM_TYPE_KEEP, &status, 0, 10.0, 1, CHECK_LEVEL_NONE, nullptr));
    // The source is triangulated in place; the result belongs to us.
    std::printf("        %d triangles after triangulation\n", source->GetFacetCount());
    if (result == nullptr || status == 0) {
        std::printf("simplification failed (status %d)\n", status);
        return 1;
    }
    const int vertices = result->GetVertexCount(), triangles = result->GetFacetCount(),
              edges = result->GetEdgeCount();
    std::printf("result: %d vertices, %d triangles, %d edges, status %d\n", vertices, triangles,
                edges, status);

    // A sphere stays a closed surface of genus 0: V - E + F = 2, and every edge has two sides.
    const bool closed = vertices - edges + triangles == 2 && 2 * edges == 3 * triangles;
    std::printf("closed: %s\n", closed ? "yes" : "no");
    return closed && triangles <= source->GetFacetCount() / 10 ? 0 : 1;
}
