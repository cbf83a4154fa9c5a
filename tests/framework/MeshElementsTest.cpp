/*
 * Tests the triangle element through the minimal TestTri and TestVertex. It covers the unit normal
 * computed from three positioned corners, including zero for flat or degenerate triangles, plus
 * index storage and neighbour links. ComputeNormal returns a pointer to the triangle's stored
 * normal, so GetNormal must hand back the same address.
 */
#include <gtest/gtest.h>

#include <list>

#include "TestFamily.h"

namespace {

// The test family's minimal elements: the framework's shared parts under test, nothing of a
// real family.
using mstest::TestTri;
using mstest::TestVertex;

struct NormalCase {
    const char* name;
    MO::Vec4 p0, p1, p2;
    MO::Vec4 expected;
};

class TriangleNormalTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(TriangleNormalTest, ComputesUnitNormalOrZero)
{
    const NormalCase& c = GetParam();
    TestVertex v[3];
    v[0].SetPosition(c.p0);
    v[1].SetPosition(c.p1);
    v[2].SetPosition(c.p2);
    TestTri t;
    t.SetVertex0(&v[0]);
    t.SetVertex1(&v[1]);
    t.SetVertex2(&v[2]);
    const MO::Vec4* n = t.ComputeNormal();
    // The result points at the stored normal, the same one GetNormal returns.
    EXPECT_EQ(n, t.GetNormal());
    EXPECT_NEAR(n->x, c.expected.x, 1e-15);
    EXPECT_NEAR(n->y, c.expected.y, 1e-15);
    EXPECT_NEAR(n->z, c.expected.z, 1e-15);
    // w is compared exactly; every case expects 1, which ComputeNormal leaves as it was stored.
    EXPECT_EQ(n->w, c.expected.w);
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, TriangleNormalTest,
    ::testing::Values(
        NormalCase{
            "CounterClockwiseFacesViewer", {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        NormalCase{"ClockwiseFacesAway", {0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, -1, 1}},
        NormalCase{"LargeTriangleIsNormalised",
                   {0, 0, 0, 1},
                   {0, 500, 0, 1},
                   {0, 0, 300, 1},
                   {1, 0, 0, 1}},
        NormalCase{"CoincidentCorners", {1, 2, 3, 1}, {1, 2, 3, 1}, {4, 5, 6, 1}, {0, 0, 0, 1}},
        NormalCase{"CollinearCorners", {0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}, {0, 0, 0, 1}},
        // Flatness is judged against the triangle's own size, not in absolute units.
        NormalCase{"NeedleIsFlat", {0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 1e-7, 0, 1}, {0, 0, 0, 1}},
        NormalCase{
            "TinyButWellShaped", {0, 0, 0, 1}, {1e-5, 0, 0, 1}, {0, 1e-5, 0, 1}, {0, 0, 1, 1}},
        NormalCase{
            "HugeNeedleIsFlat", {0, 0, 0, 1}, {1e6, 0, 0, 1}, {2e6, 1e-2, 0, 1}, {0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<NormalCase>& param) { return param.param.name; });

TEST(TriangleElementTest, NormalKeepsStoredW)
{
    TestVertex v[3];
    v[1].SetPosition({1, 0, 0, 1});
    v[2].SetPosition({0, 1, 0, 1});
    TestTri t;
    t.SetVertex0(&v[0]);
    t.SetVertex1(&v[1]);
    t.SetVertex2(&v[2]);
    // Pre-sets a normal with junk x, y, z and w = 7, so the check shows only w survives.
    t.SetNormal({9, 9, 9, 7});
    EXPECT_EQ(t.ComputeNormal()->w, 7) << "the fourth component is not written";
}

TEST(TriangleElementTest, IndexAndNeighbourLinks)
{
    TestTri t;
    // A new triangle starts with no neighbours on any of its three sides.
    EXPECT_EQ(t.adjacent[0], nullptr);
    EXPECT_EQ(t.adjacent[1], nullptr);
    EXPECT_EQ(t.adjacent[2], nullptr);
    TestTri other;
    t.adjacent[2] = &other;
    t.SetIndex(42);
    EXPECT_EQ(t.GetIndex(), 42);
    // adjacent holds the neighbour's dual-graph part, and FromGraphNode converts it back to the
    // triangle; null maps to null.
    EXPECT_EQ(MO::TriAbstract::FromGraphNode(t.adjacent[2]), &other)
        << "a link reaches the neighbour through its dual-graph part";
    EXPECT_EQ(MO::TriAbstract::FromGraphNode(nullptr), nullptr);
}

}  // namespace
