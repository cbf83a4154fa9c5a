// The n2 driver end to end, through the factory and the abstract interface.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "N2TestSupport.h"

namespace n2test {
namespace {

constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

// Counts OnStep calls; answers true for the first `allowed` calls.
struct CountingHook : MO::MeshSimplifierAbstract::CommandsBase {
    int* calls;
    int allowed;
    CountingHook(int* counter, int allowedCalls) : calls(counter), allowed(allowedCalls) {}
    // Every call is counted, including the first refusal; with allowed set to 0 the very first
    // call already answers false.
    bool OnStep() override { return ++*calls <= allowed; }
};

// Every triangle faces away from the torus's core circle (major radius R in the z = 0 plane).
int CountTrianglesFacingTheCore(MO::MeshAbstract& mesh, double majorRadius)
{
    // For each triangle, the direction away from the core circle runs from the nearest point on
    // that circle to the centroid. For example, centroid (1.5, 0, 0.2) with R = 1 gives (0.5, 0,
    // 0.2). A normal whose dot product with this direction is zero or negative counts as inward;
    // only the sign matters, so the normal is left unnormalised.
    int inward = 0;
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next) {
        auto* t = static_cast<MO::Tri_n2*>(static_cast<MO::TriAbstract*>(n));
        const MO::Vec4& p0 = *t->vertices[0]->GetPosition();
        const MO::Vec4& p1 = *t->vertices[1]->GetPosition();
        const MO::Vec4& p2 = *t->vertices[2]->GetPosition();
        MO::Vec4 a, b, normal;
        MO::Vec4Sub(a, p1, p0);
        MO::Vec4Sub(b, p2, p0);
        MO::Cross3(a, b, normal);
        const double cx = (p0.x + p1.x + p2.x) / 3, cy = (p0.y + p1.y + p2.y) / 3;
        const double cz = (p0.z + p1.z + p2.z) / 3;
        const double r = std::hypot(cx, cy);
        const double out[3] = {cx - majorRadius * cx / r, cy - majorRadius * cy / r, cz};
        if (normal.x * out[0] + normal.y * out[1] + normal.z * out[2] <= 0.0)
            ++inward;
    }
    return inward;
}

struct ClosedCase {
    const char* name;
    mstest::IndexedMesh mesh;
    double torusRadius;  // 0 for a sphere
};

class N2ClosedMeshes : public ::testing::TestWithParam<int> {};

TEST_P(N2ClosedMeshes, SimplifiedToTenPercentStayClosedAndOriented)
{
    const ClosedCase cases[] = {
        {"sphere", mstest::MakeSphere(16, 24), 0.0},
        {"torus", mstest::MakeTorus(32, 12), 1.0},
    };
    // The parameter indexes cases: 0 is the sphere and 1 is the torus.
    const ClosedCase& c = cases[GetParam()];
    const PoolUse before = CurrentPoolUse();
    {
        N2Mesh input(c.mesh);
        // The input's Euler characteristic is the reference value that every mode must keep, so
        // the topology stays the same.
        const int euler = mstest::EulerCharacteristic(*input.mesh);
        // A tenth of the input triangle count, using integer division.
        const int target = input.Tris() / 10;
        for (int mode : {1, 2, 4}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            // Each mode simplifies its own fresh copy of c.mesh, so the modes do not affect one
            // another; input only supplies the Euler value and the target.
            RunResult run = SimplifyCopy(c.mesh, target, mode);
            MO::MeshAbstract& out = *run.mesh->mesh;
            EXPECT_EQ(run.status, 1);
            EXPECT_LE(out.GetTriList()->count, target);
            EXPECT_GT(out.GetTriList()->count, 0);
            EXPECT_TRUE(MeshProblems(out).empty()) << mstest::Describe(MeshProblems(out));
            EXPECT_TRUE(mstest::CheckClosedManifold(out).empty())
                << mstest::Describe(mstest::CheckClosedManifold(out));
            EXPECT_EQ(mstest::EulerCharacteristic(out), euler);
            const int inward = c.torusRadius == 0.0
                                   ? mstest::CountTrianglesFacingInward(out, kOrigin)
                                   : CountTrianglesFacingTheCore(out, c.torusRadius);
            EXPECT_EQ(inward, 0);
        }
    }
    // The snapshot covers the input mesh and all three runs, so a leak in any of them fails here.
    EXPECT_EQ(CurrentPoolUse(), before);  // nothing leaked into the pools
}

INSTANTIATE_TEST_SUITE_P(SphereAndTorus, N2ClosedMeshes, ::testing::Values(0, 1));

// Positions of the input's border vertices (the square's outline) that are still in the mesh.
std::map<int, MO::Vec4> BorderPositions(N2Mesh& mesh)
{
    std::map<int, MO::Vec4> out;
    for (MO::List::Node* n = mesh.mesh->GetVertexList()->first; n; n = n->next) {
        auto* v = static_cast<MO::Vertex_n2*>(n);
        const MO::Vec4& p = v->position;
        // Border vertices are found by exact coordinates of 0 or 1, which relies on the grid's
        // outline positions being exact; the count of 40 is asserted below.
        if (p.x == 0.0 || p.x == 1.0 || p.y == 0.0 || p.y == 1.0)
            out[v->index] = p;
    }
    return out;
}

// Distance of p from the outline of the unit square in the xy plane.
double DistanceFromOutline(const MO::Vec4& p)
{
    // Inside the square, the distance is to the nearest side. Outside, only the out-of-range
    // offsets are combined with hypot: (1.5, -0.2) gives hypot(0.5, 0.2) ≈ 0.539, and (0.5, 1.3)
    // gives 0.3.
    const double dx = std::min(std::fabs(p.x), std::fabs(p.x - 1.0));
    const double dy = std::min(std::fabs(p.y), std::fabs(p.y - 1.0));
    const bool insideX = p.x >= 0.0 && p.x <= 1.0;
    const bool insideY = p.y >= 0.0 && p.y <= 1.0;
    if (insideX && insideY)
        return std::min(dx, dy);
    return std::hypot(insideX ? 0.0 : dx, insideY ? 0.0 : dy);
}

TEST(N2OpenGrid, EveryModeKeepsAValidMesh)
{
    const mstest::IndexedMesh grid = mstest::MakeWavyGrid(10, 10);
    for (int mode : {1, 2, 4}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        RunResult run = SimplifyCopy(grid, 60, mode);
        MO::MeshAbstract& out = *run.mesh->mesh;
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(MeshProblems(out).empty()) << mstest::Describe(MeshProblems(out));
        EXPECT_EQ(mstest::EulerCharacteristic(out), 1);  // still one disc
        // Mode 4 is exempt from the target check, since a frozen border can leave more triangles
        // than requested.
        if (mode != 4) {
            EXPECT_LE(out.GetTriList()->count, 60);
        }
    }
}

TEST(N2OpenGrid, ModeFourKeepsEveryBorderVertexExactlyInPlace)
{
    const mstest::IndexedMesh grid = mstest::MakeWavyGrid(10, 10);
    N2Mesh input(grid);
    const std::map<int, MO::Vec4> border = BorderPositions(input);
    ASSERT_EQ(border.size(), 40u);

    // A target of 0 asks for as much reduction as the mode allows.
    RunResult run = SimplifyCopy(grid, 0, 4);
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.mesh->Tris(), input.Tris());
    for (const auto& [index, position] : border) {
        const MO::Vertex_n2* v = run.mesh->Vertex(index);
        ASSERT_NE(v, nullptr) << "border vertex " << index << " was deleted";
        EXPECT_EQ(v->position.x, position.x);
        EXPECT_EQ(v->position.y, position.y);
        EXPECT_EQ(v->position.z, position.z);
    }
}

TEST(N2OpenGrid, ModeTwoKeepsTheBorderOnTheOutline)
{
    RunResult run = SimplifyCopy(mstest::MakeWavyGrid(10, 10), 40, 2);
    ASSERT_EQ(run.status, 1);
    ASSERT_TRUE(MeshProblems(*run.mesh->mesh).empty());
    // Every vertex on an open side of the result still lies on the input's outline.
    for (MO::Tri_n2* t : run.mesh->Triangles()) {
        for (int k = 0; k < 3; ++k) {
            // A null link marks open side k, which runs from corner k to corner (k + 1) mod 3;
            // both of its ends are checked.
            if (t->adjacent[k])
                continue;
            for (int end : {k, (k + 1) % 3})
                EXPECT_LT(DistanceFromOutline(*t->vertices[end]->GetPosition()), 1e-6);
        }
    }
}

// The test expects every contraction to be refused: status 1, all four triangles kept, and an
// identical captured state, including normals and links.
TEST(N2Driver, TetrahedronRefusesEveryContraction)
{
    const mstest::IndexedMesh tetra = mstest::MakeTetrahedron();
    N2Mesh input(tetra);
    const MeshState before = Capture(*input.mesh);
    RunResult run = SimplifyCopy(tetra, 0, 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.mesh->Tris(), 4);
    EXPECT_TRUE(Capture(*run.mesh->mesh) == before);
    EXPECT_TRUE(mstest::CheckClosedManifold(*run.mesh->mesh).empty());
}

struct DefectCase {
    const char* name;
    mstest::IndexedMesh mesh;
    std::vector<int> locked;  // input vertices at the defect
};

// Status 2 marks an input with defects; the vertices at each defect must survive with their exact
// positions.
TEST(N2Driver, InputDefectsReturnTwoAndTheirVerticesNeverMove)
{
    const DefectCase cases[] = {
        {"duplicate triangle", mstest::MakeGridWithDuplicateTriangle(6, 6), {0, 1, 8}},
        {"non-manifold fin", mstest::MakeNonManifoldFin(), {5, 10}},
    };
    for (const DefectCase& c : cases) {
        for (int mode : {1, 2, 4}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            N2Mesh input(c.mesh);
            RunResult run = SimplifyCopy(c.mesh, 0, mode);
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(mstest::CheckMeshInvariants(*run.mesh->mesh).empty())
                << mstest::Describe(mstest::CheckMeshInvariants(*run.mesh->mesh));
            // (The fin's 3 x 3 grid has nothing left to contract once its border is frozen.)
            if (mode != 4 || c.locked.size() == 3) {
                EXPECT_LT(run.mesh->Tris(), input.Tris());
            }
            for (int index : c.locked) {
                const MO::Vertex_n2* v = run.mesh->Vertex(index);
                ASSERT_NE(v, nullptr) << "vertex " << index;
                EXPECT_EQ(v->position.x, input.Vertex(index)->position.x);
                EXPECT_EQ(v->position.y, input.Vertex(index)->position.y);
                EXPECT_EQ(v->position.z, input.Vertex(index)->position.z);
            }
        }
    }
}

TEST(N2Driver, RepeatedCornerFailsAndLeavesTheMeshUntouched)
{
    mstest::IndexedMesh mesh = mstest::MakeGrid(3, 3);
    // Triangle 4 uses vertex 5 twice. The run must return 0 before ever asking the hook, without
    // changing the mesh or leaving pool blocks in use.
    mesh.triangles[4] = {5, 6, 5};
    N2Mesh input(mesh);
    const MeshState before = Capture(*input.mesh);
    const PoolUse pools = CurrentPoolUse();
    int calls = 0;
    std::unique_ptr<MO::MeshSimplifierAbstract> s(
        input.factory.CreateSimplifier(new CountingHook(&calls, 1000)));
    EXPECT_EQ(s->Simplify(input.mesh.get(), &input.edges, -1.0, 0, 1), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Capture(*input.mesh) == before);
    EXPECT_EQ(CurrentPoolUse(), pools);
}

TEST(N2Driver, CancelledAtTheFirstStepContractsNothing)
{
    const mstest::IndexedMesh sphere = mstest::MakeSphere(8, 10);
    // The sphere is expected to return 1 and the fin 2, so a cancelled run still reports the
    // input's defects.
    for (const auto& [mesh, status] :
         {std::make_pair(sphere, 1), std::make_pair(mstest::MakeNonManifoldFin(), 2)}) {
        N2Mesh input(mesh);
        const MeshState before = Capture(*input.mesh);
        int calls = 0;
        RunResult run = SimplifyCopy(mesh, 0, 1, new CountingHook(&calls, 0));
        EXPECT_EQ(run.status, status);
        // Exactly one call: the first one, which refuses and ends the run.
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(Capture(*run.mesh->mesh) == before);
    }
}

TEST(N2Driver, HookIsAskedOncePerStepAndCanStopLater)
{
    const mstest::IndexedMesh sphere = mstest::MakeSphere(8, 10);
    int calls = 0;
    RunResult run = SimplifyCopy(sphere, 0, 1, new CountingHook(&calls, 5));
    EXPECT_EQ(run.status, 1);
    // Six calls: five allowed steps, then a sixth that refuses and stops the loop.
    EXPECT_EQ(calls, 6);
    // Five steps remove at most ten triangles on a closed mesh and leave it closed.
    EXPECT_GE(run.mesh->Tris(), static_cast<int>(sphere.triangles.size()) - 10);
    EXPECT_LT(run.mesh->Tris(), static_cast<int>(sphere.triangles.size()));
    EXPECT_TRUE(mstest::CheckClosedManifold(*run.mesh->mesh).empty());
}

TEST(N2Driver, TargetAtOrAboveTheCountNeverAsks)
{
    const mstest::IndexedMesh grid = mstest::MakeWavyGrid(4, 4);
    // 32 is taken as the grid's triangle count; at or above it, the run must return 1 without
    // asking the hook or changing the mesh.
    for (int target : {32, 33, 1000}) {
        N2Mesh input(grid);
        const MeshState before = Capture(*input.mesh);
        int calls = 0;
        RunResult run = SimplifyCopy(grid, target, 2, new CountingHook(&calls, 1000));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(Capture(*run.mesh->mesh) == before);
    }
}

// A mesh of another family.
class ForeignMesh : public MO::MeshAbstract {
public:
    // Its lists start empty; Simplify is expected to reject it with 0 without calling the hook.
    MO::List* GetTriList() override { return &tris; }
    MO::List* GetVertexList() override { return &vertices; }
    MO::List tris;
    MO::List vertices;
};

TEST(N2Driver, MeshOfAnotherFamilyReturnsZero)
{
    ForeignMesh foreign;
    MO::List edges;
    int calls = 0;
    MO::MeshSimplifier_n2Factory factory;
    std::unique_ptr<MO::MeshSimplifierAbstract> s(
        factory.CreateSimplifier(new CountingHook(&calls, 1000)));
    EXPECT_EQ(s->Simplify(&foreign, &edges, -1.0, 0, 1), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(foreign.tris.count, 0);
}

// A simplifier lives for one run: a second Simplify returns 0 and touches nothing (the first
// run's edges may name vertices it deleted); a new simplifier goes on from the result.
TEST(N2Driver, ARunLeavesNoPairsAndASecondRunNeedsANewSimplifier)
{
    const PoolUse before = CurrentPoolUse();
    {
        N2Mesh input(mstest::MakeSphere(10, 12));
        TestableSimplifier_n2 s;
        EXPECT_EQ(s.Simplify(input.mesh.get(), &input.edges, -1.0, 150, 1), 1);
        EXPECT_EQ(s.vertPairs.count, 0);
        EXPECT_TRUE(s.pairMap.empty());
        EXPECT_TRUE(s.lockedVertices.empty());
        EXPECT_TRUE(s.boundaryVertices.empty());
        for (MO::List::Node* n = input.mesh->GetVertexList()->first; n; n = n->next)
            EXPECT_TRUE(static_cast<MO::Vertex_n2*>(n)->pairs.empty());
        EXPECT_EQ(CurrentPoolUse().pair, before.pair);
        const int kept = input.Tris();
        // The same simplifier refuses a second run with 0 and leaves the triangle count as it was.
        EXPECT_EQ(s.Simplify(input.mesh.get(), &input.edges, -1.0, 60, 1), 0);
        EXPECT_EQ(input.Tris(), kept);

        // Rebuilding from an indexed copy gives a new mesh with its own fresh edge list for the
        // new simplifier.
        N2Mesh again(mstest::ToIndexed(*input.mesh));
        TestableSimplifier_n2 t;
        EXPECT_EQ(t.Simplify(again.mesh.get(), &again.edges, -1.0, 60, 2), 1);
        EXPECT_LE(again.Tris(), 60);
        EXPECT_TRUE(mstest::CheckClosedManifold(*again.mesh).empty());
    }
    // The final pool check covers both meshes and both simplifiers.
    EXPECT_EQ(CurrentPoolUse(), before);
}

}  // namespace
}  // namespace n2test
