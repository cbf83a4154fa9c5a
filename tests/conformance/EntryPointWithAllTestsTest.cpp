// The entry point's run sequence with the WithAllTests family behind the factory: the family
// fits in the n2 family's place without other changes. Every test runs in a fresh temporary
// working directory, where the family writes its dump files at every step.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "HostSurfaces.h"
#include "MeshBuilder.h"
#include "MeshInvariants.h"
#include "MeshSimplifierAdapter/SurfaceSimplification.h"
#include "Polykern/G3Facet.h"
#include "Polykern/G3Surface.h"
#include "Polykern/G3Vertex.h"
#include "RecordingProgress.h"
#include "TempWorkingDirectory.h"
#include "TestFamily.h"
#include "n2/MeshSimplifier_n2Factory.h"
#include "withalltests/MeshSimplifierWithAllTestsFactory.h"

namespace conformance {
namespace {

using mstest::IndexedMesh;
using Strings = std::vector<std::string>;

// Passed to MO::SimplifySurface as the factory callback; each call returns a new factory of the
// WithAllTests family, and MakeN2Factory below differs only in returning the n2 family's factory,
// which lets the last test run both through the same entry point.
MO::AbstractFactory* MakeWithAllTestsFactory()
{
    return new MO::MeshSimplifierWithAllTestsFactory;
}

MO::AbstractFactory* MakeN2Factory()
{
    return new MO::MeshSimplifier_n2Factory;
}

// An nx by ny grid of quads (polygon facets, left for the entry point to triangulate), lifted
// into bumps so that simplifying it costs something; facet i carries material id i.
std::unique_ptr<G3Surface> MakeQuadSurface(int nx, int ny)
{
    // The at lambda below indexes these positions row by row, so vertex (x, y) is vertices[y * (nx
    // + 1) + x]; for nx = 6, corner (2, 1) is vertices[9].
    const IndexedMesh bumps = mstest::MakeWavyGrid(nx, ny);
    auto surface = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> vertices;
    for (const MO::Vec4& p : bumps.positions)
        vertices.push_back(surface->AddVertex(p.x, p.y, p.z, 0));
    // Material ids run from 0 to nx * ny - 1 in facet order, so every id is below the source facet
    // count that the main test checks against.
    int id = 0;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            auto at = [&](int x, int y) {
                return vertices[static_cast<std::size_t>(y * (nx + 1) + x)];
            };
            // Corners go (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1), the same turning order
            // for every quad, so neighbouring quads run their shared side in opposite directions.
            G3Vertex* corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            G3Facet* facet = surface->AddFacet(4, corners, 1, nullptr, nullptr);
            G3ExData data;
            data.materialId = id++;
            facet->SetExData(data);
        }
    }
    return surface;
}

using Point = std::tuple<double, double, double>;

// Positions of the vertices on sides that only one triangle carries.
std::set<Point> BorderPoints(const IndexedMesh& mesh)
{
    // Counts the triangles on each undirected side; std::minmax makes (3, 7) and (7, 3) the same
    // key.
    std::map<std::pair<int, int>, int> users;
    for (const auto& t : mesh.triangles)
        for (std::size_t k = 0; k < 3; ++k)
            ++users[std::minmax(t[k], t[(k + 1) % 3])];
    std::set<Point> out;
    for (const auto& [side, count] : users) {
        // A count of 2 is an interior side, and 3 or more is also skipped, so only sides with
        // exactly one user mark the border.
        if (count != 1)
            continue;
        for (int v : {side.first, side.second}) {
            const MO::Vec4& p = mesh.positions[static_cast<std::size_t>(v)];
            // Positions, not indices, go into the set, because indices from two separate
            // SurfaceToIndexed conversions need not agree.
            out.insert({p.x, p.y, p.z});
        }
    }
    return out;
}

// type is the mode passed to SimplifySurface, target the facet count asked for,
// trianglesAfterTriangulation the count the progress object must record before simplifying (6 x 6
// quads split in two give 72, an 8 x 8 grid gives 128), and closed turns on the manifold and Euler
// checks.
struct SurfaceCase {
    const char* name;
    std::function<std::unique_ptr<G3Surface>()> make;
    int type;
    int target;
    int trianglesAfterTriangulation;
    bool closed;
};

// Each case runs in its own temporary working directory, so dump files left by one case cannot
// satisfy another case's Exists check.
class EntryPointWithAllTests : public TempWorkingDirectory,
                               public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(EntryPointWithAllTests, RunsTheWholeSequenceAndBuildsAValidSurface)
{
    const SurfaceCase& c = GetParam();
    std::unique_ptr<G3Surface> source = c.make();
    const int sourceFacets = source->GetFacetList()->GetCount();
    const std::set<Point> sourceBorder = BorderPoints(mstest::SurfaceToIndexed(*source));
    mstest::RecordingProgress progress;
    // Starts at -1, so an entry point that never writes status fails the check against 1.
    int status = -1;
    // After the target come a percentage of 0.0 and two zero arguments; PercentageBecomesTheTarget
    // shows that a percentage of 25.0 with the next argument set to 1 makes the entry point
    // compute the target instead.
    std::unique_ptr<G3Surface> result(MO::SimplifySurface(
        MakeWithAllTestsFactory, source.get(), c.type, &status, c.target, 0.0, 0, 0, &progress));
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result.get(), source.get());
    EXPECT_EQ(status, 1);
    // The progress callbacks must come in exactly this order: update, then triangulate, then
    // simplify, then build.
    EXPECT_EQ(progress.calls, (Strings{"BeforeUpdate", "AfterTriangulate", "BeforeSimplify", "Step",
                                       "AfterSimplify", "BeforeBuild", "AfterBuild"}));
    EXPECT_EQ(progress.simplifyCount, c.trianglesAfterTriangulation);
    EXPECT_EQ(progress.simplifyTarget, c.target);
    // Every recorded step count must still be above the target, and no count may be higher than
    // the one before it.
    for (std::size_t i = 0; i < progress.stepCounts.size(); ++i) {
        EXPECT_GT(progress.stepCounts[i], c.target) << "Step " << i + 1;
        if (i > 0) {
            EXPECT_LE(progress.stepCounts[i], progress.stepCounts[i - 1]) << "Step " << i + 1;
        }
    }
    EXPECT_TRUE(Exists("D:\\verts.txt") && Exists("D:\\tris.txt"))
        << "the family wrote its dump files into this test's own directory";

    // The result may fall below the target but must never exceed it.
    EXPECT_LE(result->GetFacetCount(), c.target);
    EXPECT_GT(result->GetEdgeCount(), 0) << "the result surface was updated";
    GArrayCollection* facets = result->GetFacetList();
    for (int i = 0; i < facets->GetCount(); ++i) {
        // A null cast stops the test here, before GetExData could be called on something that is
        // not a G3Facet.
        auto* f = dynamic_cast<G3Facet*>(facets->get(i));
        ASSERT_NE(f, nullptr);
        const int material = f->GetExData().materialId;
        // An id outside 0 to sourceFacets - 1 means the facet's data did not come from a source
        // facet.
        EXPECT_TRUE(material >= 0 && material < sourceFacets)
            << "facet " << i << " carries no source facet's data";
    }

    // Converts the G3Surface back into the test mesh types so that the shared invariant checkers,
    // which work on a MeshAbstract, can inspect it.
    const IndexedMesh simplified = mstest::SurfaceToIndexed(*result);
    mstest::TestFactory rebuildFactory;
    MO::List edges;
    auto rebuilt = mstest::BuildMesh(simplified, rebuildFactory, edges);
    const auto invariants = mstest::CheckMeshInvariants(*rebuilt);
    EXPECT_TRUE(invariants.empty()) << mstest::Describe(invariants);
    if (c.closed) {
        const auto manifold = mstest::CheckClosedManifold(*rebuilt);
        EXPECT_TRUE(manifold.empty()) << mstest::Describe(manifold);
        // A closed surface shaped like a sphere must keep V - E + F = 2.
        EXPECT_EQ(mstest::EulerCharacteristic(*rebuilt), 2);
    }
    if (c.type == 4) {
        // In mode 4 the set of border positions after simplifying must equal the set before.
        EXPECT_EQ(BorderPoints(simplified), sourceBorder) << "type 4 never moves the border";
    }
}

// The name lambda gives each case its gtest name; MakeSphere(8, 12) yields the 168 triangles that
// the Sphere row expects.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, EntryPointWithAllTests,
    ::testing::Values(
        SurfaceCase{"Sphere", [] { return mstest::MakeSurface(mstest::MakeSphere(8, 12)); }, 1, 40,
                    168, true},
        SurfaceCase{"GridFree", [] { return mstest::MakeSurface(mstest::MakeWavyGrid(8, 8)); }, 1,
                    40, 128, false},
        SurfaceCase{"GridKept", [] { return mstest::MakeSurface(mstest::MakeWavyGrid(8, 8)); }, 2,
                    40, 128, false},
        SurfaceCase{"GridLocked", [] { return mstest::MakeSurface(mstest::MakeWavyGrid(8, 8)); }, 4,
                    40, 128, false},
        SurfaceCase{"Quads", [] { return MakeQuadSurface(6, 6); }, 2, 20, 72, false}),
    [](const ::testing::TestParamInfo<SurfaceCase>& param) { return param.param.name; });

class EntryPointWithAllTestsRun : public TempWorkingDirectory {};

TEST_F(EntryPointWithAllTestsRun, PercentageBecomesTheTarget)
{
    auto source = mstest::MakeSurface(mstest::MakeSphere(8, 12));
    mstest::RecordingProgress progress;
    int status = -1;
    std::unique_ptr<G3Surface> result(MO::SimplifySurface(MakeWithAllTestsFactory, source.get(), 1,
                                                          &status, 0, 25.0, 1, 0, &progress));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(progress.simplifyCount, 168);
    // With a target of 0, a percentage of 25.0 and the next argument set to 1, the recorded target
    // must equal TargetFromPercent applied to the 168 triangles after triangulation.
    EXPECT_EQ(progress.simplifyTarget, MO::TargetFromPercent(168, 25.0));
    EXPECT_LE(result->GetFacetCount(), progress.simplifyTarget);
}

TEST_F(EntryPointWithAllTestsRun, CancelledRunStillBuildsThePartResult)
{
    auto source = mstest::MakeSurface(mstest::MakeSphere(8, 12));
    mstest::RecordingProgress progress;
    // The recorder asks to stop at the third Step call; the entry point must still run the build
    // phase and return a surface.
    progress.stopAtStep = 3;
    int status = -1;
    std::unique_ptr<G3Surface> result(MO::SimplifySurface(MakeWithAllTestsFactory, source.get(), 1,
                                                          &status, 10, 0.0, 0, 0, &progress));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(progress.stepCounts.size(), 3u);
    EXPECT_EQ(progress.calls.back(), "AfterBuild");
    // Between 10 and 168 facets: the run stopped before reaching the target, but only after some
    // contractions had been made.
    EXPECT_GT(result->GetFacetCount(), 10);
    EXPECT_LT(result->GetFacetCount(), 168);
}

TEST_F(EntryPointWithAllTestsRun, DefectsGiveStatusTwo)
{
    auto source = mstest::MakeSurface(mstest::MakeNonManifoldFin());
    int status = -1;
    std::unique_ptr<G3Surface> result(MO::SimplifySurface(MakeWithAllTestsFactory, source.get(), 1,
                                                          &status, 0, 0.0, 0, 0, nullptr));
    ASSERT_NE(result, nullptr);
    // A non-manifold fin still yields a built surface, and the status becomes 2 instead of 1.
    EXPECT_EQ(status, 2);
}

TEST_F(EntryPointWithAllTestsRun, ClosedSurfaceComesOutAsWithTheN2Family)
{
    // The two families' rules agree on clean closed meshes, so the whole entry point does too.
    const IndexedMesh sphere = mstest::MakeSphere(8, 12);
    // Each family gets its own copy of the same sphere, because each run changes the surface it is
    // given.
    auto source1 = mstest::MakeSurface(sphere);
    auto source2 = mstest::MakeSurface(sphere);
    int status1 = -1;
    int status2 = -1;
    std::unique_ptr<G3Surface> withAllTests(MO::SimplifySurface(
        MakeWithAllTestsFactory, source1.get(), 1, &status1, 40, 0.0, 0, 0, nullptr));
    std::unique_ptr<G3Surface> n2(
        MO::SimplifySurface(MakeN2Factory, source2.get(), 1, &status2, 40, 0.0, 0, 0, nullptr));
    ASSERT_NE(withAllTests, nullptr);
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(status1, status2);
    const IndexedMesh a = mstest::SurfaceToIndexed(*withAllTests);
    const IndexedMesh b = mstest::SurfaceToIndexed(*n2);
    // Triangles are compared as index triples, so both results must also number their vertices
    // identically; positions are then compared with exact double equality.
    EXPECT_EQ(a.triangles, b.triangles);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        EXPECT_EQ(a.positions[i].x, b.positions[i].x);
        EXPECT_EQ(a.positions[i].y, b.positions[i].y);
        EXPECT_EQ(a.positions[i].z, b.positions[i].z);
    }
}

}  // namespace
}  // namespace conformance
