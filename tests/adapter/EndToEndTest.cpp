// Whole runs through the exported function with the n2 family: the geometric and topological
// promises a host relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "HostSurfaces.h"
#include "MeshBuilder.h"
#include "MeshInvariants.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "RecordingProgress.h"
#include "TestFamily.h"
#include "TraceCapture.h"

namespace {

using mstest::IndexedMesh;

// The owned result surface, the status written by the adapter, and the result converted to indexed
// form; result stays empty when no surface came back.
struct RunResult {
    std::unique_ptr<G3Surface> surface;
    int status = -1;
    IndexedMesh result;
};

// Builds a host surface from the mesh and runs the exported adapter with percent 0 and percent
// mode 0, so the target count is used as given.
RunResult Simplify(const IndexedMesh& input, int type, int target,
                   SimplifierProgress* progress = nullptr)
{
    auto source = mstest::MakeSurface(input);
    RunResult run;
    run.surface.reset(
        QSlimSimplifierAdapter(source.get(), type, &run.status, target, 0.0, 0, 0, progress));
    // On a null result nothing is converted, so callers must assert on surface before reading
    // result.
    if (run.surface)
        run.result = mstest::SurfaceToIndexed(*run.surface);
    return run;
}

// Structural checks of a result, on a mesh rebuilt from it.
struct Checked {
    // Descriptions of structural faults; an empty vector means the check passed.
    std::vector<std::string> invariants;
    std::vector<std::string> manifold;
    int euler = 0;
    // Number of triangles facing the origin rather than away from it.
    int inward = 0;
};

// Rebuilds the indexed mesh through the test family, then runs the structure, closed-manifold,
// Euler and facing checks on that single rebuild.
Checked Check(const IndexedMesh& mesh)
{
    mstest::TestFactory factory;
    MO::List edges;
    auto built = mstest::BuildMesh(mesh, factory, edges);
    const double origin[3] = {0, 0, 0};
    return {mstest::CheckMeshInvariants(*built), mstest::CheckClosedManifold(*built),
            mstest::EulerCharacteristic(*built),
            mstest::CountTrianglesFacingInward(*built, origin)};
}

using Point = std::tuple<double, double, double>;

// Exact coordinates as a tuple, so every set comparison below is bit for bit, with no tolerance.
Point Key(const MO::Vec4& p)
{
    return {p.x, p.y, p.z};
}

// Positions of the vertices on open sides (sides carried by one triangle).
std::set<Point> BorderPoints(const IndexedMesh& mesh)
{
    // Counts the triangles on each undirected side; minmax gives (3, 7) and (7, 3) the same key.
    // Two triangles sharing side 3-7 leave users[{3, 7}] at 2.
    std::map<std::pair<int, int>, int> users;
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k)
            ++users[std::minmax(t[static_cast<std::size_t>(k)],
                                t[static_cast<std::size_t>((k + 1) % 3)])];
    std::set<Point> out;
    for (const auto& [side, count] : users) {
        // Only sides used by one triangle are open; sides used by three or more are skipped as
        // well.
        if (count != 1)
            continue;
        out.insert(Key(mesh.positions[static_cast<std::size_t>(side.first)]));
        out.insert(Key(mesh.positions[static_cast<std::size_t>(side.second)]));
    }
    return out;
}

// A closed shape and the Euler characteristic its result must keep: 2 for the sphere, 0 for the
// torus.
struct ClosedCase {
    const char* name;
    IndexedMesh mesh;
    int euler;
};

class ClosedMeshTest : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedMeshTest, TenPercentStaysClosedManifoldWithTheSameGenus)
{
    const ClosedCase& c = GetParam();
    // Integer division: a tenth of the count, rounded down.
    const int target = static_cast<int>(c.mesh.triangles.size()) / 10;
    for (int type : {1, 2, 4}) {
        RunResult run = Simplify(c.mesh, type, target);
        ASSERT_NE(run.surface, nullptr);
        // A closed input without defects gives status 1, never 2.
        EXPECT_EQ(run.status, 1);
        EXPECT_LE(static_cast<int>(run.result.triangles.size()), target);
        const Checked checked = Check(run.result);
        EXPECT_TRUE(checked.invariants.empty()) << mstest::Describe(checked.invariants);
        EXPECT_TRUE(checked.manifold.empty()) << mstest::Describe(checked.manifold);
        // The same Euler characteristic means the simplification neither closed nor opened a
        // handle.
        EXPECT_EQ(checked.euler, c.euler);
    }
}

// The third argument names each instance after its case, so results read as Sphere and Torus.
INSTANTIATE_TEST_SUITE_P(Shapes, ClosedMeshTest,
                         ::testing::Values(ClosedCase{"Sphere", mstest::MakeSphere(24, 32), 2},
                                           ClosedCase{"Torus", mstest::MakeTorus(40, 16), 0}),
                         [](const ::testing::TestParamInfo<ClosedCase>& param) {
                             return param.param.name;
                         });

TEST(EndToEndTest, SphereKeepsFacingOutward)
{
    RunResult run = Simplify(mstest::MakeSphere(24, 32), 1, 150);
    ASSERT_NE(run.surface, nullptr);
    // Every triangle is judged against the origin, so the check fits shapes centred on it.
    EXPECT_EQ(Check(run.result).inward, 0) << "no triangle folded over";
}

TEST(EndToEndTest, LockedBorderStaysExactlyWhereItWas)
{
    const IndexedMesh grid = mstest::MakeWavyGrid(16, 16);
    const std::set<Point> border = BorderPoints(grid);
    // Type 4 with a target of 50, far below the grid's count, so contraction runs as far as the
    // locked border allows.
    RunResult run = Simplify(grid, 4, 50);
    ASSERT_NE(run.surface, nullptr);
    // The exact set of border positions must survive: no border vertex moved, vanished or
    // appeared.
    EXPECT_EQ(BorderPoints(run.result), border) << "mode 4 never contracts a border vertex";
    // The interior was still simplified.
    EXPECT_LT(run.result.triangles.size(), grid.triangles.size());
    EXPECT_TRUE(Check(run.result).invariants.empty());
}

TEST(EndToEndTest, BorderModesDifferOnAnOpenGrid)
{
    const IndexedMesh grid = mstest::MakeWavyGrid(16, 16);
    const std::set<Point> border = BorderPoints(grid);
    // Both modes must reach 60 triangles with a sound structure; only mode 2 is also held to its
    // border lines.
    for (int type : {1, 2}) {
        RunResult run = Simplify(grid, type, 60);
        ASSERT_NE(run.surface, nullptr);
        EXPECT_EQ(run.status, 1);
        EXPECT_LE(run.result.triangles.size(), 60u);
        EXPECT_TRUE(Check(run.result).invariants.empty());
        // Every border vertex that survives in mode 2 stays on the border line it came from.
        if (type == 2) {
            for (const Point& p : BorderPoints(run.result)) {
                const double x = std::get<0>(p);
                const double y = std::get<1>(p);
                // The border is taken to be the lines x = 0, x = 1, y = 0 and y = 1; onEdge is the
                // distance to the nearest of them. A point at (0.5, 0.0004) gives 0.0004, which
                // passes.
                const double onEdge =
                    std::min({std::fabs(x), std::fabs(y), std::fabs(1 - x), std::fabs(1 - y)});
                EXPECT_LT(onEdge, 1e-3) << "border vertex left the border at " << x << ", " << y;
            }
        }
    }
}

TEST(EndToEndTest, TetrahedronCannotBeSimplified)
{
    // Target 0 lies below the four triangles, so the run asks for more than a closed tetrahedron
    // can give.
    RunResult run = Simplify(mstest::MakeTetrahedron(), 1, 0);
    ASSERT_NE(run.surface, nullptr);
    // The unmet target is not an error: status stays 1 and all four triangles remain.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.result.triangles.size(), 4u);
    EXPECT_TRUE(Check(run.result).manifold.empty());
}

struct DefectCase {
    const char* name;
    IndexedMesh mesh;
    std::vector<int> fixed;  // input vertices that must not move
};

class DefectTest : public ::testing::TestWithParam<DefectCase> {};

// Defective inputs must report status 2, and the exact position of every listed input vertex must
// still appear in the output.
TEST_P(DefectTest, StatusTwoAndDefectVerticesNeverMove)
{
    const DefectCase& c = GetParam();
    // Target 4 lies far below the count, so every allowed contraction is tried.
    RunResult run = Simplify(c.mesh, 1, 4);
    ASSERT_NE(run.surface, nullptr);
    EXPECT_EQ(run.status, 2);
    std::set<Point> out;
    for (const MO::Vec4& p : run.result.positions)
        out.insert(Key(p));
    // Exactly one output vertex sits on that position; the indices in fixed refer to the fixture's
    // own vertex order.
    for (int v : c.fixed)
        EXPECT_EQ(out.count(Key(c.mesh.positions[static_cast<std::size_t>(v)])), 1u)
            << "vertex " << v;
    // The defects only lock their own vertices; the rest still shrank.
    EXPECT_LT(run.result.triangles.size(), c.mesh.triangles.size());
}

INSTANTIATE_TEST_SUITE_P(
    Defects, DefectTest,
    ::testing::Values(
        DefectCase{"DuplicateTriangle", mstest::MakeGridWithDuplicateTriangle(6, 6), {0, 1, 8}},
        DefectCase{"NonManifoldFin", mstest::MakeNonManifoldFin(), {5, 10}}),
    [](const ::testing::TestParamInfo<DefectCase>& param) { return param.param.name; });

TEST(EndToEndTest, ProgressSeesStepsAboveTheTargetInOrder)
{
    // Records the name of each progress callback, the count and target given to BeforeSimplify,
    // and the count given at each step.
    mstest::RecordingProgress progress;
    RunResult run = Simplify(mstest::MakeSphere(12, 16), 1, 100, &progress);
    ASSERT_NE(run.surface, nullptr);
    // Step appears once in calls, while stepCounts holds one entry per step.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"BeforeUpdate", "AfterTriangulate", "BeforeSimplify",
                                        "Step", "AfterSimplify", "BeforeBuild", "AfterBuild"}));
    ASSERT_FALSE(progress.stepCounts.empty());
    // The first step reports the count that BeforeSimplify was given.
    EXPECT_EQ(progress.stepCounts.front(), progress.simplifyCount);
    for (std::size_t i = 0; i < progress.stepCounts.size(); ++i) {
        // Every reported count lies above the target of 100, and no later count is greater than
        // the one before it.
        EXPECT_GT(progress.stepCounts[i], 100);
        if (i > 0) {
            EXPECT_LE(progress.stepCounts[i], progress.stepCounts[i - 1]);
        }
    }
}

TEST(EndToEndTest, CancellingAtTheFirstStepReturnsTheTriangulatedSurface)
{
    mstest::RecordingProgress progress;
    // The recorder asks to stop at its first step.
    progress.stopAtStep = 1;
    const IndexedMesh sphere = mstest::MakeSphere(12, 16);
    RunResult run = Simplify(sphere, 1, 10, &progress);
    ASSERT_NE(run.surface, nullptr);
    // Cancelling is not a failure: status 1 and a surface come back.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(progress.stepCounts.size(), 1u);
    // Nothing was contracted: the result has every triangle of the input.
    EXPECT_EQ(run.result.triangles.size(), sphere.triangles.size());
}

TEST(EndToEndTest, TargetAtOrAboveTheCountNeverSteps)
{
    mstest::RecordingProgress progress;
    const IndexedMesh sphere = mstest::MakeSphere(8, 8);
    // A target equal to the count needs no contraction, so no step is reported and the triangles
    // come back in the same order.
    RunResult run = Simplify(sphere, 1, static_cast<int>(sphere.triangles.size()), &progress);
    ASSERT_NE(run.surface, nullptr);
    EXPECT_TRUE(progress.stepCounts.empty());
    EXPECT_EQ(run.result.triangles, sphere.triangles);
}

TEST(EndToEndTest, PolygonsAreTriangulatedFirst)
{
    // A 4 x 4 grid of quads given as polygons.
    auto surface = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> v;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i)
            v.push_back(surface->AddVertex(i, j, 0.1 * i * j, 0));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Vertex (i, j) has index j * 5 + i on the 5 x 5 lattice; the quad at i = 0, j = 0
            // takes vertices 0, 1, 6, 5.
            G3Vertex* quad[4] = {v[static_cast<std::size_t>(j * 5 + i)],
                                 v[static_cast<std::size_t>(j * 5 + i + 1)],
                                 v[static_cast<std::size_t>(j * 5 + i + 6)],
                                 v[static_cast<std::size_t>(j * 5 + i + 5)]};
            surface->AddFacet(4, quad, 1, nullptr, nullptr);
        }
    int status = -1;
    std::unique_ptr<G3Surface> result(
        QSlimSimplifierAdapter(surface.get(), 2, &status, 0, 50.0, 1, 0, nullptr));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(status, 1);
    // The adapter triangulated the caller's surface itself, each quad into two triangles.
    EXPECT_EQ(surface->GetFacetCount(), 32) << "the source surface was triangulated in place";
    EXPECT_LE(result->GetFacetCount(), 16);
}

TEST(EndToEndTest, EveryFacetCarriesTheMaterialOfASourceFacetNearby)
{
    // Upper half of the sphere material 1, lower half material 2.
    const IndexedMesh sphere = mstest::MakeSphere(24, 32);
    auto source = mstest::MakeSurface(sphere);
    // Facet i of the built surface is taken to be triangle i of the mesh it came from.
    GArrayCollection* facets = source->GetFacetList();
    for (int i = 0; i < facets->GetCount(); ++i) {
        auto* f = static_cast<G3Facet*>(facets->get(i));
        const auto& t = sphere.triangles[static_cast<std::size_t>(i)];
        double z = 0;
        for (int k : t)
            z += sphere.positions[static_cast<std::size_t>(k)].z;
        G3ExData data;
        // The sum of the three z values has the same sign as the centroid's z.
        data.materialId = z > 0 ? 1 : 2;
        data.name = z > 0 ? "north" : "south";
        f->SetExData(data);
    }
    int status = -1;
    std::unique_ptr<G3Surface> result(
        QSlimSimplifierAdapter(source.get(), 1, &status, 300, 0.0, 0, 0, nullptr));
    ASSERT_NE(result, nullptr);
    GArrayCollection* out = result->GetFacetList();
    int north = 0;
    int south = 0;
    for (int i = 0; i < out->GetCount(); ++i) {
        auto* f = static_cast<G3Facet*>(out->get(i));
        G3Vertex* corners[3];
        f->GetVertices(corners);
        double z = 0;
        for (G3Vertex* c : corners)
            z += c->GetCoo()[2] / 3;
        const G3ExData& data = f->GetExData();
        ASSERT_TRUE(data.materialId == 1 || data.materialId == 2)
            << "facet " << i << " lost its data";
        EXPECT_EQ(data.name, data.materialId == 1 ? "north" : "south");
        // A facet keeps the data of the triangle it descends from, which lay on its side.
        if (data.materialId == 1)
            EXPECT_GT(z, -0.3);
        else
            EXPECT_LT(z, 0.3);
        (data.materialId == 1 ? north : south) += 1;
    }
    // With a target of 300, both halves keep more than 50 facets, so neither material vanished.
    EXPECT_GT(north, 50);
    EXPECT_GT(south, 50);
}

// The contraction target and the constraint planes no longer depend on the mesh's units or on
// where it lies. Scaled copies simplify to scaled copies. Scales are powers of two so that every
// product scales exactly and no rounding can reorder near-equal costs (a moved copy rounds
// differently, and the grid's symmetric costs then tie-break differently: translation is checked
// on single vertices in the family tests). Flatness is judged relative to each triangle's size,
// so a mesh a millionth of a unit across is simplified exactly like a unit one. Kept borders have
// a narrower range: a constraint plane is spanned by a side and the triangle's cross vector, whose
// length grows with the square of the size, so sides shorter than about 1e-6 or longer than about
// 1e6 units make that plane flat and the border loses its constraint.
struct ScaleCase {
    // Case name, used as the test name.
    const char* name;
    // Factor applied to the grid; always a power of two.
    double scale;
    // Simplifier type: 1 free, 2 kept border, 4 locked border.
    int type;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The scaled grid, simplified with the same type and target, must give the same triangles and
// positions that divide back exactly to the unit result.
TEST_P(ScaleTest, ResultIsTheScaledResult)
{
    const ScaleCase& c = GetParam();
    const IndexedMesh base = mstest::MakeWavyGrid(12, 12);
    // Pure scaling about the origin, with no translation.
    const IndexedMesh moved = mstest::Transformed(base, c.scale, MO::Vec4{0, 0, 0, 1});
    RunResult reference = Simplify(base, c.type, 80);
    RunResult run = Simplify(moved, c.type, 80);
    ASSERT_NE(reference.surface, nullptr);
    ASSERT_NE(run.surface, nullptr);
    // Identical index triples, in the same order.
    ASSERT_EQ(run.result.triangles, reference.result.triangles);
    ASSERT_EQ(run.result.positions.size(), reference.result.positions.size());
    for (std::size_t i = 0; i < run.result.positions.size(); ++i) {
        const MO::Vec4& p = run.result.positions[i];
        const MO::Vec4& q = reference.result.positions[i];
        // Dividing by a power of two is exact, so exact equality holds unless the run itself
        // differed.
        EXPECT_EQ(p.x / c.scale, q.x);
        EXPECT_EQ(p.y / c.scale, q.y);
        EXPECT_EQ(p.z / c.scale, q.z);
    }
}

// The kept-border cases use scales from 2^-10 to 2^16, inside the range the comment above gives
// for a border to keep its constraint.
INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest,
                         ::testing::Values(ScaleCase{"ScaledUp", 1024.0, 1},
                                           ScaleCase{"ScaledDown", 1.0 / 16.0, 1},
                                           ScaleCase{"ScaledKeptBorder", 1024.0, 2},
                                           ScaleCase{"ScaledLockedBorder", 1.0 / 16.0, 4},
                                           ScaleCase{"Micrometres", 1.0 / 1048576.0, 1},
                                           ScaleCase{"MillimetresKeptBorder", 1.0 / 1024.0, 2},
                                           ScaleCase{"KilometresKeptBorder", 1024.0 * 64.0, 2}),
                         [](const ::testing::TestParamInfo<ScaleCase>& param) {
                             return param.param.name;
                         });

}  // namespace
