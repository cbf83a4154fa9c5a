#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "TestFamily.h"
#include "framework/FanRules.h"

namespace {

using mstest::TestTri;
using mstest::TestVertex;

// Triangles by vertex number around vertex 0, the centre. Sides used by two triangles are linked
// as neighbours in the dual graph unless `linkShared` is false (two borders lying on each other).
struct FanCase {
    const char* name;
    std::vector<std::array<int, 3>> tris;
    bool linkShared;
    bool sidesStayManifold;
    bool oneFan;
};

class FanRulesTest : public ::testing::TestWithParam<FanCase> {
protected:
    void Build(const FanCase& c)
    {
        for (auto& v : vertices_)
            v = std::make_unique<TestVertex>();
        for (const auto& corners : c.tris) {
            tris_.push_back(std::make_unique<TestTri>());
            TestTri* t = tris_.back().get();
            for (int k = 0; k < 3; ++k)
                t->vertices[k] = vertices_[corners[k]].get();
            fan_.push_back(t);
        }
        if (!c.linkShared)
            return;
        for (std::size_t i = 0; i < tris_.size(); ++i)
            for (std::size_t j = 0; j < tris_.size(); ++j)
                for (int k = 0; k < 3; ++k)
                    for (int m = 0; m < 3; ++m)
                        if (i != j && SameSide(*tris_[i], k, *tris_[j], m))
                            tris_[i]->adjacent[k] = tris_[j].get();
    }

    static bool SameSide(const TestTri& s, int k, const TestTri& t, int m)
    {
        const MO::VertexAbstract* a = s.vertices[k];
        const MO::VertexAbstract* b = s.vertices[(k + 1) % 3];
        const MO::VertexAbstract* c = t.vertices[m];
        const MO::VertexAbstract* d = t.vertices[(m + 1) % 3];
        return (a == c && b == d) || (a == d && b == c);
    }

    std::array<std::unique_ptr<TestVertex>, 10> vertices_;
    std::vector<std::unique_ptr<TestTri>> tris_;
    MO::TriList fan_;
};

TEST_P(FanRulesTest, JudgesTheFan)
{
    const FanCase& c = GetParam();
    Build(c);
    EXPECT_EQ(MO::FanSidesStayManifold<TestTri>(fan_), c.sidesStayManifold);
    EXPECT_EQ(MO::IsSingleFan<TestTri>(vertices_[0].get(), fan_), c.oneFan);
}

INSTANTIATE_TEST_SUITE_P(
    Fans, FanRulesTest,
    ::testing::Values(
        FanCase{"Empty", {}, true, true, true},
        FanCase{"OneTriangle", {{0, 1, 2}}, true, true, true},
        FanCase{"ClosedFan", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}, true, true, true},
        FanCase{"OpenFan", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, true, true, true},
        // Listed out of order: the chain still joins them.
        FanCase{"OpenFanShuffled", {{0, 3, 4}, {0, 1, 2}, {0, 2, 3}}, true, true, true},
        // Two fans that meet only at the centre.
        FanCase{"BowTie", {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 6}}, true, true, false},
        // Three triangles on the side 0-1.
        FanCase{"SideUsedThreeTimes", {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}, true, false, true},
        // Two triangles on the side 0-1, neither linked across it: two borders glued.
        FanCase{"BordersGlued", {{0, 1, 2}, {1, 0, 3}}, false, false, true},
        FanCase{"NeighboursAcrossASide", {{0, 1, 2}, {1, 0, 3}}, true, true, true}),
    [](const ::testing::TestParamInfo<FanCase>& param) { return param.param.name; });

TEST_F(FanRulesTest, OneFanLeavingOutATriangle)
{
    // A fan of three whose middle triangle joins the other two: without it, two fans remain.
    Build(FanCase{"", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, true, true, true});
    EXPECT_TRUE(MO::IsSingleFan<TestTri>(vertices_[0].get(), fan_, tris_[0].get()));
    EXPECT_FALSE(MO::IsSingleFan<TestTri>(vertices_[0].get(), fan_, tris_[1].get()));
}

}  // namespace
