// The distance measurement on meshes whose distances are known by construction.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "Polykern/Polykern.h"
#include "SurfaceConversion.h"
#include "SurfaceDistance.h"

namespace {

const std::array<double, 3> kOrigin{0.0, 0.0, 0.0};

// An axis-aligned box [low, high]^3 of 12 triangles, outward facing.
PolygonMesh Box(double low, double high, double shiftX = 0.0)
{
    PolygonMesh mesh;
    for (int k = 0; k < 8; ++k)
        mesh.positions.push_back(
            {((k & 1) ? high : low) + shiftX, (k & 2) ? high : low, (k & 4) ? high : low});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        const int a[3] = {q[0], q[1], q[2]};
        const int b[3] = {q[0], q[2], q[3]};
        mesh.AddFace(a, 3, -1);
        mesh.AddFace(b, 3, -1);
    }
    return mesh;
}

// The regular icosahedron inscribed in the unit sphere, each face split into n x n triangles
// whose vertices are pushed out onto the sphere (project = true) or left on the face.
PolygonMesh Icosphere(int n, bool project)
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::array<std::array<double, 3>, 12> corners = {{{-1, t, 0},
                                                      {1, t, 0},
                                                      {-1, -t, 0},
                                                      {1, -t, 0},
                                                      {0, -1, t},
                                                      {0, 1, t},
                                                      {0, -1, -t},
                                                      {0, 1, -t},
                                                      {t, 0, -1},
                                                      {t, 0, 1},
                                                      {-t, 0, -1},
                                                      {-t, 0, 1}}};
    for (auto& c : corners) {
        const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        for (double& x : c)
            x /= length;
    }
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    PolygonMesh mesh;
    std::map<std::array<long long, 3>, int> index;  // shared vertices by rounded position
    auto vertex = [&](std::array<double, 3> p) {
        if (project) {
            const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (double& x : p)
                x /= length;
        }
        const std::array<long long, 3> key = {std::llround(p[0] * 1e9), std::llround(p[1] * 1e9),
                                              std::llround(p[2] * 1e9)};
        auto [it, added] = index.try_emplace(key, static_cast<int>(mesh.positions.size()));
        if (added)
            mesh.positions.push_back(p);
        return it->second;
    };
    for (const auto& f : faces) {
        const auto& a = corners[static_cast<std::size_t>(f[0])];
        const auto& b = corners[static_cast<std::size_t>(f[1])];
        const auto& c = corners[static_cast<std::size_t>(f[2])];
        auto at = [&](int i, int j) {  // a + i/n (b - a) + j/n (c - a)
            std::array<double, 3> p{};
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = a[k] + (b[k] - a[k]) * i / n + (c[k] - a[k]) * j / n;
            return vertex(p);
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; i + j < n; ++j) {
                const int t1[3] = {at(i, j), at(i + 1, j), at(i, j + 1)};
                mesh.AddFace(t1, 3, -1);
                if (i + j + 1 < n) {
                    const int t2[3] = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    mesh.AddFace(t2, 3, -1);
                }
            }
    }
    return mesh;
}

SurfaceDistance Measure(const PolygonMesh& from, const PolygonMesh& to, long long samples,
                        int threads = 0, bool perTriangle = false)
{
    SurfaceDistanceOptions options;
    options.samples = samples;
    options.threads = threads;
    options.perTriangle = perTriangle;
    CompactMesh frame;
    frame.origin = kOrigin;
    return MeasureSurfaceDistance(CompactMeshFromPolygons(from, frame),
                                  CompactMeshFromPolygons(to, frame), options);
}

TEST(SurfaceDistance, IdenticalMeshesAreZeroApart)
{
    const SurfaceDistance d = Measure(Icosphere(8, true), Icosphere(8, true), 200000);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_LT(d.hausdorff, 1e-6);
    EXPECT_LT(d.fromTo.max, 1e-6);
    EXPECT_LT(d.toFrom.max, 1e-6);
    EXPECT_LT(d.fromTo.mean, 1e-7);
    EXPECT_LT(d.toFrom.rms, 1e-7);
    EXPECT_EQ(d.fromTo.areaSamples, 200000);
    EXPECT_EQ(d.fromTo.vertexSamples, static_cast<long long>(Icosphere(8, true).positions.size()));
    EXPECT_NEAR(d.diagonal, 2.0 * std::sqrt(3.0), 1e-6);  // the sphere reaches +-1 on each axis
}

// A cube moved by 0.1 along x: each side's farthest points (the face left behind, the corners)
// are exactly 0.1 from the other cube; the mean and RMS follow by integrating over the faces:
// the trailing face is 0.1 away everywhere, the leading face min(0.1, distance to its border),
// the four side faces 0.1 - x on their first 0.1 and zero after.
TEST(SurfaceDistance, CubeMovedByATenthIsATenthAwayAtMost)
{
    const SurfaceDistance d = Measure(Box(0.0, 1.0), Box(0.0, 1.0, 0.1), 400000);
    ASSERT_TRUE(d.error.empty()) << d.error;
    const double mean = (0.1 + (1.0 - 0.512) / 6.0 + 4 * 0.005) / 6.0;
    const double rms = std::sqrt((0.01 + (0.01 - 0.008 / 3.0 + 0.0002) + 4 * 0.001 / 3.0) / 6.0);
    for (const OneSidedDistance* side : {&d.fromTo, &d.toFrom}) {
        EXPECT_NEAR(side->max, 0.1, 1e-6);
        EXPECT_NEAR(side->mean, mean, 2e-4);
        EXPECT_NEAR(side->rms, rms, 2e-4);
    }
    EXPECT_NEAR(d.hausdorff, 0.1, 1e-6);
    EXPECT_NEAR(d.diagonal, std::sqrt(3.0), 1e-6);
}

PolygonMesh Scaled(PolygonMesh mesh, double scale, double offset)
{
    for (auto& p : mesh.positions)
        for (double& x : p)
            x = x * scale + offset;
    return mesh;
}

// Meshes far from unit size are measured in a frame scaled by a power of two, so that floats
// neither underflow nor overflow: the figures relative to the diagonal are those of the unit
// cube, and in model units they scale with the mesh.
TEST(SurfaceDistance, FiguresFollowTheMeshToExtremeScales)
{
    const SurfaceDistance unit = Measure(Box(0.0, 1.0), Box(0.0, 1.0, 0.1), 100000);
    ASSERT_TRUE(unit.error.empty()) << unit.error;
    const struct {
        double scale;
        double offset;
    } cases[] = {{1e-300, 0.0}, {1e-100, 3e-99}, {1e-40, 0.0}, {1e30, -1e31}, {1e300, 1e300}};
    for (const auto& c : cases) {
        const PolygonMesh from = Scaled(Box(0.0, 1.0), c.scale, c.offset);
        const PolygonMesh to = Scaled(Box(0.0, 1.0, 0.1), c.scale, c.offset);
        const CompactMesh fromCopy = CompactMeshFromPolygons(from);
        SurfaceDistanceOptions options;
        options.samples = 100000;
        const SurfaceDistance d =
            MeasureSurfaceDistance(fromCopy, CompactMeshFromPolygons(to, fromCopy), options);
        ASSERT_TRUE(d.error.empty()) << c.scale << ": " << d.error;
        EXPECT_NEAR(d.diagonal / c.scale, std::sqrt(3.0), 1e-6) << c.scale;
        EXPECT_NEAR(d.hausdorff / d.diagonal, unit.hausdorff / unit.diagonal, 1e-6) << c.scale;
        EXPECT_NEAR(d.fromTo.rms / d.diagonal, unit.fromTo.rms / unit.diagonal, 1e-4) << c.scale;
        EXPECT_NEAR(d.toFrom.mean / d.diagonal, unit.toFrom.mean / unit.diagonal, 1e-4) << c.scale;
    }
}

// The unit cube inside the cube grown by 0.1 on every side: every point of the inner cube is
// exactly 0.1 from the outer one; the outer cube's corners are 0.1 * sqrt(3) from the inner.
TEST(SurfaceDistance, EveryPointOfACubeIsATenthFromTheCubeAroundIt)
{
    const SurfaceDistance d = Measure(Box(0.0, 1.0), Box(-0.1, 1.1), 300000);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_NEAR(d.fromTo.max, 0.1, 1e-6);
    EXPECT_NEAR(d.fromTo.mean, 0.1, 1e-6);
    EXPECT_NEAR(d.fromTo.rms, 0.1, 1e-6);
    EXPECT_NEAR(d.toFrom.max, 0.1 * std::sqrt(3.0), 1e-6);
    EXPECT_GT(d.toFrom.mean, 0.1);
    EXPECT_NEAR(d.hausdorff, 0.1 * std::sqrt(3.0), 1e-6);
}

// The unit sphere (finely tessellated, with a vertex over each face centre of the
// icosahedron) against the inscribed icosahedron: the largest gap is over the face centres,
// 1 minus the icosahedron's inradius.
TEST(SurfaceDistance, SphereAgainstItsInscribedIcosahedron)
{
    const PolygonMesh sphere = Icosphere(48, true);
    const PolygonMesh icosahedron = Icosphere(1, false);
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const double inradius = t * t / std::sqrt(3.0) / std::sqrt(1.0 + t * t);
    const double gap = 1.0 - inradius;
    EXPECT_NEAR(gap, 0.2053455, 1e-6);

    const SurfaceDistance d = Measure(sphere, icosahedron, 300000, 0, true);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_NEAR(d.fromTo.max, gap, 1e-6);  // reached at a vertex of the sphere
    EXPECT_NEAR(d.toFrom.max, gap, 2e-4);  // near each face centre, a sample
    EXPECT_LE(d.toFrom.max, gap + 1e-6);
    EXPECT_NEAR(d.hausdorff, gap, 1e-6);
    EXPECT_GT(d.fromTo.mean, 0.0);
    EXPECT_LT(d.fromTo.mean, gap);
    EXPECT_GE(d.fromTo.rms, d.fromTo.mean);
    // Each of the 20 faces carries the largest distance over its centre.
    ASSERT_EQ(d.toTriangles.size(), 20u);
    for (float value : d.toTriangles)
        EXPECT_NEAR(value, gap, 1e-4);
}

TEST(SurfaceDistance, FiguresDoNotDependOnTheThreadCount)
{
    const PolygonMesh a = Icosphere(12, true);
    const PolygonMesh b = Icosphere(3, true);
    const SurfaceDistance one = Measure(a, b, 150000, 1, true);
    const SurfaceDistance two = Measure(a, b, 150000, 2, true);
    const SurfaceDistance five = Measure(a, b, 150000, 5, true);
    for (const SurfaceDistance* other : {&two, &five}) {
        EXPECT_EQ(one.fromTo.max, other->fromTo.max);
        EXPECT_EQ(one.fromTo.mean, other->fromTo.mean);
        EXPECT_EQ(one.fromTo.rms, other->fromTo.rms);
        EXPECT_EQ(one.toFrom.max, other->toFrom.max);
        EXPECT_EQ(one.toFrom.mean, other->toFrom.mean);
        EXPECT_EQ(one.toFrom.rms, other->toFrom.rms);
        EXPECT_EQ(one.toTriangles, other->toTriangles);
    }
}

TEST(SurfaceDistance, TheSampleCountIsAnOption)
{
    const SurfaceDistance d = Measure(Box(0.0, 1.0), Box(0.0, 1.0, 0.1), 1234);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_EQ(d.fromTo.areaSamples, 1234);
    EXPECT_EQ(d.toFrom.areaSamples, 1234);
    EXPECT_EQ(d.fromTo.vertexSamples, 8);
    EXPECT_EQ(DefaultSampleCount(12), 100000);
    EXPECT_EQ(DefaultSampleCount(20000), 400000);
    EXPECT_EQ(DefaultSampleCount(5000000), 1000000);
}

TEST(SurfaceDistance, AnEmptySurfaceIsRefused)
{
    const SurfaceDistance d = Measure(Box(0.0, 1.0), PolygonMesh(), 1000);
    EXPECT_FALSE(d.error.empty());
}

// Degenerate triangles (a repeated corner, three corners on a line) have a distance too.
TEST(SurfaceDistance, DegenerateTrianglesAreMeasuredAsTheirSides)
{
    PolygonMesh sliver;
    sliver.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}};
    const int flat[3] = {0, 1, 2};
    const int repeated[3] = {0, 3, 3};
    sliver.AddFace(flat, 3, -1);
    sliver.AddFace(repeated, 3, -1);
    PolygonMesh point;  // one small triangle at (0, 2, 0)
    point.positions = {{0, 2, 0}, {0.001, 2, 0}, {0, 2.001, 0}};
    const int tri[3] = {0, 1, 2};
    point.AddFace(tri, 3, -1);
    const SurfaceDistance d = Measure(point, sliver, 1000);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_NEAR(d.fromTo.max, std::sqrt(2.001 * 2.001 + 0.0), 1e-3);
    EXPECT_TRUE(std::isfinite(d.toFrom.max));
}

// The input's copy comes from the host surface the simplifier triangulated: polygons split by
// the host, positions relative to the centre of the bounding box.
TEST(SurfaceDistance, CompactCopyOfATriangulatedHostSurface)
{
    PolygonMesh quad;
    quad.positions = {{10, 20, 30}, {12, 20, 30}, {12, 24, 30}, {10, 24, 30}};
    const int corners[4] = {0, 1, 2, 3};
    quad.AddFace(corners, 4, -1);
    std::unique_ptr<G3Surface> surface = MakeSurface(quad);
    surface->Triangulate(4, 0);
    const CompactMesh mesh = CompactMeshFromSurface(*surface);
    EXPECT_EQ(mesh.TriangleCount(), 2u);
    EXPECT_EQ(mesh.VertexCount(), 4u);
    EXPECT_EQ(mesh.origin, (std::array<double, 3>{11, 22, 30}));
    EXPECT_NEAR(mesh.BoundingDiagonal(), std::sqrt(20.0), 1e-6);
    for (std::size_t i = 0; i < mesh.positions.size(); i += 3) {
        EXPECT_EQ(std::abs(mesh.positions[i]), 1.0f);
        EXPECT_EQ(std::abs(mesh.positions[i + 1]), 2.0f);
        EXPECT_EQ(mesh.positions[i + 2], 0.0f);
    }
}

}  // namespace
