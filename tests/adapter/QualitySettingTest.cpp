// The settings entry point: standard quality is the plain entry point's result bit for bit,
// settings it cannot read fail before anything is touched, and best quality keeps the
// promises of every run while landing closer to the input, in any unit and anywhere in space.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "HostSurfaces.h"
#include "MeshFixtures.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"

namespace {

using mstest::IndexedMesh;

struct Outcome {
    int status = -1;
    bool built = false;
    IndexedMesh result;
};

Outcome SimplifyWith(const IndexedMesh& input, int type, int target, const QSlimSettings* settings)
{
    auto surface = mstest::MakeSurface(input);
    Outcome run;
    std::unique_ptr<G3Surface> out(QSlimSimplifierAdapterWithSettings(
        surface.get(), type, &run.status, target, 0.0, 0, 0, nullptr, settings));
    run.built = out != nullptr;
    if (out)
        run.result = mstest::SurfaceToIndexed(*out);
    return run;
}

Outcome SimplifyPlain(const IndexedMesh& input, int type, int target)
{
    auto surface = mstest::MakeSurface(input);
    Outcome run;
    std::unique_ptr<G3Surface> out(
        QSlimSimplifierAdapter(surface.get(), type, &run.status, target, 0.0, 0, 0, nullptr));
    run.built = out != nullptr;
    if (out)
        run.result = mstest::SurfaceToIndexed(*out);
    return run;
}

double Ulp(double x)
{
    return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
}

bool SameBits(const IndexedMesh& a, const IndexedMesh& b)
{
    if (a.triangles != b.triangles || a.positions.size() != b.positions.size())
        return false;
    for (std::size_t i = 0; i < a.positions.size(); ++i)
        if (a.positions[i].x != b.positions[i].x || a.positions[i].y != b.positions[i].y ||
            a.positions[i].z != b.positions[i].z)
            return false;
    return true;
}

constexpr QSlimSettings kStandard{static_cast<int>(sizeof(QSlimSettings)), QSLIM_QUALITY_STANDARD};
constexpr QSlimSettings kBest{static_cast<int>(sizeof(QSlimSettings)), QSLIM_QUALITY_BEST};

TEST(QualitySetting, StandardAndNoSettingsGiveThePlainEntryPointsResultExactly)
{
    const IndexedMesh shapes[] = {mstest::MakeSmoothBlob(8), mstest::MakeWavyGrid(12, 12)};
    for (const IndexedMesh& shape : shapes) {
        for (int type : {1, 2, 4}) {
            const int target = static_cast<int>(shape.triangles.size()) / 5;
            const Outcome plain = SimplifyPlain(shape, type, target);
            ASSERT_TRUE(plain.built);
            for (const QSlimSettings* settings :
                 {&kStandard, static_cast<const QSlimSettings*>(nullptr)}) {
                const Outcome with = SimplifyWith(shape, type, target, settings);
                EXPECT_EQ(with.status, plain.status);
                EXPECT_TRUE(SameBits(with.result, plain.result)) << "type " << type;
            }
        }
    }
}

TEST(QualitySetting, UnreadableSettingsFailWithoutTouchingTheSurface)
{
    const int size = static_cast<int>(sizeof(QSlimSettings));
    const QSlimSettings bad[] = {{size, 2},
                                 {size, -1},
                                 {0, QSLIM_QUALITY_BEST},
                                 {size + 8, QSLIM_QUALITY_STANDARD},
                                 {size - 4, 0}};
    for (const QSlimSettings& settings : bad) {
        auto surface = mstest::MakeSurface(mstest::MakeGrid(3, 3));
        int status = -1;
        EXPECT_EQ(QSlimSimplifierAdapterWithSettings(surface.get(), 1, &status, 4, 0.0, 0, 0,
                                                     nullptr, &settings),
                  nullptr);
        EXPECT_EQ(status, 0) << settings.structSize << " " << settings.quality;
        EXPECT_EQ(surface->GetEdgeCount(), 0) << "the surface was not updated";
        EXPECT_EQ(QSlimSimplifierAdapterWithSettings(surface.get(), 1, nullptr, 4, 0.0, 0, 0,
                                                     nullptr, &settings),
                  nullptr)
            << "no status word either";
    }
}

// Root mean square of the distance from the unit sphere over the result's vertices, side
// midpoints and triangle centroids: how far the simplified surface lies from the true one.
double SphereDeviation(const IndexedMesh& mesh)
{
    double sum = 0.0;
    int count = 0;
    const auto add = [&](double x, double y, double z) {
        const double d = std::sqrt(x * x + y * y + z * z) - 1.0;
        sum += d * d;
        ++count;
    };
    for (const auto& t : mesh.triangles) {
        const MO::Vec4* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = &mesh.positions[static_cast<std::size_t>(t[static_cast<std::size_t>(k)])];
        add(p[0]->x, p[0]->y, p[0]->z);
        for (int k = 0; k < 3; ++k) {
            const MO::Vec4& a = *p[k];
            const MO::Vec4& b = *p[(k + 1) % 3];
            add(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
        }
        add((p[0]->x + p[1]->x + p[2]->x) / 3.0, (p[0]->y + p[1]->y + p[2]->y) / 3.0,
            (p[0]->z + p[1]->z + p[2]->z) / 3.0);
    }
    return std::sqrt(sum / count);
}

TEST(QualitySetting, BestLiesCloserToTheSphereThanStandard)
{
    const IndexedMesh sphere = mstest::MakeSphere(32, 64);
    const int target = static_cast<int>(sphere.triangles.size()) / 10;
    const Outcome standard = SimplifyWith(sphere, 2, target, &kStandard);
    const Outcome best = SimplifyWith(sphere, 2, target, &kBest);
    ASSERT_TRUE(standard.built);
    ASSERT_TRUE(best.built);
    EXPECT_EQ(best.status, 1);
    EXPECT_LE(best.result.triangles.size(), static_cast<std::size_t>(target));
    EXPECT_GE(best.result.triangles.size() + 2, static_cast<std::size_t>(target));
    const double standardDeviation = SphereDeviation(standard.result);
    const double bestDeviation = SphereDeviation(best.result);
    EXPECT_LT(bestDeviation, 0.8 * standardDeviation)
        << "best " << bestDeviation << ", standard " << standardDeviation;
}

// Coordinates on a 2^-20 grid, so that moving a copy by up to 1e7 or scaling it by 1000 is
// exact.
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

// Best's thresholds are ratios, so a copy of a mesh in other units or far from the origin
// simplifies alike. Scaling by a power of two changes no rounding, and moving a mesh on a coarse
// grid moves its local frame exactly: both give the same triangles, positions exactly scaled (or
// within the rounding of the move back). A decimal scale rounds the input itself and every step
// after, so near-equal costs may be taken in another order (a sphere far from the origin in small
// units starts with noise of 1e-7 of its radius); there the result must be as close to the true
// surface as at unit scale, within a tenth.
TEST(QualitySetting, BestGivesTheSameTrianglesUnderPowerOfTwoScalesAndMoves)
{
    struct Move {
        double scale;
        double offset;
    };
    const Move moves[] = {{0.0009765625, 0.0}, {1024.0, 0.0}, {1.0, 1e6}, {1024.0, 1e6}};
    const IndexedMesh shapes[] = {Quantized(mstest::MakeSmoothBlob(8)),
                                  Quantized(mstest::MakeWavyGrid(12, 12))};
    for (const IndexedMesh& shape : shapes) {
        for (int type : {1, 2}) {
            const int target = static_cast<int>(shape.triangles.size()) / 5;
            const Outcome base = SimplifyWith(shape, type, target, &kBest);
            ASSERT_TRUE(base.built);
            for (const Move& move : moves) {
                SCOPED_TRACE("type " + std::to_string(type) + " scale " +
                             std::to_string(move.scale) + " offset " + std::to_string(move.offset));
                const MO::Vec4 offset{move.offset, -move.offset, move.offset, 1.0};
                const Outcome moved = SimplifyWith(mstest::Transformed(shape, move.scale, offset),
                                                   type, target, &kBest);
                ASSERT_EQ(moved.result.triangles, base.result.triangles);
                ASSERT_EQ(moved.result.positions.size(), base.result.positions.size());
                // Zero without a move: the local frame then needs no rounding at all.
                const double tolerance =
                    move.offset == 0.0 ? 0.0 : 2.0 * Ulp(move.offset + 2.0 * move.scale);
                for (std::size_t i = 0; i < base.result.positions.size(); ++i) {
                    const MO::Vec4& p = base.result.positions[i];
                    const MO::Vec4& q = moved.result.positions[i];
                    EXPECT_NEAR(q.x - offset.x, p.x * move.scale, tolerance) << i;
                    EXPECT_NEAR(q.y - offset.y, p.y * move.scale, tolerance) << i;
                    EXPECT_NEAR(q.z - offset.z, p.z * move.scale, tolerance) << i;
                }
            }
        }
    }
}

TEST(QualitySetting, BestIsAsCloseToTheSurfaceInAnyUnitAndPlace)
{
    const IndexedMesh sphere = mstest::MakeSphere(24, 48);
    const int target = static_cast<int>(sphere.triangles.size()) / 10;
    const Outcome base = SimplifyWith(sphere, 2, target, &kBest);
    ASSERT_TRUE(base.built);
    const double baseDeviation = SphereDeviation(base.result);
    for (double scale : {1e-3, 1e3}) {
        for (double offset : {0.0, 1e6}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " offset " + std::to_string(offset));
            const MO::Vec4 move{offset, offset, -offset, 1.0};
            const Outcome moved =
                SimplifyWith(mstest::Transformed(sphere, scale, move), 2, target, &kBest);
            ASSERT_TRUE(moved.built);
            EXPECT_EQ(moved.result.triangles.size(), base.result.triangles.size());
            const IndexedMesh back = mstest::Transformed(
                mstest::Transformed(moved.result, 1.0, MO::Vec4{-offset, -offset, offset, 1.0}),
                1.0 / scale, MO::Vec4{0.0, 0.0, 0.0, 1.0});
            EXPECT_NEAR(SphereDeviation(back), baseDeviation, 0.1 * baseDeviation);
        }
    }
}

// An open faceted sheet like a machined part: a profile in x-z of nearly straight runs with
// steps of 0.011 (coordinates on a coarse grid), drawn out 130 units along y. Every strip between
// two profile points is flat, so a tenth of the triangles can hold the sheet exactly.
struct FacetedSheet {
    std::vector<std::array<double, 2>> profile;  // (x, z)
    IndexedMesh mesh;
};

FacetedSheet MakeFacetedSheet()
{
    constexpr int kProfilePoints = 24;
    constexpr int kStations = 30;
    FacetedSheet sheet;
    for (int i = 0; i < kProfilePoints; ++i)
        sheet.profile.push_back({-3.0 + 0.25 * i, 2.0 + 0.011 * ((i / 3) % 2) + 0.002 * (i / 7)});
    for (int s = 0; s < kStations; ++s)
        for (const auto& xz : sheet.profile)
            sheet.mesh.positions.push_back(
                MO::Vec4{xz[0], 13.0 + 130.0 * s / (kStations - 1), xz[1], 1.0});
    for (int s = 0; s + 1 < kStations; ++s) {
        for (int i = 0; i + 1 < kProfilePoints; ++i) {
            const int a = s * kProfilePoints + i;
            const int b = a + kProfilePoints;
            sheet.mesh.triangles.push_back({a, a + 1, b + 1});
            sheet.mesh.triangles.push_back({a, b + 1, b});
        }
    }
    return sheet;
}

// Distance from (x, z) to the profile polyline.
double DistanceToProfile(const FacetedSheet& sheet, double x, double z)
{
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < sheet.profile.size(); ++i) {
        const auto& p = sheet.profile[i];
        const auto& q = sheet.profile[i + 1];
        const double dx = q[0] - p[0];
        const double dz = q[1] - p[1];
        const double t =
            std::clamp(((x - p[0]) * dx + (z - p[1]) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
        least = std::min(least, std::hypot(x - p[0] - t * dx, z - p[1] - t * dz));
    }
    return least;
}

// The largest distance from the sheet of points spread over every triangle of result.
double LargestDistanceFromSheet(const FacetedSheet& sheet, const IndexedMesh& result)
{
    double largest = 0.0;
    for (const auto& t : result.triangles) {
        const MO::Vec4* p[3] = {&result.positions[t[0]], &result.positions[t[1]],
                                &result.positions[t[2]]};
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; i + j <= 4; ++j) {
                const double u = i / 4.0;
                const double v = j / 4.0;
                const double w = 1.0 - u - v;
                largest = std::max(largest,
                                   DistanceToProfile(sheet, u * p[0]->x + v * p[1]->x + w * p[2]->x,
                                                     u * p[0]->z + v * p[1]->z + w * p[2]->z));
            }
        }
    }
    return largest;
}

// The faceted sheet at a tenth keeps to its facets in best quality, its open border kept. Heavy
// constraint planes once made the costs of every pair near the border rounding noise, larger
// than the cost of cutting across a step, so the sheet lost its steps near the ends.
TEST(QualitySetting, BestKeepsAFacetedSheetOnItsFacets)
{
    const FacetedSheet sheet = MakeFacetedSheet();
    const int target = static_cast<int>(sheet.mesh.triangles.size()) / 10;
    const Outcome best = SimplifyWith(sheet.mesh, 2, target, &kBest);
    ASSERT_TRUE(best.built);
    EXPECT_EQ(best.status, 1);
    EXPECT_LE(best.result.triangles.size(), static_cast<std::size_t>(target));
    EXPECT_LT(LargestDistanceFromSheet(sheet, best.result), 1e-9);
}

}  // namespace
