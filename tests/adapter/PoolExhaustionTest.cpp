// A pool that runs dry anywhere in a run (conversion, set-up, the contraction's repair) makes the
// entry point throw std::bad_alloc after releasing everything it made: every pool is back to the
// blocks it had in use before the call, and the caller's surface is untouched.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#include "HostSurfaces.h"
#include "MeshFixtures.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "MeshSimplifierAdapter/SimplifierProgress.h"
#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace {

using mstest::IndexedMesh;

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

GHeap* const kPools[] = {&MO::Heaps_n2::Edge(), &MO::Heaps_n2::Mesh(), &MO::Heaps_n2::Tri(),
                         &MO::Heaps_n2::VertPair(), &MO::Heaps_n2::Vertex()};

// When the pool's limit is set: before the call (the conversion runs dry), when the simplifier
// is about to start (its set-up runs dry), or at every step of the loop (the repair runs dry).
enum class Moment { BeforeCall, BeforeSimplify, EveryStep };

struct DryPoolCase {
    const char* name;
    GHeap& (*pool)();
    Moment moment;
    // Blocks the pool may still hand out from that moment (negative: fewer than are in use),
    // from the mesh's counts.
    std::ptrdiff_t (*allowed)(const IndexedMesh&);
};

void PrintTo(const DryPoolCase& c, std::ostream* out)
{
    *out << c.name;
}

// Sets the case's limit at its moment.
class LimitingProgress : public SimplifierProgress {
public:
    LimitingProgress(const DryPoolCase& c, const IndexedMesh& mesh) : case_(c), mesh_(mesh) {}
    void Apply()
    {
        const auto used = static_cast<std::ptrdiff_t>(case_.pool().GetUsedCount());
        case_.pool().SetUsedLimit(static_cast<std::size_t>(used + case_.allowed(mesh_)));
    }

    void BeforeUpdate() override {}
    void AfterTriangulate() override {}
    void BeforeSimplify(int, int) override
    {
        if (case_.moment == Moment::BeforeSimplify)
            Apply();
    }
    bool Step(int) override
    {
        if (case_.moment == Moment::EveryStep)
            Apply();
        return true;
    }
    void AfterSimplify() override {}
    void BeforeBuild() override {}
    void AfterBuild() override {}

private:
    const DryPoolCase& case_;
    const IndexedMesh& mesh_;
};

class PoolExhaustionTest : public ::testing::TestWithParam<DryPoolCase> {
protected:
    // A flat grid: its contractions leave flat triangles that the repair flips, so triangles are
    // made in the middle of the run as well as in the conversion.
    const IndexedMesh grid_ = mstest::MakeGrid(8, 8, 8.0);
    static constexpr int kType = 1;

    void TearDown() override
    {
        for (GHeap* pool : kPools)
            pool->SetUsedLimit(kNoLimit);
    }
};

TEST_P(PoolExhaustionTest, ThrowsBadAllocAndReleasesEverything)
{
    const DryPoolCase& c = GetParam();
    std::size_t usedBefore[5];
    for (int i = 0; i < 5; ++i)
        usedBefore[i] = kPools[i]->GetUsedCount();

    auto surface = mstest::MakeSurface(grid_);
    LimitingProgress progress(c, grid_);
    if (c.moment == Moment::BeforeCall)
        progress.Apply();
    int status = 7;
    const int target = static_cast<int>(grid_.triangles.size() / 2);
    EXPECT_THROW(std::unique_ptr<G3Surface>(QSlimSimplifierAdapter(surface.get(), kType, &status,
                                                                   target, 0.0, 0, 0, &progress)),
                 std::bad_alloc);
    c.pool().SetUsedLimit(kNoLimit);

    EXPECT_EQ(status, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kPools[i]->GetUsedCount(), usedBefore[i]) << "pool " << kPools[i]->GetName();
    EXPECT_EQ(surface->GetFacetList()->GetCount(), static_cast<int>(grid_.triangles.size()));

    // The same call without the limit succeeds: the failure came from the pool.
    std::unique_ptr<G3Surface> result(
        QSlimSimplifierAdapter(surface.get(), kType, &status, target, 0.0, 0, 0, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(status, 1);
}

std::ptrdiff_t None(const IndexedMesh&)
{
    return 0;
}

// A contraction frees the triangles it collapses before the repair makes new ones: one block
// less than in use at the step's start leaves the repair's flip short of its second triangle.
std::ptrdiff_t OneLess(const IndexedMesh&)
{
    return -1;
}

std::ptrdiff_t HalfTheVertices(const IndexedMesh& m)
{
    return static_cast<std::ptrdiff_t>(m.positions.size() / 2);
}

std::ptrdiff_t HalfTheTriangles(const IndexedMesh& m)
{
    return static_cast<std::ptrdiff_t>(m.triangles.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Pools, PoolExhaustionTest,
    ::testing::Values(
        DryPoolCase{"MeshPool", &MO::Heaps_n2::Mesh, Moment::BeforeCall, None},
        DryPoolCase{"VertexPoolInConversion", &MO::Heaps_n2::Vertex, Moment::BeforeCall,
                    HalfTheVertices},
        DryPoolCase{"TrianglePoolInConversion", &MO::Heaps_n2::Tri, Moment::BeforeCall,
                    HalfTheTriangles},
        DryPoolCase{"EdgePoolInConversion", &MO::Heaps_n2::Edge, Moment::BeforeCall,
                    HalfTheTriangles},
        DryPoolCase{"PairPoolInSetUp", &MO::Heaps_n2::VertPair, Moment::BeforeSimplify,
                    HalfTheTriangles},
        // Only a flip makes triangles once the loop runs: the first one finds the pool dry.
        DryPoolCase{"TrianglePoolInTheRepair", &MO::Heaps_n2::Tri, Moment::EveryStep, OneLess}),
    [](const ::testing::TestParamInfo<DryPoolCase>& param) { return param.param.name; });

}  // namespace
