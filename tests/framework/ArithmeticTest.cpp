/*
 * Checks the framework's vector, plane, matrix and golden-section routines against hand-worked
 * numbers. Vector and plane results come back through out-parameters, so the checks pre-fill them
 * to show which components each routine writes. The matrix test chains entry-wise operations, so
 * each expected value follows from the step before. The search tests pass a Recorder through the
 * void* context, which logs every evaluation point so call counts, starting points and tie
 * handling can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/GoldenSectionSearch.h"
#include "framework/Mat4.h"
#include "framework/Vec4.h"

namespace {

using MO::Vec4;

// Compares all four components exactly, w included, so a test can show whether w was kept or set.
void ExpectVec(const Vec4& v, double x, double y, double z, double w)
{
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
    EXPECT_DOUBLE_EQ(v.w, w);
}

TEST(VectorTest, CrossProductOrientation)
{
    // w is pre-set to 42 so the expectation proves Cross3 writes only x, y and z.
    Vec4 out{0, 0, 0, 42};
    MO::Cross3({1, 0, 0, 0}, {0, 1, 0, 0}, out);
    ExpectVec(out, 0, 0, 1, 42);  // w untouched
    // Swapping the operands reverses orientation: y cross x gives -z.
    MO::Cross3({0, 1, 0, 0}, {1, 0, 0, 0}, out);
    ExpectVec(out, 0, 0, -1, 42);
}

TEST(VectorTest, SumAndDifferenceAlwaysMarkPoints)
{
    Vec4 out;
    // Both results expect w = 1 whatever the inputs' w; in the Add case, inputs with w 0 and 7
    // still give 1, not 7.
    ExpectVec(MO::Vec4Sub(out, {5, 7, 9, 1}, {1, 2, 3, 1}), 4, 5, 6, 1);
    ExpectVec(MO::Vec4Add(out, {5, 7, 9, 0}, {1, 2, 3, 7}), 6, 9, 12, 1);
}

TEST(VectorTest, LengthIgnoresWAndDotUsesIt)
{
    // 3, 4, 12 gives sqrt(9 + 16 + 144) = 13, and a w of 100 would change that if it counted. Dot4
    // does count w: 5 + 12 + 21 + 32 = 70.
    EXPECT_DOUBLE_EQ(MO::Length3({3, 4, 12, 100}), 13);
    EXPECT_DOUBLE_EQ(MO::Length3({0, 0, 0, 1}), 0);
    EXPECT_DOUBLE_EQ(MO::Dot4({1, 2, 3, 4}, {5, 6, 7, 8}), 70);
}

struct PlaneCase {
    const char* name;
    Vec4 p0, p1, p2;
    Vec4 expected;
};

class PlaneFromPointsTest : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneFromPointsTest, GivesUnitPlaneOrZero)
{
    const PlaneCase& c = GetParam();
    // Pre-filled with 9s, so a degenerate case passes only if PlaneFromPoints actively writes
    // zeros.
    Vec4 plane{9, 9, 9, 9};
    MO::PlaneFromPoints(c.p0, c.p1, c.p2, plane);
    ExpectVec(plane, c.expected.x, c.expected.y, c.expected.z, c.expected.w);
}

// Expected planes satisfy n·p + d = 0. For Offset, z = 5 gives (0, 0, 1, -5). For
// ClockwiseFlipsSign, the reversed winding turns the normal to -z, so d = 2. The needle (height
// 1e-7 over length 1) gives zeros, while a well-shaped triangle of side 1e-5 still gives a unit
// plane. IgnoresW matches Offset despite w of 0, 3 and -2.
INSTANTIATE_TEST_SUITE_P(
    Planes, PlaneFromPointsTest,
    ::testing::Values(
        PlaneCase{"ThroughOrigin", {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}},
        PlaneCase{"Offset", {0, 0, 5, 1}, {1, 0, 5, 1}, {0, 1, 5, 1}, {0, 0, 1, -5}},
        PlaneCase{"Collinear", {0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}, {0, 0, 0, 0}},
        PlaneCase{"ClockwiseFlipsSign", {0, 0, 2, 1}, {0, 1, 2, 1}, {1, 0, 2, 1}, {0, 0, -1, 2}},
        PlaneCase{"NeedleIsZero", {0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 1e-7, 0, 1}, {0, 0, 0, 0}},
        PlaneCase{"TinyButWellShaped",
                  {0, 0, 1e-5, 1},
                  {1e-5, 0, 1e-5, 1},
                  {0, 1e-5, 1e-5, 1},
                  {0, 0, 1, -1e-5}},
        PlaneCase{"IgnoresW", {0, 0, 5, 0}, {1, 0, 5, 3}, {0, 1, 5, -2}, {0, 0, 1, -5}}),
    [](const ::testing::TestParamInfo<PlaneCase>& param) { return param.param.name; });

TEST(MatrixTest, EntryWiseOperationsAndProduct)
{
    MO::Mat4 a;
    MO::Mat4 b;
    // a holds 0..15 and b holds 100 + 2i, so every sum entry is 100 + 3i.
    for (int i = 0; i < 16; ++i) {
        a.m[i] = i;
        b.m[i] = 100 + 2 * i;
    }
    MO::Mat4 sum;
    MO::Mat4Add(a, b, sum);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sum.m[i], 100 + 3 * i);
    MO::Mat4SubInPlace(sum, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sum.m[i], i);
    // Adding a back makes each entry 2i, and halving returns it to i, so the same check also
    // covers Mat4Scale.
    MO::Mat4AddInPlace(sum, a);
    MO::Mat4Scale(sum, 0.5);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sum.m[i], i);

    // Row-major: out_i = sum_j M(i, j) v_j.
    Vec4 out;
    // Multiplying by (1, 0, 0, 0) picks column 0 of the row-major data: entries 0, 4, 8 and 12.
    MO::Mat4MulVec(a, {1, 0, 0, 0}, out);
    ExpectVec(out, 0, 4, 8, 12);
    // With all ones, each output is a row sum: 0+1+2+3 = 6, 4..7 = 22, 8..11 = 38, 12..15 = 54.
    MO::Mat4MulVec(a, {1, 1, 1, 1}, out);
    ExpectVec(out, 6, 22, 38, 54);
}

TEST(MatrixTest, QuadricErrorIsSquaredPlaneDistance)
{
    // The quadric of the plane z = 2 gives the squared distance to it.
    const double plane[4] = {0, 0, 1, -2};
    MO::Mat4 q;
    // q is the outer product of the plane with itself, so p·(q p) equals (plane·p) squared.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q.m[4 * i + j] = plane[i] * plane[j];
    const Vec4 p{3, -1, 5, 1};
    Vec4 qp;
    MO::Mat4MulVec(q, p, qp);
    // For p = (3, -1, 5, 1), plane·p = 5 - 2 = 3, and its square is 9.
    EXPECT_DOUBLE_EQ(MO::Dot4(p, qp), 9.0);
}

struct Recorder {
    std::vector<double> calls;
    double centre = 0.0;
    bool constant = false;
};

// Has the evaluator shape the search expects: it logs t, then returns 1 when constant is set, else
// (t - centre) squared.
double Evaluate(double t, void* ctx)
{
    auto* r = static_cast<Recorder*>(ctx);
    r->calls.push_back(t);
    return r->constant ? 1.0 : (t - r->centre) * (t - r->centre);
}

TEST(GoldenSectionSearchTest, FindsTheMinimumOfAParabola)
{
    Recorder r;
    r.centre = 0.3;
    double a = 0.0;
    double b = 1.0;
    // a and b are narrowed in place; on success the bracket is shorter than the tolerance and
    // centred on the minimum.
    EXPECT_TRUE(MO::GoldenSectionSearch(a, b, 1e-6, Evaluate, &r));
    EXPECT_LT(b - a, 1e-6);
    EXPECT_NEAR(0.5 * (a + b), 0.3, 1e-6);
    // Two first evaluations, then one per iteration; about 30 iterations for a factor 1e-6.
    EXPECT_GT(r.calls.size(), 25u);
    EXPECT_LT(r.calls.size(), 35u);
    // The first two points sit at the golden fractions of the interval, lower one first.
    EXPECT_NEAR(r.calls[0], (3.0 - std::sqrt(5.0)) / 2.0, 1e-15);
    EXPECT_NEAR(r.calls[1], 1.0 - (3.0 - std::sqrt(5.0)) / 2.0, 1e-15);
}

TEST(GoldenSectionSearchTest, NarrowIntervalIsLeftAlone)
{
    Recorder r;
    double a = 2.0;
    double b = 2.0 + 5e-7;
    // The interval of 5e-7 is already under the 1e-6 tolerance, so the search returns without
    // evaluating and leaves a and b exactly as given.
    MO::GoldenSectionSearch(a, b, 1e-6, Evaluate, &r);
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, 2.0 + 5e-7);
    EXPECT_TRUE(r.calls.empty());
}

TEST(GoldenSectionSearchTest, TiesMoveTheUpperEndDown)
{
    Recorder r;
    r.constant = true;
    double a = 0.0;
    double b = 1.0;
    // Every value is 1, so each comparison ties; the expectations show a tie keeps the lower part,
    // with b shrinking toward a = 0.
    MO::GoldenSectionSearch(a, b, 1e-6, Evaluate, &r);
    EXPECT_EQ(a, 0.0) << "a constant function never moves the lower end";
    EXPECT_LT(b, 1e-6);
}

}  // namespace
