// Geometry library: the ear clipper behind Triangulate. The indexed clipper must choose exactly
// the corners that the ring scan chooses, so that every polygon keeps its triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "PolygonShapes.h"
#include "Polykern/EarClipping.h"

namespace {

using namespace host_test;
using polykern_detail::ClipEars;
using polykern_detail::ClipEarsByScan;
using polykern_detail::ClipEarsIndexed;
using polykern_detail::Point2;
using polykern_detail::Triangle;

std::vector<Point2> ToPoints(const std::vector<P2>& outline)
{
    std::vector<Point2> q;
    for (const P2& p : outline) {
        q.push_back({p[0], p[1]});
    }
    return q;
}

struct ShapeFamily {
    const char* name;
    // Makes a polygon of about `corners` corners (at least 4) from a random seed.
    std::function<std::vector<P2>(int corners, unsigned seed)> make;
};

void PrintTo(const ShapeFamily& f, std::ostream* os)
{
    *os << f.name;
}

// Rounds onto a grid of step 1/8, which makes corners coincide and triples collinear.
std::vector<P2> Snapped(std::vector<P2> pts)
{
    for (P2& p : pts) {
        p = {std::round(p[0] * 8.0) / 8.0, std::round(p[1] * 8.0) / 8.0};
    }
    return pts;
}

const ShapeFamily kFamilies[] = {
    {"Convex", [](int n, unsigned) { return ConvexOutline(n); }},
    {"Star", [](int n, unsigned s) { return StarOutline(n / 2, 1.0, 0.3 + 0.1 * (s % 7)); }},
    {"RandomStar", [](int n, unsigned s) { return RandomStarOutline(n, s); }},
    {"SnappedRandomStar", [](int n, unsigned s) { return Snapped(RandomStarOutline(n, s)); }},
    {"Comb", [](int n, unsigned) { return CombOutline(std::max(1, n / 4)); }},
    {"Spiral", [](int n, unsigned) { return SpiralOutline(std::max(4, n)); }},
    {"SawNearlyTouchingItsBase", [](int n, unsigned) { return SawOutline(std::max(4, n), 1e-9); }},
    {"SubdividedSquare", [](int n, unsigned) { return SubdividedSquareOutline(std::max(4, n)); }},
    {"RandomTangle", [](int n, unsigned s) { return TangleOutline(n, s, 0); }},
    {"LatticeTangle", [](int n, unsigned s) { return TangleOutline(n, s, 4); }},
    {"OnePoint",
     [](int n, unsigned) {
         return std::vector<P2>(static_cast<std::size_t>(n), {1, 2});
     }},
    {"Collinear",
     [](int n, unsigned s) {
         std::vector<P2> pts = TangleOutline(n, s, 0);
         for (P2& p : pts) {
             p[1] = 2.0 * p[0];
         }
         return pts;
     }},
};

class EarClippingAgreementTest : public ::testing::TestWithParam<ShapeFamily> {};

// Both clippers on many sizes and seeds, in both windings (a clockwise ring has reflex corners
// where the counter-clockwise one has convex ones, which exercises the fallback choices).
TEST_P(EarClippingAgreementTest, IndexedClipperChoosesTheScansCorners)
{
    const ShapeFamily& family = GetParam();
    std::mt19937 random(1234);
    for (int round = 0; round < 120; ++round) {
        const int corners = 4 + static_cast<int>(random() % (round % 20 == 0 ? 400 : 60));
        const unsigned seed = static_cast<unsigned>(random());
        std::vector<Point2> q = ToPoints(family.make(corners, seed));
        if (q.size() < 4) {
            continue;
        }
        if (round % 2 == 1) {
            std::reverse(q.begin(), q.end());
        }
        const std::vector<Triangle> scanned = ClipEarsByScan(q);
        ASSERT_EQ(scanned.size(), q.size() - 2);
        ASSERT_EQ(ClipEarsIndexed(q), scanned)
            << family.name << ", " << q.size() << " corners, seed " << seed << ", round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EarClippingAgreementTest, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<ShapeFamily>& p) {
                             return std::string(p.param.name);
                         });

// A convex polygon of up to 1,024 corners is cut into the fan from its last corner.
TEST(EarClippingTest, ConvexPolygonGivesTheFanFromItsLastCorner)
{
    for (const int n : {4, 5, 24, 25, 1000, 1024}) {
        std::vector<Triangle> expected;
        for (int k = 0; k + 3 < n; ++k) {
            expected.push_back({n - 1, k, k + 1});
        }
        expected.push_back({n - 3, n - 2, n - 1});
        EXPECT_EQ(ClipEars(ToPoints(ConvexOutline(n))), expected) << n << " corners";
    }
}

// Above 1,024 corners a convex polygon is clipped in sweeps taking every other corner: a
// manifold disc in which no corner has more than 2 log2(n) + 2 triangles (a fan gave one corner
// n - 2 of them).
TEST(EarClippingTest, LargeConvexPolygonIsClippedInSweeps)
{
    for (const int n : {1025, 1026, 4099, 20000}) {
        SCOPED_TRACE(std::to_string(n) + " corners");
        const std::vector<Triangle> triangles = ClipEars(ToPoints(ConvexOutline(n)));
        ASSERT_EQ(triangles.size(), static_cast<std::size_t>(n - 2));
        EXPECT_EQ(triangles[0], (Triangle{n - 1, 0, 1}));
        EXPECT_EQ(triangles[1], (Triangle{1, 2, 3}));
        EXPECT_EQ(triangles[2], (Triangle{3, 4, 5}));
        EXPECT_EQ(ManifoldDiscFault(n, triangles), "");
        std::vector<int> valence(static_cast<std::size_t>(n), 0);
        int most = 0;
        for (const Triangle& t : triangles) {
            for (const int corner : t) {
                most = std::max(most, ++valence[static_cast<std::size_t>(corner)]);
            }
        }
        EXPECT_LE(most, 2 * static_cast<int>(std::ceil(std::log2(n))) + 2);
    }
}

// The ring scan sweeps alike above 1,024 corners: both clippers choose the same corners.
TEST(EarClippingTest, BothClippersSweepAlikeAboveTheFanLimit)
{
    const std::vector<std::vector<P2>> shapes = {ConvexOutline(1100), StarOutline(560, 1.0, 0.8),
                                                 RandomStarOutline(1030, 11)};
    for (const std::vector<P2>& shape : shapes) {
        const std::vector<Point2> q = ToPoints(shape);
        ASSERT_GT(q.size(), 1024u);
        EXPECT_EQ(ClipEarsIndexed(q), ClipEarsByScan(q)) << q.size() << " corners";
    }
}

struct QuadCase {
    const char* name;
    std::vector<Point2> q;
    std::vector<Triangle> triangles;
};

void PrintTo(const QuadCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarClippingQuadTest : public ::testing::TestWithParam<QuadCase> {};

// How quads are split, pinned: every surface of quads depends on it.
TEST_P(EarClippingQuadTest, SplitIsPinned)
{
    EXPECT_EQ(ClipEars(GetParam().q), GetParam().triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Quads, EarClippingQuadTest,
    ::testing::Values(
        // Corner 0 is an ear.
        QuadCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{3, 0, 1}, {1, 2, 3}}},
        // Corner 0 is reflex, so corner 1 goes first.
        QuadCase{"DartReflexAt0", {{0.5, 1}, {0, 0}, {2, 1}, {0, 2}}, {{0, 1, 2}, {0, 2, 3}}},
        QuadCase{"DartReflexAt3", {{0, 0}, {2, 1}, {0, 2}, {0.5, 1}}, {{3, 0, 1}, {1, 2, 3}}},
        // Corner 1 is flat: clipping it would leave a zero-area triangle.
        QuadCase{"FlatCorner", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, {{3, 0, 1}, {1, 2, 3}}}),
    [](const ::testing::TestParamInfo<QuadCase>& p) { return p.param.name; });

TEST(EarClippingTest, ManifoldDiscCheckFindsFaults)
{
    // A square's two halves, then the same with one half flipped and with a triangle missing.
    EXPECT_EQ(ManifoldDiscFault(4, {{3, 0, 1}, {1, 2, 3}}), "");
    EXPECT_NE(ManifoldDiscFault(4, {{3, 0, 1}, {3, 2, 1}}), "");
    EXPECT_NE(ManifoldDiscFault(4, {{3, 0, 1}}), "");
    EXPECT_NE(ManifoldDiscFault(4, {{0, 1, 2}, {1, 2, 3}}), "");
    // A hexagon's fan from corner 0, its triangles in any order and rotation.
    EXPECT_EQ(ManifoldDiscFault(6, {{0, 1, 2}, {2, 3, 0}, {4, 5, 0}, {0, 3, 4}}), "");
    EXPECT_NE(ManifoldDiscFault(6, {{0, 1, 2}, {2, 3, 0}, {4, 5, 0}, {0, 4, 3}}), "");
}

}  // namespace
