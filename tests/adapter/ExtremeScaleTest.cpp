// A surface far from unit size simplifies like one at unit size. A sphere around 1e-100 once
// crashed the library and one around 1e-120 came back as zero-area triangles: products of its
// coordinates underflowed, so every triangle looked flat. The library now works in a frame scaled
// by a power of two for such surfaces; at every scale from 1e-310 to 1e300 the result is a closed
// manifold without zero-area triangles, reaches the same triangle count as at unit size, and lies
// as close to its input, relative to the size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "HostSurfaces.h"
#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "MeshInvariants.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "n2/MeshSimplifier_n2Factory.h"

namespace {

using MO::Vec4;
using mstest::IndexedMesh;

// Every position times 2^exponent: exact while it stays in the normal range.
IndexedMesh TimesPowerOfTwo(IndexedMesh mesh, int exponent)
{
    for (Vec4& p : mesh.positions) {
        p.x = std::ldexp(p.x, exponent);
        p.y = std::ldexp(p.y, exponent);
        p.z = std::ldexp(p.z, exponent);
    }
    return mesh;
}

// The binary exponent e with 2^(e-1) <= scale < 2^e.
int BinadeOf(double scale)
{
    int e = 0;
    std::frexp(scale, &e);
    return e;
}

Vec4 Minus(const Vec4& a, const Vec4& b)
{
    return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0};
}

double Dot3(const Vec4& a, const Vec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Squared distance from p to the triangle (a, b, c), by the region of its closest point.
double DistanceToTriangle2(const Vec4& p, const Vec4& a, const Vec4& b, const Vec4& c)
{
    const Vec4 ab = Minus(b, a), ac = Minus(c, a), ap = Minus(p, a);
    const double d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
    auto at = [&](double v, double w) {
        const Vec4 q{a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w,
                     a.z + ab.z * v + ac.z * w, 0.0};
        const Vec4 d = Minus(p, q);
        return Dot3(d, d);
    };
    if (d1 <= 0.0 && d2 <= 0.0)
        return at(0.0, 0.0);
    const Vec4 bp = Minus(p, b);
    const double d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return at(1.0, 0.0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return at(d1 / (d1 - d3), 0.0);
    const Vec4 cp = Minus(p, c);
    const double d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return at(0.0, 1.0);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return at(0.0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return at(1.0 - w, w);
    }
    const double denom = 1.0 / (va + vb + vc);
    return at(vb * denom, vc * denom);
}

// The largest distance from samples of `from` (its corners, side midpoints and centroids) to the
// surface `to`.
double OneSidedDistance(const IndexedMesh& from, const IndexedMesh& to)
{
    auto corner = [](const IndexedMesh& m, int i) { return m.positions[std::size_t(i)]; };
    double worst2 = 0.0;
    auto sample = [&](const Vec4& p) {
        double best2 = INFINITY;
        for (const auto& t : to.triangles)
            best2 = std::min(best2, DistanceToTriangle2(p, corner(to, t[0]), corner(to, t[1]),
                                                        corner(to, t[2])));
        worst2 = std::max(worst2, best2);
    };
    for (const auto& t : from.triangles) {
        const Vec4 a = corner(from, t[0]), b = corner(from, t[1]), c = corner(from, t[2]);
        for (const Vec4& p : {a, b, c})
            sample(p);
        sample(Vec4{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 1.0});
        sample(Vec4{(b.x + c.x) / 2, (b.y + c.y) / 2, (b.z + c.z) / 2, 1.0});
        sample(Vec4{(c.x + a.x) / 2, (c.y + a.y) / 2, (c.z + a.z) / 2, 1.0});
        sample(Vec4{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3, 1.0});
    }
    return std::sqrt(worst2);
}

// The two-sided distance between the surfaces over the diagonal of the input's box.
double RelativeHausdorff(const IndexedMesh& input, const IndexedMesh& output)
{
    Vec4 low = input.positions.front(), high = low;
    for (const Vec4& p : input.positions) {
        low = Vec4{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1.0};
        high = Vec4{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1.0};
    }
    const Vec4 d = Minus(high, low);
    return std::max(OneSidedDistance(input, output), OneSidedDistance(output, input)) /
           std::sqrt(Dot3(d, d));
}

// Triangles whose doubled area is at most 1e-6 of their longest side squared (zero included).
int FlatTriangles(const IndexedMesh& mesh)
{
    int flat = 0;
    for (const auto& t : mesh.triangles) {
        const Vec4& a = mesh.positions[std::size_t(t[0])];
        const Vec4& b = mesh.positions[std::size_t(t[1])];
        const Vec4& c = mesh.positions[std::size_t(t[2])];
        const Vec4 u = Minus(b, a), v = Minus(c, a);
        const Vec4 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0.0};
        const double longest2 = std::max({Dot3(u, u), Dot3(v, v), Dot3(Minus(c, b), Minus(c, b))});
        if (std::sqrt(Dot3(n, n)) <= 1e-6 * longest2)
            ++flat;
    }
    return flat;
}

// Problems of a result that should be a closed manifold: structure, sides carried by other
// than two opposite triangles, pinched vertices.
std::string ClosedManifoldProblems(const IndexedMesh& mesh)
{
    MO::MeshSimplifier_n2Factory factory;
    MO::List edges;
    std::unique_ptr<MO::MeshAbstract> built = mstest::BuildMesh(mesh, factory, edges);
    std::string problems = mstest::Describe(mstest::CheckMeshInvariants(*built));
    problems += mstest::Describe(mstest::CheckClosedManifold(*built));
    return problems;
}

struct Simplified {
    int status = -1;
    IndexedMesh output;
};

Simplified Simplify(const IndexedMesh& input, int type, int target)
{
    auto surface = mstest::MakeSurface(input);
    Simplified result;
    std::unique_ptr<G3Surface> out(
        QSlimSimplifierAdapter(surface.get(), type, &result.status, target, 0.0, 0, 0, nullptr));
    if (out)
        result.output = mstest::SurfaceToIndexed(*out);
    return result;
}

TEST(ExtremeScale, SphereSimplifiesAtEveryScaleAsAtUnitSize)
{
    const IndexedMesh unit = mstest::MakeSphere(8, 16);
    const int target = static_cast<int>(unit.triangles.size()) / 2;
    const Simplified atUnit = Simplify(unit, 1, target);
    ASSERT_EQ(atUnit.status, 1);
    ASSERT_LE(atUnit.output.triangles.size(), std::size_t(target));
    const double unitDistance = RelativeHausdorff(unit, atUnit.output);
    ASSERT_GT(unitDistance, 0.0);

    const struct {
        double scale;
        double offset;  // of the centre, in units of the scale
    } cases[] = {{1e-310, 0.0}, {1e-300, 0.0},  {1e-160, 0.0}, {1e-150, 0.0}, {1e-120, 0.0},
                 {1e-100, 0.0}, {1e-100, 40.0}, {1e-50, 0.0},  {1e-20, 0.0},  {1e20, 0.0},
                 {1e100, 0.0},  {1e200, -7.0},  {1e300, 0.0},  {1.7e307, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " offset " + std::to_string(c.offset));
        const double shift = c.offset * c.scale;
        const IndexedMesh input =
            mstest::Transformed(unit, c.scale, Vec4{shift, shift, shift, 1.0});
        const Simplified run = Simplify(input, 1, target);
        ASSERT_EQ(run.status, 1);
        // Compared near unit size, where the checks' own products are safe.
        const int toUnit = 1 - BinadeOf(c.scale);
        const double back = -std::ldexp(shift, toUnit);
        const IndexedMesh in =
            mstest::Transformed(TimesPowerOfTwo(input, toUnit), 1.0, Vec4{back, back, back, 1.0});
        const IndexedMesh out = mstest::Transformed(TimesPowerOfTwo(run.output, toUnit), 1.0,
                                                    Vec4{back, back, back, 1.0});
        EXPECT_EQ(out.triangles.size(), atUnit.output.triangles.size());
        EXPECT_EQ(FlatTriangles(out), 0);
        EXPECT_EQ(ClosedManifoldProblems(out), "");
        EXPECT_LE(RelativeHausdorff(in, out), 1.05 * unitDistance);
    }
}

// Scaled by a power of two, nothing but the unit changes: the same triangles, and every position
// the unit-size position times that power.
TEST(ExtremeScale, PowerOfTwoScaleGivesTheSameTriangles)
{
    const IndexedMesh unit = mstest::MakeSphere(10, 20);
    const int target = static_cast<int>(unit.triangles.size()) / 3;
    const Simplified atUnit = Simplify(unit, 1, target);
    ASSERT_EQ(atUnit.status, 1);
    for (int exponent : {-900, -300, -70, 70, 300, 1000}) {
        SCOPED_TRACE("2^" + std::to_string(exponent));
        const Simplified run = Simplify(TimesPowerOfTwo(unit, exponent), 1, target);
        ASSERT_EQ(run.status, 1);
        EXPECT_EQ(run.output.triangles, atUnit.output.triangles);
        ASSERT_EQ(run.output.positions.size(), atUnit.output.positions.size());
        const IndexedMesh back = TimesPowerOfTwo(run.output, -exponent);
        for (std::size_t i = 0; i < back.positions.size(); ++i) {
            EXPECT_EQ(back.positions[i].x, atUnit.output.positions[i].x) << i;
            EXPECT_EQ(back.positions[i].y, atUnit.output.positions[i].y) << i;
            EXPECT_EQ(back.positions[i].z, atUnit.output.positions[i].z) << i;
        }
    }
}

// Type 4 never moves an open border: at extreme scales too, each border vertex comes out with its
// input coordinates, bit for bit.
TEST(ExtremeScale, LockedBorderKeepsItsExactCoordinates)
{
    const IndexedMesh grid = mstest::MakeWavyGrid(10, 10, 0.7);
    for (double scale : {1e-300, 1e-120, 3e250}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const IndexedMesh input =
            mstest::Transformed(grid, scale, Vec4{scale / 3.0, -scale * 5.0, 0.0, 1.0});
        const Simplified run = Simplify(input, 4, static_cast<int>(grid.triangles.size()) / 4);
        ASSERT_EQ(run.status, 1);
        std::set<std::tuple<double, double, double>> kept;
        for (const Vec4& p : run.output.positions)
            kept.emplace(p.x, p.y, p.z);
        int border = 0;
        for (int j = 0; j <= 10; ++j) {
            for (int i = 0; i <= 10; ++i) {
                if (i != 0 && j != 0 && i != 10 && j != 10)
                    continue;
                const Vec4& p = input.positions[static_cast<std::size_t>(j * 11 + i)];
                EXPECT_EQ(kept.count({p.x, p.y, p.z}), 1u) << "border vertex " << j * 11 + i;
                ++border;
            }
        }
        EXPECT_EQ(border, 40);
        EXPECT_LT(run.output.triangles.size(), grid.triangles.size());
    }
}

}  // namespace
