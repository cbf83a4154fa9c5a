// A mesh far from the origin simplifies as at the origin: the simplifier works in a frame local
// to the mesh, so a translated copy gives the same triangles, positions within rounding of the
// offset, and every vertex that never moves keeps its exact input coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <tuple>

#include "HostSurfaces.h"
#include "MeshFixtures.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"

namespace {

using mstest::IndexedMesh;

// Coordinates on a 2^-20 grid, so that adding an integer offset up to 1e7 is exact and every
// translated copy starts from exactly the translated input.
IndexedMesh Quantized(IndexedMesh mesh)
{
    const double step = std::ldexp(1.0, 20);
    for (MO::Vec4& p : mesh.positions) {
        p.x = std::round(p.x * step) / step;
        p.y = std::round(p.y * step) / step;
        p.z = std::round(p.z * step) / step;
    }
    return mesh;
}

IndexedMesh Simplify(const IndexedMesh& input, double offset, int type)
{
    const IndexedMesh moved =
        mstest::Transformed(input, 1.0, MO::Vec4{offset, offset, offset, 1.0});
    auto surface = mstest::MakeSurface(moved);
    int status = -1;
    const int target = static_cast<int>(input.triangles.size()) / 4;
    std::unique_ptr<G3Surface> result(
        QSlimSimplifierAdapter(surface.get(), type, &status, target, 0.0, 0, 0, nullptr));
    EXPECT_EQ(status, 1);
    if (!result)
        return {};
    return mstest::SurfaceToIndexed(*result);
}

double Ulp(double x)
{
    return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
}

struct Shape {
    const char* name;
    IndexedMesh mesh;
};

TEST(FarFromOrigin, TranslatedCopiesGiveTheSameTrianglesAndTranslatedPositions)
{
    const Shape shapes[] = {{"sphere", Quantized(mstest::MakeSphere(12, 24))},
                            {"wavy grid", Quantized(mstest::MakeWavyGrid(12, 12))}};
    for (const Shape& shape : shapes) {
        for (int type : {1, 2, 4}) {
            const IndexedMesh atOrigin = Simplify(shape.mesh, 0.0, type);
            ASSERT_FALSE(atOrigin.triangles.empty());
            for (double offset : {1e3, 1e4, 1e5, 1e6, 1e7}) {
                SCOPED_TRACE(std::string(shape.name) + " type " + std::to_string(type) +
                             " offset " + std::to_string(offset));
                const IndexedMesh far = Simplify(shape.mesh, offset, type);
                ASSERT_EQ(far.triangles, atOrigin.triangles);
                ASSERT_EQ(far.positions.size(), atOrigin.positions.size());
                // Rounding happens once, where the local position is moved back by the offset.
                const double tolerance = 2.0 * Ulp(offset + 2.0);
                for (std::size_t i = 0; i < far.positions.size(); ++i) {
                    EXPECT_NEAR(far.positions[i].x - offset, atOrigin.positions[i].x, tolerance);
                    EXPECT_NEAR(far.positions[i].y - offset, atOrigin.positions[i].y, tolerance);
                    EXPECT_NEAR(far.positions[i].z - offset, atOrigin.positions[i].z, tolerance);
                }
            }
        }
    }
}

// Type 4 never moves an open border: far from the origin too, each border vertex comes out with
// its input coordinates, bit for bit.
TEST(FarFromOrigin, LockedBorderKeepsItsExactCoordinates)
{
    // Coordinates that a subtraction and addition of the frame's centre would round.
    IndexedMesh grid = mstest::MakeWavyGrid(10, 10, 0.7);
    for (double offset : {0.0, 12345.678901234567, 1e6 + 1.0 / 3.0}) {
        const IndexedMesh input =
            mstest::Transformed(grid, 1.0, MO::Vec4{offset, -offset, offset, 1.0});
        auto surface = mstest::MakeSurface(input);
        int status = -1;
        std::unique_ptr<G3Surface> result(QSlimSimplifierAdapter(
            surface.get(), 4, &status, static_cast<int>(grid.triangles.size()) / 4, 0.0, 0, 0,
            nullptr));
        ASSERT_TRUE(result);
        const IndexedMesh out = mstest::SurfaceToIndexed(*result);
        std::set<std::tuple<double, double, double>> kept;
        for (const MO::Vec4& p : out.positions)
            kept.emplace(p.x, p.y, p.z);
        int border = 0;
        for (int j = 0; j <= 10; ++j) {
            for (int i = 0; i <= 10; ++i) {
                if (i != 0 && j != 0 && i != 10 && j != 10)
                    continue;
                const MO::Vec4& p = input.positions[static_cast<std::size_t>(j * 11 + i)];
                EXPECT_EQ(kept.count({p.x, p.y, p.z}), 1u) << "border vertex " << j * 11 + i;
                ++border;
            }
        }
        EXPECT_EQ(border, 40);
    }
}

}  // namespace
