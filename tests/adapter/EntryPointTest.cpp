// The entry point's run sequence, with a recording family so that exactly what reaches the
// simplifier can be checked.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "HostSurfaces.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "MeshSimplifierAdapter/SurfaceSimplification.h"
#include "RecordingProgress.h"
#include "TestFamily.h"
#include "TraceCapture.h"

namespace {

using Strings = std::vector<std::string>;

// Filled in by every TestFactory made by MakeRecordingFactory; SetUp resets it.
mstest::SimplifyCall g_call;
// Result the recording family returns from its simplification; tests change it before a run.
int g_result = 1;

// Passed to SimplifySurface as a creator function; each call makes a TestFactory that records into
// g_call and returns g_result.
MO::AbstractFactory* MakeRecordingFactory()
{
    auto* factory = new mstest::TestFactory;
    factory->record = &g_call;
    factory->result = g_result;
    return factory;
}

class EntryPointTest : public ::testing::Test {
protected:
    // Runs before each test, so a value a test set is not seen by the next one.
    void SetUp() override
    {
        g_call = mstest::SimplifyCall();
        g_result = 1;
    }
    // Calls the entry point with the recording factory, writes the status into the fixture, and
    // passes 0 in the slot after percentMode.
    std::unique_ptr<G3Surface> Run(G3Surface* surface, int type, int target, double percent = 0.0,
                                   int percentMode = 0, SimplifierProgress* listener = nullptr)
    {
        return std::unique_ptr<G3Surface>(MO::SimplifySurface(MakeRecordingFactory, surface, type,
                                                              &status, target, percent, percentMode,
                                                              0, listener));
    }

    mstest::TraceCapture trace;
    mstest::RecordingProgress progress;
    int status = -1;
};

TEST_F(EntryPointTest, FullRunCallsProgressInOrderAndReturnsANewSurface)
{
    auto surface = mstest::MakeSurface(mstest::MakeGrid(3, 3));
    // Type 2, target 5, no percentage, with progress recording.
    auto result = Run(surface.get(), 2, 5, 0.0, 0, &progress);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result.get(), surface.get());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(progress.calls, (Strings{"BeforeUpdate", "AfterTriangulate", "BeforeSimplify",
                                       "AfterSimplify", "BeforeBuild", "AfterBuild"}));
    EXPECT_EQ(g_call.calls, 1);
    EXPECT_EQ(g_call.mode, 2);
    EXPECT_EQ(g_call.target, 5);
    EXPECT_EQ(g_call.threshold, -1.0);
    // A 3 x 3 grid of quads has 16 vertices and 18 triangles; its sides are 12 horizontal, 12
    // vertical and 9 diagonal, 33 in all.
    EXPECT_EQ(g_call.triangles, 18);
    EXPECT_EQ(g_call.edges, 33);
    // The recording run removed nothing, so the result keeps all 18 triangles.
    EXPECT_EQ(result->GetFacetCount(), 18);
    EXPECT_GT(result->GetEdgeCount(), 0) << "the result surface is updated";
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(EntryPointTest, TypeMapsToMode)
{
    for (int type : {1, 2, 4}) {
        auto surface = mstest::MakeSurface(mstest::MakeTetrahedron());
        // Target 0 on a tetrahedron; only the mode that reaches the family is checked.
        auto result = Run(surface.get(), type, 0);
        EXPECT_NE(result, nullptr);
        EXPECT_EQ(g_call.mode, type);
    }
}

// Type 0 is refused before any progress callback and before the surface is updated.
TEST_F(EntryPointTest, TypeZeroFailsAtOnceWithoutTouchingTheSurface)
{
    auto surface = mstest::MakeSurface(mstest::MakeGrid(2, 2));
    EXPECT_EQ(Run(surface.get(), 0, 0, 0.0, 0, &progress), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(surface->GetEdgeCount(), 0) << "the surface was not updated";
    EXPECT_EQ(trace.Messages(), (Strings{"QSlimSimplify type hadn't been specified"}));
    // The line names the adapter's source file without its folders.
    EXPECT_EQ(trace.lines[0].file, "MeshSimplifiertoGeometryAdapter.cpp");
    EXPECT_EQ(g_call.calls, 0);

    // The refusal path does not depend on a progress object.
    EXPECT_EQ(Run(surface.get(), 0, 0), nullptr) << "also without a progress object";
}

// Type 3 is refused only after triangulation, so the quad has already become two facets.
TEST_F(EntryPointTest, UnknownTypeFailsAfterConversion)
{
    // A quadrilateral facet shows that the surface was triangulated before the type was refused.
    auto surface = std::make_unique<G3Surface>();
    G3Vertex* v[4] = {surface->AddVertex(0, 0, 0, 0), surface->AddVertex(1, 0, 0, 0),
                      surface->AddVertex(1, 1, 0, 0), surface->AddVertex(0, 1, 0, 0)};
    surface->AddFacet(4, v, 1, nullptr, nullptr);
    // Unknown type 3, with progress recorded.
    EXPECT_EQ(Run(surface.get(), 3, 0, 0.0, 0, &progress), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(progress.calls, (Strings{"BeforeUpdate", "AfterTriangulate"}));
    EXPECT_EQ(surface->GetFacetCount(), 2);
    EXPECT_EQ(trace.Messages(), (Strings{"Incorrect QSLIM_TYPE"}));
    EXPECT_EQ(g_call.calls, 0);
}

// With no facets, conversion fails right after triangulation: no simplification and no build
// callbacks.
TEST_F(EntryPointTest, FailedConversionEndsAfterTriangulation)
{
    auto empty = std::make_unique<G3Surface>();
    EXPECT_EQ(Run(empty.get(), 1, 0, 0.0, 0, &progress), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(progress.calls, (Strings{"BeforeUpdate", "AfterTriangulate"}));
}

// The family's result becomes the status as it is; result 0 also means no surface and no build.
TEST_F(EntryPointTest, SimplifierResultsBecomeTheStatus)
{
    struct Case {
        int result;
        int status;
        bool surface;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 1, true}, Case{2, 2, true}}) {
        g_result = c.result;
        mstest::RecordingProgress p;
        auto surface = mstest::MakeSurface(mstest::MakeTetrahedron());
        auto result = Run(surface.get(), 1, 0, 0.0, 0, &p);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(result != nullptr, c.surface);
        // BeforeBuild is reached only when a surface comes back.
        EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "BeforeBuild"), c.surface ? 1 : 0);
    }
}

TEST_F(EntryPointTest, NullSurfaceOrStatusReturnsNullAndCallsNothing)
{
    status = 7;
    // A null surface sets status 0 even though it held 7.
    EXPECT_EQ(MO::SimplifySurface(MakeRecordingFactory, nullptr, 1, &status, 0, 0, 0, 0, &progress),
              nullptr);
    EXPECT_EQ(status, 0);
    auto surface = mstest::MakeSurface(mstest::MakeTetrahedron());
    EXPECT_EQ(
        MO::SimplifySurface(MakeRecordingFactory, surface.get(), 1, nullptr, 0, 0, 0, 0, &progress),
        nullptr);
    // In both calls nothing ran: no callback, no surface update, no trace line and no
    // simplification.
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(surface->GetEdgeCount(), 0);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(g_call.calls, 0);
}

struct PercentCase {
    const char* name;
    // A strip of triangles / 2 quads gives exactly this count after triangulation.
    int triangles;  // after triangulation
    double percent;
    int percentMode;
    // Target given as a count; it is used only in percent mode 2.
    int targetTris;
    int expected;
};

class EntryPointPercentTest : public EntryPointTest,
                              public ::testing::WithParamInterface<PercentCase> {};

// The goal that reaches BeforeSimplify and the goal that reaches the simplifier must both equal
// expected.
TEST_P(EntryPointPercentTest, TargetReachesBeforeSimplifyAndTheSimplifier)
{
    const PercentCase& c = GetParam();
    // A strip of c.triangles / 2 quads.
    auto surface = mstest::MakeSurface(mstest::MakeGrid(c.triangles / 2, 1));
    // Type 1 with this case's count target, percentage and percent mode.
    auto result = Run(surface.get(), 1, c.targetTris, c.percent, c.percentMode, &progress);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(progress.simplifyCount, c.triangles);
    EXPECT_EQ(progress.simplifyTarget, c.expected);
    EXPECT_EQ(g_call.target, c.expected);
}

// Percent mode 1 truncates count * 0.01 * percent toward zero: 1000 triangles at 33.3 give 333. A
// NaN goal keeps the full count, and values outside int saturate at INT_MAX or INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Percentages, EntryPointPercentTest,
    ::testing::Values(
        PercentCase{"ThirtyThreePointThreeOfThousand", 1000, 33.3, 1, 77, 333},
        // 58 * 0.01 * 50.0 is slightly below 29 in double arithmetic.
        PercentCase{"HalfOf58Truncates", 58, 50.0, 1, 77, 28},
        PercentCase{"QuarterOf116Truncates", 116, 25.0, 1, 77, 28},
        PercentCase{"ZeroPercent", 100, 0.0, 1, 77, 0},
        PercentCase{"ModeTwoUsesTargetTris", 100, 50.0, 2, 77, 77},
        PercentCase{"NotANumberKeepsTheCount", 100, std::nan(""), 1, 77, 100},
        PercentCase{"HugeSaturates", 100, 1e300, 1, 77, std::numeric_limits<int>::max()},
        PercentCase{"InfinitySaturates", 100, std::numeric_limits<double>::infinity(), 1, 77,
                    std::numeric_limits<int>::max()},
        PercentCase{"HugeNegativeSaturates", 100, -1e300, 1, 77, std::numeric_limits<int>::min()}),
    [](const ::testing::TestParamInfo<PercentCase>& param) { return param.param.name; });

// A factory that fails on its n-th triangle, to show that the entry point releases what it made
// and passes the exception on.
int g_trianglesBeforeFailure = 0;
// Meshes made by the failing family and not yet destroyed; it must be back at zero after the
// throw.
int g_meshesAlive = 0;

// Counts its own construction and destruction, so a leaked mesh shows up in g_meshesAlive.
struct CountedMesh : mstest::TestMesh {
    CountedMesh() { ++g_meshesAlive; }
    ~CountedMesh() override { --g_meshesAlive; }
};

// Makes counted meshes and throws std::bad_alloc from CreateTri once g_trianglesBeforeFailure runs
// out.
struct FailingFactory : mstest::TestFactory {
    MO::MeshAbstract* CreateMesh() override { return new CountedMesh; }
    MO::TriAbstract* CreateTri() override
    {
        // Post-decrement: from 5, five triangles are made and the sixth call throws.
        if (g_trianglesBeforeFailure-- == 0)
            throw std::bad_alloc();
        return TestFactory::CreateTri();
    }
};

MO::AbstractFactory* MakeFailingFactory()
{
    return new FailingFactory;
}

TEST_F(EntryPointTest, ExceptionsReleaseEverythingAndPassOn)
{
    auto surface = mstest::MakeSurface(mstest::MakeGrid(3, 3));
    // The 3 x 3 grid has 18 triangles, so the failure comes part way through building the mesh.
    g_trianglesBeforeFailure = 5;
    status = 9;
    EXPECT_THROW(
        MO::SimplifySurface(MakeFailingFactory, surface.get(), 1, &status, 0, 0, 0, 0, &progress),
        std::bad_alloc);
    // Every mesh the entry point made was destroyed while the exception passed through.
    EXPECT_EQ(g_meshesAlive, 0);
    // The entry point had already set status from 9 to 0 before the family failed.
    EXPECT_EQ(status, 0) << "the status keeps the value it had when the exception arose";
    // The address sanitizer build checks that nothing else leaked.
}

}  // namespace
