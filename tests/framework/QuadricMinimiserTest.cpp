// The quadric's own minimiser as a contraction target: taken only where it is well defined and
// near the pair.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/Quadric.h"
#include "framework/QuadricMinimiser.h"

namespace {

using MO::Mat4;
using MO::Vec4;

// Sum of the quadrics of unit planes through point c with the given normals, each weighted.
Mat4 PlanesThrough(const Vec4& c, const std::vector<Vec4>& normals, double weight = 1.0)
{
    Mat4 q;
    for (const Vec4& n : normals) {
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const Vec4 plane{n.x / length, n.y / length, n.z / length,
                         -(n.x * c.x + n.y * c.y + n.z * c.z) / length};
        Mat4 one = MO::QuadricOfPlane(plane);
        MO::Mat4Scale(one, weight);
        MO::Mat4AddInPlace(q, one);
    }
    return q;
}

const std::vector<Vec4> kCorner = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

struct MinimiserCase {
    const char* name;
    Mat4 quadric;
    Vec4 p0;
    Vec4 p1;
    bool found;
    Vec4 expected;
};

class QuadricMinimiserTest : public ::testing::TestWithParam<MinimiserCase> {};

TEST_P(QuadricMinimiserTest, FindsTheMinimiserOnlyWhereTrustworthy)
{
    const MinimiserCase& c = GetParam();
    Vec4 out{7, 7, 7, 1};
    ASSERT_EQ(MO::FindQuadricMinimiser(c.quadric, c.p0, c.p1, out), c.found);
    if (!c.found) {
        EXPECT_EQ(out.x, 7.0) << "left alone";
        return;
    }
    const double tolerance = 1e-9 * (1.0 + std::fabs(c.expected.x) + std::fabs(c.expected.y));
    EXPECT_NEAR(out.x, c.expected.x, tolerance);
    EXPECT_NEAR(out.y, c.expected.y, tolerance);
    EXPECT_NEAR(out.z, c.expected.z, tolerance);
    EXPECT_EQ(out.w, 1.0);
}

const Vec4 kAt{0.3, 0.6, 0.1, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, QuadricMinimiserTest,
    ::testing::Values(
        // Three planes meeting at a corner between the vertices: the corner itself.
        MinimiserCase{"Corner", PlanesThrough(kAt, kCorner), {0, 0, 0, 1}, {1, 1, 0, 1}, true, kAt},
        // Conditioning is relative: the same corner with tiny or huge weights, and in tiny or
        // huge units.
        MinimiserCase{"TinyWeights",
                      PlanesThrough(kAt, kCorner, 1e-12),
                      {0, 0, 0, 1},
                      {1, 1, 0, 1},
                      true,
                      kAt},
        MinimiserCase{"HugeWeights",
                      PlanesThrough(kAt, kCorner, 1e12),
                      {0, 0, 0, 1},
                      {1, 1, 0, 1},
                      true,
                      kAt},
        MinimiserCase{"TinyUnits",
                      PlanesThrough(Vec4{3e-7, 6e-7, 1e-7, 1}, kCorner),
                      {0, 0, 0, 1},
                      {1e-6, 1e-6, 0, 1},
                      true,
                      Vec4{3e-7, 6e-7, 1e-7, 1}},
        MinimiserCase{"HugeUnits",
                      PlanesThrough(Vec4{3e5, 6e5, 1e5, 1}, kCorner),
                      {0, 0, 0, 1},
                      {1e6, 1e6, 0, 1},
                      true,
                      Vec4{3e5, 6e5, 1e5, 1}},
        // One plane (a flat region) and two (a crease): no single point, so no minimiser.
        MinimiserCase{
            "Flat", PlanesThrough(kAt, {{0, 0, 1, 0}}), {0, 0, 0, 1}, {1, 1, 0, 1}, false, {}},
        MinimiserCase{"Crease",
                      PlanesThrough(kAt, {{1, 0, 1, 0}, {-1, 0, 1, 0}}),
                      {0, 0, 0, 1},
                      {1, 1, 0, 1},
                      false,
                      {}},
        // Nearly a crease: the third plane is too weak to fix a point reliably.
        MinimiserCase{"NearlyACrease",
                      [] {
                          Mat4 q = PlanesThrough(kAt, {{1, 0, 1, 0}, {-1, 0, 1, 0}});
                          Mat4AddInPlace(q, PlanesThrough(kAt, {{0, 1, 0, 0}}, 1e-8));
                          return q;
                      }(),
                      {0, 0, 0, 1},
                      {1, 1, 0, 1},
                      false,
                      {}},
        // A corner far from a short pair: the pair would jump away.
        MinimiserCase{"FarFromThePair",
                      PlanesThrough(Vec4{5, 5, 5, 1}, kCorner),
                      {0, 0, 0, 1},
                      {0.5, 0, 0, 1},
                      false,
                      {}},
        MinimiserCase{"CoincidentVertices", PlanesThrough(kAt, kCorner), kAt, kAt, false, {}},
        MinimiserCase{"ZeroQuadric", Mat4{}, {0, 0, 0, 1}, {1, 1, 0, 1}, false, {}}),
    [](const ::testing::TestParamInfo<MinimiserCase>& param) { return param.param.name; });

}  // namespace
