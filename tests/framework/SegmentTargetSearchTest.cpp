// The contraction target's search along a segment, shared by both families.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "framework/Quadric.h"
#include "framework/SegmentTargetSearch.h"

namespace {

using MO::Mat4;
using MO::Vec4;

// A symmetric quadric: a weighted sum of plane quadrics, as the simplifiers build them.
Mat4 RandomQuadric(std::mt19937& rng)
{
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Mat4 q;
    for (int plane = 0; plane < 4; ++plane) {
        const double p[4] = {value(rng), value(rng), value(rng), value(rng)};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                q.m[4 * i + j] += p[i] * p[j];
    }
    return q;
}

TEST(SegmentTargetSearch, QuadraticInTheFractionIsTheQuadricErrorAlongTheSegment)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    for (int trial = 0; trial < 200; ++trial) {
        const Mat4 q = RandomQuadric(rng);
        const Vec4 origin{coordinate(rng), coordinate(rng), coordinate(rng), 1.0};
        const Vec4 direction{coordinate(rng), coordinate(rng), coordinate(rng), 1.0};
        const MO::SegmentError error(q, origin, direction);
        for (double t : {0.0, 0.25, 0.5, 1.0}) {
            Vec4 p;
            MO::PlaceOnSegment(origin, direction, t, p);
            const double full = MO::QuadricError(q, p);
            EXPECT_NEAR(error.At(t), full, 1e-9 * (1.0 + std::fabs(full))) << "t = " << t;
        }
    }
}

TEST(SegmentTargetSearch, FindsTheLeastErrorOnTheSegmentAndNeverLeavesIt)
{
    // The plane x = 0.3 between vertex0 at x = 0 and vertex1 at x = 1.
    const Mat4 q = MO::QuadricOfPlane(Vec4{1.0, 0.0, 0.0, -0.3});
    const Vec4 origin{0.0, 0.0, 0.0, 1.0};
    EXPECT_NEAR(MO::SegmentTargetFraction(q, origin, Vec4{1.0, 0.0, 0.0, 1.0}), 0.3, 1e-6);
    // The plane lies beyond vertex1: the search stops at the segment's end.
    EXPECT_NEAR(MO::SegmentTargetFraction(q, origin, Vec4{0.1, 0.0, 0.0, 1.0}), 1.0, 1e-6);
    // Coincident vertices: vertex0.
    EXPECT_EQ(MO::SegmentTargetFraction(q, origin, Vec4{0.0, 0.0, 0.0, 1.0}), 0.0);
}

TEST(SegmentTargetSearch, PairTargetLiesOnTheSegmentOrIsTheCoincidentVertex)
{
    const Mat4 q = MO::QuadricOfPlane(Vec4{1.0, 0.0, 0.0, -0.3});
    Vec4 target;
    MO::FindSegmentTarget(q, Vec4{0.0, 2.0, 0.0, 1.0}, Vec4{1.0, 2.0, 0.0, 1.0}, target);
    EXPECT_NEAR(target.x, 0.3, 1e-6);
    EXPECT_EQ(target.y, 2.0);
    EXPECT_EQ(target.w, 1.0);
    // Coincident vertices give vertex0 exactly, the sign of a zero included.
    const Vec4 p{-0.0, 5.0, -0.0, 1.0};
    MO::FindSegmentTarget(q, p, p, target);
    EXPECT_TRUE(std::signbit(target.x));
    EXPECT_TRUE(std::signbit(target.z));
    EXPECT_EQ(target.y, 5.0);
    EXPECT_EQ(target.w, 1.0);
}

struct ExactCase {
    const char* name;
    Mat4 quadric;
    unsigned choices;
    Vec4 expected;  // exactly
};

// The plane x = 0.3 crossing the segment from (0, 2, 0) to (1, 2, 0).
Mat4 PlaneAtThreeTenths()
{
    return MO::QuadricOfPlane(Vec4{1.0, 0.0, 0.0, -0.3});
}

// Heavy planes through vertex0 (0, 2, 0) across the segment, as a border vertex has, and a
// light one away from it: the least error is vertex0 itself.
Mat4 HeldAtVertex0()
{
    Mat4 q = MO::QuadricOfPlane(Vec4{0.0, 0.0, 1.0, -0.5});
    Mat4 held = MO::QuadricOfPlane(Vec4{1.0, 0.0, 0.0, 0.0});
    Mat4Scale(held, 5e9);
    Mat4AddInPlace(q, held);
    return q;
}

class ExactSegmentTargetTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactSegmentTargetTest, LandsExactlyOnTheLeastErrorItMayTake)
{
    const ExactCase& c = GetParam();
    Vec4 target;
    MO::FindExactSegmentTarget(c.quadric, Vec4{0.0, 2.0, 0.0, 1.0}, Vec4{1.0, 2.0, 0.0, 1.0},
                               c.choices, target);
    EXPECT_EQ(target.x, c.expected.x);
    EXPECT_EQ(target.y, c.expected.y);
    EXPECT_EQ(target.z, c.expected.z);
    EXPECT_EQ(target.w, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactSegmentTargetTest,
    ::testing::Values(
        ExactCase{"Inside", PlaneAtThreeTenths(), MO::kAnywhereOnSegment, Vec4{0.3, 2.0, 0.0, 1.0}},
        ExactCase{"OnVertex0", HeldAtVertex0(), MO::kAnywhereOnSegment, Vec4{0.0, 2.0, 0.0, 1.0}},
        // Only the ends allowed: the nearer one to the plane.
        ExactCase{"EndsOnly", PlaneAtThreeTenths(), MO::kAtVertex0 | MO::kAtVertex1,
                  Vec4{0.0, 2.0, 0.0, 1.0}},
        ExactCase{"Vertex1Only", PlaneAtThreeTenths(), MO::kAtVertex1, Vec4{1.0, 2.0, 0.0, 1.0}},
        // The same error all along: the pair meets halfway; with only the ends, vertex0 wins.
        ExactCase{"ZeroQuadric", Mat4{}, MO::kAnywhereOnSegment, Vec4{0.5, 2.0, 0.0, 1.0}},
        ExactCase{"ZeroQuadricEndsOnly", Mat4{}, MO::kAtVertex0 | MO::kAtVertex1,
                  Vec4{0.0, 2.0, 0.0, 1.0}},
        ExactCase{"FlatAlongTheSegment", MO::QuadricOfPlane(Vec4{0.0, 0.0, 1.0, -0.5}),
                  MO::kAnywhereOnSegment, Vec4{0.5, 2.0, 0.0, 1.0}}),
    [](const ::testing::TestParamInfo<ExactCase>& param) { return param.param.name; });

TEST(ExactSegmentTarget, ReachesTheVertexTheSearchOnlyApproaches)
{
    // The search stops a hair beside vertex0; under heavy planes through it that hair costs.
    Vec4 searched;
    Vec4 exact;
    const Vec4 p0{0.0, 2.0, 0.0, 1.0};
    const Vec4 p1{1.0, 2.0, 0.0, 1.0};
    MO::FindSegmentTarget(HeldAtVertex0(), p0, p1, searched);
    MO::FindExactSegmentTarget(HeldAtVertex0(), p0, p1, MO::kAnywhereOnSegment, exact);
    EXPECT_GT(searched.x, 0.0);
    EXPECT_GT(MO::QuadricError(HeldAtVertex0(), searched), 1e-4);
    EXPECT_LT(MO::QuadricError(HeldAtVertex0(), exact),
              MO::QuadricError(HeldAtVertex0(), searched));
    // Coincident vertices: vertex0.
    MO::FindExactSegmentTarget(HeldAtVertex0(), p1, p1, MO::kAnywhereOnSegment, exact);
    EXPECT_EQ(exact.x, 1.0);
    EXPECT_EQ(exact.y, 2.0);
}

}  // namespace
