// Clean inputs give no zero-area triangles: a flat grid and a regular tessellation of a plane with
// a hole, in every border type, come out without a triangle whose corners are collinear. Two
// faults left them: a flip that repairs a flat triangle could leave one of its two new triangles
// flat, and a flat sliver along an open border was kept where deleting it would pinch a border
// vertex's fan (it is now flipped like an inner one).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "HostSurfaces.h"
#include "MeshFixtures.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"

namespace {

using mstest::IndexedMesh;

// The grid without the triangles of the squares inside [lo, hi)^2: a plane with a square hole.
IndexedMesh WithHole(IndexedMesh grid, int n, int lo, int hi)
{
    IndexedMesh out;
    out.positions = grid.positions;
    for (std::size_t t = 0; t < grid.triangles.size(); ++t) {
        const int square = static_cast<int>(t / 2);
        const int i = square % n;
        const int j = square / n;
        if (i >= lo && i < hi && j >= lo && j < hi)
            continue;
        out.triangles.push_back(grid.triangles[t]);
    }
    return out;
}

// Triangles whose doubled area is at most 1e-6 of their longest side squared, exactly zero
// included.
int FlatTriangles(const IndexedMesh& mesh)
{
    int flat = 0;
    for (const auto& t : mesh.triangles) {
        const MO::Vec4& a = mesh.positions[static_cast<std::size_t>(t[0])];
        const MO::Vec4& b = mesh.positions[static_cast<std::size_t>(t[1])];
        const MO::Vec4& c = mesh.positions[static_cast<std::size_t>(t[2])];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double area2 = std::sqrt(nx * nx + ny * ny + nz * nz);
        auto length2 = [](const MO::Vec4& p, const MO::Vec4& q) {
            return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                   (p.z - q.z) * (p.z - q.z);
        };
        const double longest2 = std::max({length2(a, b), length2(b, c), length2(c, a)});
        if (area2 <= 1e-6 * longest2)
            ++flat;
    }
    return flat;
}

TEST(ZeroArea, CleanFlatInputsGiveNoFlatTriangles)
{
    const IndexedMesh grid = mstest::MakeGrid(60, 60, 60.0);
    const struct {
        const char* name;
        IndexedMesh mesh;
    } inputs[] = {{"flat grid", grid}, {"plane with a hole", WithHole(grid, 60, 20, 40)}};
    for (const auto& input : inputs) {
        ASSERT_EQ(FlatTriangles(input.mesh), 0);
        for (int type : {1, 2, 4}) {
            for (double ratio : {0.5, 0.2}) {
                auto surface = mstest::MakeSurface(input.mesh);
                int status = -1;
                const int target = static_cast<int>(ratio * input.mesh.triangles.size());
                std::unique_ptr<G3Surface> result(QSlimSimplifierAdapter(
                    surface.get(), type, &status, target, 0.0, 0, 0, nullptr));
                ASSERT_TRUE(result);
                const IndexedMesh out = mstest::SurfaceToIndexed(*result);
                EXPECT_EQ(FlatTriangles(out), 0)
                    << input.name << ", type " << type << ", ratio " << ratio;
            }
        }
    }
}

}  // namespace
