// The promises of the simplifier interface, written once and run for both families (n2 also
// with best quality). Every whole run on a small mesh carries a CheckingCommands hook, so the
// mesh invariants are checked after every contraction, for both families alike.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "Families.h"
#include "FamilyRun.h"
#include "MeshInvariants.h"
#include "MeshSnapshot.h"
#include "TempWorkingDirectory.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace conformance {
namespace {

using mstest::IndexedMesh;

// Counts its calls and asks to stop at call stopAt (1 = the first); the count outlives the hook.
class StopAtCall : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    // calls_ refers to the caller's int, so the count can still be read after the simplifier has
    // deleted this hook.
    StopAtCall(int stopAt, int& calls) : stopAt_(stopAt), calls_(calls) {}
    // Returns false, asking the run to stop, when the incremented count reaches stopAt: with
    // stopAt 1 the first call returns false, and with INT_MAX the hook keeps saying yes.
    bool OnStep() override { return ++calls_ < stopAt_; }

private:
    int stopAt_;
    int& calls_;
};

// Counts its own destruction.
class CountedHook : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    explicit CountedHook(int& destroyed) : destroyed_(destroyed) {}
    // Each destruction adds one, so a test can see exactly how often the simplifier deleted this
    // hook.
    ~CountedHook() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Triangles whose normal points towards the core circle of a torus around the z axis (or that
// have no area): the torus counterpart of CountTrianglesFacingInward.
int CountFacingTheCoreCircle(MO::MeshAbstract& mesh, double majorRadius)
{
    // For each triangle, out runs from the nearest point on the core circle (radius majorRadius in
    // the plane z = 0) to the centroid; a normal whose dot product with out is zero or less
    // counts, which also covers a zero normal. A centroid at (1.5, 0, 0) with majorRadius 1 gives
    // out = (0.5, 0, 0).
    int inward = 0;
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next) {
        auto* t = dynamic_cast<MO::TriAbstract*>(n);
        const MO::Vec4& p0 = *t->GetVertices()[0]->GetPosition();
        const MO::Vec4& p1 = *t->GetVertices()[1]->GetPosition();
        const MO::Vec4& p2 = *t->GetVertices()[2]->GetPosition();
        MO::Vec4 a;
        MO::Vec4 b;
        MO::Vec4 normal;
        MO::Vec4Sub(a, p1, p0);
        MO::Vec4Sub(b, p2, p0);
        MO::Cross3(a, b, normal);
        const double cx = (p0.x + p1.x + p2.x) / 3.0;
        const double cy = (p0.y + p1.y + p2.y) / 3.0;
        const double cz = (p0.z + p1.z + p2.z) / 3.0;
        const double radial = std::hypot(cx, cy);
        const double out[3] = {cx - majorRadius * cx / radial, cy - majorRadius * cy / radial, cz};
        if (normal.x * out[0] + normal.y * out[1] + normal.z * out[2] <= 0.0)
            ++inward;
    }
    return inward;
}

bool SameBits(const MO::Vec4& a, const MO::Vec4& b)
{
    // Compares raw bytes, so a vertex counts as unmoved only if every coordinate is unchanged bit
    // for bit; unlike ==, this tells 0.0 from -0.0.
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

MO::VertexAbstract* FindVertex(MO::MeshAbstract& mesh, int index)
{
    // Linear search on the index field, which the tests match to the input's positions; returns
    // null once a contraction has removed that vertex.
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = dynamic_cast<MO::VertexAbstract*>(n);
        if (v->index == index)
            return v;
    }
    return nullptr;
}

// Indices of the vertices on sides that only one triangle carries.
std::set<int> BorderVertices(const IndexedMesh& mesh)
{
    // Counts the triangles on each undirected side; both ends of any side used exactly once are
    // border vertices.
    std::map<std::pair<int, int>, int> users;
    for (const auto& t : mesh.triangles)
        for (std::size_t k = 0; k < 3; ++k)
            ++users[std::minmax(t[k], t[(k + 1) % 3])];
    std::set<int> out;
    for (const auto& [side, count] : users) {
        if (count == 1) {
            out.insert(side.first);
            out.insert(side.second);
        }
    }
    return out;
}

// The promises every checked run keeps, whatever the input: no broken invariant at any step or
// at the end, the hook asked only while the mesh was above the target, the count never rising.
void ExpectSoundRun(FamilyRun& run, const mstest::StepCheckLog& log, int target, bool checkBorders)
{
    // A firstFailedStep of 0 means no step broke an invariant; otherwise the problems found at
    // that first failing step are printed.
    EXPECT_EQ(log.firstFailedStep, 0)
        << "at step " << log.firstFailedStep << ":" << mstest::Describe(log.firstProblems);
    const auto invariants = mstest::CheckMeshInvariants(*run.mesh);
    EXPECT_TRUE(invariants.empty()) << "at the end:" << mstest::Describe(invariants);
    if (checkBorders) {
        const auto borders = mstest::CheckBordersLinked(*run.mesh);
        EXPECT_TRUE(borders.empty()) << "at the end:" << mstest::Describe(borders);
    }
    // triangleCounts holds one count per hook call; each must be above the target, and none may be
    // higher than the one before it.
    for (std::size_t i = 0; i < log.triangleCounts.size(); ++i) {
        EXPECT_GT(log.triangleCounts[i], target) << "step " << i + 1;
        if (i > 0) {
            EXPECT_LE(log.triangleCounts[i], log.triangleCounts[i - 1]) << "step " << i + 1;
        }
    }
}

template <typename Family>
class FamilyConformance : public TempWorkingDirectory {
};

using AllFamilies = ::testing::Types<N2Family, N2BestFamily, WithAllTestsFamily>;
// FamilyNames turns each family type into N2, N2Best or WithAllTests in the test names.
TYPED_TEST_SUITE(FamilyConformance, AllFamilies, FamilyNames);

TYPED_TEST(FamilyConformance, ClosedShapesStayClosedWithTheirGenusAtTenPercent)
{
    using Factory = typename TypeParam::Factory;
    struct Shape {
        const char* name;
        IndexedMesh mesh;
        int euler;
        bool torus;
    };
    // At 10 % of a coarser torus some triangles span the tube's hole, and the direction from the
    // core circle no longer tells their outside from their inside.
    const Shape shapes[] = {{"sphere", mstest::MakeSphere(10, 12), 2, false},
                            {"torus", mstest::MakeTorus(24, 12), 0, true}};
    for (const Shape& shape : shapes) {
        // Each shape runs once in each of modes 1, 2 and 4, every time in a fresh FamilyRun,
        // because a simplifier runs only once.
        for (int mode : {1, 2, 4}) {
            SCOPED_TRACE(std::string(shape.name) + ", mode " + std::to_string(mode));
            // Integer division: 200 triangles would give a target of 20.
            const int target = static_cast<int>(shape.mesh.triangles.size()) / 10;
            mstest::StepCheckLog log;
            // Passing true checks the border links after every contraction as well as the
            // invariants.
            FamilyRun run(std::make_unique<Factory>(), shape.mesh, log, true);
            EXPECT_EQ(run.Simplify(target, mode), 1);
            EXPECT_LE(run.mesh->GetTriList()->count, target);
            EXPECT_GT(log.steps, 0);
            ExpectSoundRun(run, log, target, true);
            const auto manifold = mstest::CheckClosedManifold(*run.mesh);
            EXPECT_TRUE(manifold.empty()) << mstest::Describe(manifold);
            // The sphere must keep Euler characteristic 2 and the torus 0, so no contraction
            // changed the genus.
            EXPECT_EQ(mstest::EulerCharacteristic(*run.mesh), shape.euler);
            const double origin[3] = {0.0, 0.0, 0.0};
            // No triangle may face inward: towards the origin for the sphere, or towards the core
            // circle of radius 1.0 for the torus.
            EXPECT_EQ(shape.torus ? CountFacingTheCoreCircle(*run.mesh, 1.0)
                                  : mstest::CountTrianglesFacingInward(*run.mesh, origin),
                      0);
        }
    }
}

TYPED_TEST(FamilyConformance, OpenGridKeepsItsInvariantsAtEveryStepInEveryMode)
{
    using Factory = typename TypeParam::Factory;
    const IndexedMesh grid = mstest::MakeWavyGrid(8, 8);
    // A tenth of the grid's triangles; the run only has to lower the count, not reach the target.
    const int target = static_cast<int>(grid.triangles.size()) / 10;
    for (int mode : {1, 2, 4}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        mstest::StepCheckLog log;
        FamilyRun run(std::make_unique<Factory>(), grid, log, true);
        EXPECT_EQ(run.Simplify(target, mode), 1);
        EXPECT_LT(run.mesh->GetTriList()->count, static_cast<int>(grid.triangles.size()));
        ExpectSoundRun(run, log, target, true);
        EXPECT_TRUE(mstest::PinchedVertices(*run.mesh).empty());
    }
}

TYPED_TEST(FamilyConformance, TargetAtOrAboveTheCountCallsNoHookAndChangesNothing)
{
    using Factory = typename TypeParam::Factory;
    const IndexedMesh inputs[] = {mstest::MakeSphere(6, 8), mstest::MakeWavyGrid(4, 4)};
    for (const IndexedMesh& input : inputs) {
        const int count = static_cast<int>(input.triangles.size());
        // A target equal to the count, one above it, or INT_MAX means there is no work to do, so
        // the hook must never be called and the snapshot must not change.
        for (int target : {count, count + 1, INT_MAX}) {
            SCOPED_TRACE("target " + std::to_string(target) + " of " + std::to_string(count));
            int calls = 0;
            // With INT_MAX the hook never asks to stop, so any call at all shows up in calls.
            FamilyRun run(std::make_unique<Factory>(), input, new StopAtCall(INT_MAX, calls));
            const MeshSnapshot before = TakeSnapshot(*run.mesh);
            EXPECT_EQ(run.Simplify(target, 1), 1);
            EXPECT_EQ(calls, 0);
            EXPECT_TRUE(TakeSnapshot(*run.mesh) == before);
        }
    }
}

TYPED_TEST(FamilyConformance, HookEndsTheRunWithTheResultReachedSoFar)
{
    using Factory = typename TypeParam::Factory;
    struct Case {
        const char* name;
        IndexedMesh mesh;
        int stopAt;
        int result;
    };
    // Stopping at the first call allows no contraction; the defect row checks that status 2 is
    // still reported when the run stops that early.
    const Case cases[] = {
        {"first call, clean", mstest::MakeSphere(6, 8), 1, 1},
        {"first call, defect", mstest::MakeGridWithDuplicateTriangle(4, 4), 1, 2},
        {"fifth call, clean", mstest::MakeSphere(6, 8), 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        FamilyRun run(std::make_unique<Factory>(), c.mesh, new StopAtCall(c.stopAt, calls));
        const MeshSnapshot before = TakeSnapshot(*run.mesh);
        // A target of 0 asks for as much reduction as possible, so only the hook ends the run.
        EXPECT_EQ(run.Simplify(0, 1), c.result);
        // calls equals stopAt: the simplifier asks no more after the first false.
        EXPECT_EQ(calls, c.stopAt);
        if (c.stopAt == 1) {
            EXPECT_TRUE(TakeSnapshot(*run.mesh) == before) << "no pair may be contracted";
        } else {
            EXPECT_LT(run.mesh->GetTriList()->count, static_cast<int>(c.mesh.triangles.size()));
        }
        // A run cut short must still leave a non-empty mesh that keeps the invariants.
        EXPECT_GT(run.mesh->GetTriList()->count, 0);
        const auto invariants = mstest::CheckMeshInvariants(*run.mesh);
        EXPECT_TRUE(invariants.empty()) << mstest::Describe(invariants);
    }
}

TYPED_TEST(FamilyConformance, RepeatedCornerFailsWithoutTouchingTheMesh)
{
    using Factory = typename TypeParam::Factory;
    IndexedMesh first = mstest::MakeGrid(3, 3);
    // The repeated corner sits at the start of the grid's list and at the end of the sphere's, so
    // the whole input has to be checked before any work starts.
    first.triangles.front() = {0, 1, 0};
    IndexedMesh last = mstest::MakeSphere(6, 8);
    last.triangles.back()[2] = last.triangles.back()[1];
    for (const IndexedMesh* input : {&first, &last}) {
        int calls = 0;
        FamilyRun run(std::make_unique<Factory>(), *input, new StopAtCall(INT_MAX, calls));
        const MeshSnapshot before = TakeSnapshot(*run.mesh);
        // Status 0 with no hook call and an unchanged snapshot: the input is rejected before
        // anything is touched.
        EXPECT_EQ(run.Simplify(0, 1), 0);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(TakeSnapshot(*run.mesh) == before);
    }
}

TYPED_TEST(FamilyConformance, DefectsReturnTwoAndTheirVerticesNeverMove)
{
    using Factory = typename TypeParam::Factory;
    struct Case {
        const char* name;
        IndexedMesh mesh;
        std::vector<int> locked;  // the vertices at the defect
    };
    const IndexedMesh duplicate = mstest::MakeGridWithDuplicateTriangle(4, 4);
    // The duplicate case locks the three corners of triangle 0, which the field comment names as
    // the defect's vertices.
    const Case cases[] = {
        {"non-manifold fin", mstest::MakeNonManifoldFin(), {5, 10}},
        {"duplicate triangle",
         duplicate,
         {duplicate.triangles[0][0], duplicate.triangles[0][1], duplicate.triangles[0][2]}},
    };
    for (const Case& c : cases) {
        for (int mode : {1, 2, 4}) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            mstest::StepCheckLog log;
            // Only two of the triangles on a defect side can be linked: no border check.
            FamilyRun run(std::make_unique<Factory>(), c.mesh, log, false);
            // Status 2 reports the defect, while the rest of the mesh is still simplified.
            EXPECT_EQ(run.Simplify(0, mode), 2);
            ExpectSoundRun(run, log, 0, false);
            EXPECT_LE(run.mesh->GetTriList()->count, static_cast<int>(c.mesh.triangles.size()));
            // In mode 4 the count may stay the same; modes 1 and 2 must contract something.
            if (mode != 4) {
                EXPECT_LT(run.mesh->GetTriList()->count, static_cast<int>(c.mesh.triangles.size()));
            }
            for (int index : c.locked) {
                MO::VertexAbstract* v = FindVertex(*run.mesh, index);
                ASSERT_NE(v, nullptr) << "vertex " << index;
                const MO::Vec4& original = c.mesh.positions[static_cast<std::size_t>(index)];
                // Each defect vertex must survive at its exact input position and still carry
                // triangles.
                EXPECT_TRUE(SameBits(*v->GetPosition(), original))
                    << "vertex " << index << " moved";
                EXPECT_FALSE(v->GetTris()->empty()) << "vertex " << index;
            }
        }
    }
}

TYPED_TEST(FamilyConformance, ModeFourKeepsEveryBorderVertexExactly)
{
    using Factory = typename TypeParam::Factory;
    const IndexedMesh grid = mstest::MakeWavyGrid(8, 8);
    mstest::StepCheckLog log;
    FamilyRun run(std::make_unique<Factory>(), grid, log, true);
    EXPECT_EQ(run.Simplify(0, 4), 1);
    ExpectSoundRun(run, log, 0, true);
    EXPECT_LT(run.mesh->GetTriList()->count, static_cast<int>(grid.triangles.size()));
    const std::set<int> border = BorderVertices(grid);
    for (int index : border) {
        MO::VertexAbstract* v = FindVertex(*run.mesh, index);
        ASSERT_NE(v, nullptr) << "border vertex " << index << " was deleted";
        EXPECT_TRUE(SameBits(*v->GetPosition(), grid.positions[static_cast<std::size_t>(index)]))
            << "border vertex " << index << " moved";
    }
    // Since every original border vertex is still there, an unchanged count means no new vertex
    // joined the border.
    EXPECT_EQ(BorderVertices(mstest::ToIndexed(*run.mesh)).size(), border.size())
        << "the border still runs through exactly these vertices";
}

TYPED_TEST(FamilyConformance, SimplifierOwnsItsHook)
{
    using Factory = typename TypeParam::Factory;
    Factory factory;
    {
        int destroyed = 0;
        // Deleting the simplifier must delete its hook exactly once.
        delete factory.CreateSimplifier(new CountedHook(destroyed));
        EXPECT_EQ(destroyed, 1) << "destroying the simplifier deletes its hook";
    }
    {
        std::unique_ptr<MO::MeshSimplifierAbstract> simplifier(factory.CreateSimplifier(nullptr));
        EXPECT_EQ(simplifier->Commands(), nullptr);
        simplifier.reset();  // deletes no hook: nothing to observe but a clean exit under ASan
    }
    int first = 0;
    int second = 0;
    auto* hook1 = new CountedHook(first);
    auto* hook2 = new CountedHook(second);
    std::unique_ptr<MO::MeshSimplifierAbstract> simplifier(factory.CreateSimplifier(hook1));
    EXPECT_EQ(simplifier->Commands(), hook1);
    // Handing the simplifier the hook it already holds must not delete that hook.
    simplifier->AssignCommands(hook1);
    EXPECT_EQ(first, 0) << "storing the same hook again deletes nothing";
    EXPECT_EQ(simplifier->Commands(), hook1);
    // Replacing the hook deletes the previous one immediately, and assigning null deletes the
    // current one.
    simplifier->AssignCommands(hook2);
    EXPECT_EQ(first, 1) << "another hook replaces and deletes the old one";
    EXPECT_EQ(simplifier->Commands(), hook2);
    simplifier->AssignCommands(nullptr);
    EXPECT_EQ(second, 1) << "null deletes the old hook";
    EXPECT_EQ(simplifier->Commands(), nullptr);
    simplifier.reset();
    // Resetting after the null assignment deletes nothing more, so each hook was destroyed exactly
    // once.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TYPED_TEST(FamilyConformance, MeshOfTheOtherFamilyReturnsZeroAndIsUntouched)
{
    using Factory = typename TypeParam::Factory;
    using OtherFactory = typename TypeParam::OtherFactory;
    // The mesh and edges come from the other family; only the simplifier is this family's.
    FamilyRun other(std::make_unique<OtherFactory>(), mstest::MakeSphere(6, 8));
    Factory factory;
    int calls = 0;
    // This family's simplifier, with a hook that never stops, gets the other family's mesh and
    // edges; every mode must return 0 before the hook is ever called.
    std::unique_ptr<MO::MeshSimplifierAbstract> simplifier(
        factory.CreateSimplifier(new StopAtCall(INT_MAX, calls)));
    const MeshSnapshot before = TakeSnapshot(*other.mesh);
    for (int mode : {1, 2, 4})
        EXPECT_EQ(simplifier->Simplify(other.mesh.get(), &other.edges, -1.0, 0, mode), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(TakeSnapshot(*other.mesh) == before);
    // Untouched means still usable by its own family.
    EXPECT_EQ(other.Simplify(10, 1), 1);
    // The other family can still simplify its mesh down to the target of 10.
    EXPECT_LE(other.mesh->GetTriList()->count, 10);
}

// A second Simplify on a simplifier that has run used to crash in the queue (the clean-up left
// the vertices' pair lists naming deleted pairs). A simplifier now runs once: a later call
// returns 0 and leaves the mesh as the first run left it.
TYPED_TEST(FamilyConformance, SecondSimplifyReturnsZeroAndLeavesTheMeshAlone)
{
    using Factory = typename TypeParam::Factory;
    for (int mode : {1, 2, 4}) {
        // A fresh run for each mode, because the second call in each mode must be the simplifier's
        // second run.
        FamilyRun run(std::make_unique<Factory>(), mstest::MakeWavyGrid(6, 6));
        ASSERT_EQ(run.Simplify(30, mode), 1);
        const MeshSnapshot after = TakeSnapshot(*run.mesh);
        EXPECT_EQ(run.Simplify(10, mode), 0) << "mode " << mode;
        EXPECT_TRUE(TakeSnapshot(*run.mesh) == after) << "mode " << mode;
        // The invariants still hold after the refused second call.
        EXPECT_TRUE(mstest::CheckMeshInvariants(*run.mesh).empty());
    }
}

TYPED_TEST(FamilyConformance, ThresholdIsAcceptedAndIgnored)
{
    using Factory = typename TypeParam::Factory;
    const IndexedMesh sphere = mstest::MakeSphere(8, 10);
    // The reference run uses -1.0, the FamilyRun default; the thresholds 0.0, 0.5 and 1e9 must
    // each give an identical snapshot, so the value has no effect.
    FamilyRun reference(std::make_unique<Factory>(), sphere);
    ASSERT_EQ(reference.Simplify(40, 1, -1.0), 1);
    for (double threshold : {0.0, 0.5, 1e9}) {
        FamilyRun run(std::make_unique<Factory>(), sphere);
        EXPECT_EQ(run.Simplify(40, 1, threshold), 1);
        EXPECT_TRUE(TakeSnapshot(*run.mesh) == TakeSnapshot(*reference.mesh)) << threshold;
    }
}

}  // namespace
}  // namespace conformance
