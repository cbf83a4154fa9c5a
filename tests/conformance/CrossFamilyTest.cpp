// The two families side by side. Both run the same scheme: pairs from input edges, quadric costs,
// the same target search, the same queue and the same contraction order. Where their rules agree
// they must give the same mesh, bit for bit. Where the rules differ, a test below shows the
// difference on the smallest input found, with the rule that causes it.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Families.h"
#include "FamilyRun.h"
#include "MeshInvariants.h"
#include "MeshSnapshot.h"
#include "TempWorkingDirectory.h"

namespace conformance {
namespace {

using mstest::IndexedMesh;
using N2 = MO::MeshSimplifier_n2Factory;
using WithAllTests = MO::MeshSimplifierWithAllTestsFactory;

// Asks to stop at call stopAt, so that exactly stopAt - 1 loop iterations run.
class StopAtCall : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    explicit StopAtCall(int stopAt) : stopAt_(stopAt) {}
    bool OnStep() override { return ++calls_ < stopAt_; }

private:
    int stopAt_;
    int calls_ = 0;
};

// Records the first call at which the mesh has a pinched vertex.
class PinchWatch : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    PinchWatch(MO::MeshAbstract& mesh, int& firstPinchedCall)
        : mesh_(mesh), first_(firstPinchedCall)
    {
    }
    bool OnStep() override
    {
        ++calls_;
        if (first_ == 0 && !mstest::PinchedVertices(mesh_).empty())
            first_ = calls_;
        return true;
    }

private:
    MO::MeshAbstract& mesh_;
    int& first_;
    int calls_ = 0;
};

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Same triangles and bit-identical positions.
bool SameIndexed(const IndexedMesh& a, const IndexedMesh& b)
{
    if (a.triangles != b.triangles || a.positions.size() != b.positions.size())
        return false;
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        const MO::Vec4& p = a.positions[i];
        const MO::Vec4& q = b.positions[i];
        if (!SameBits(p.x, q.x) || !SameBits(p.y, q.y) || !SameBits(p.z, q.z))
            return false;
    }
    return true;
}

// The mesh after `iterations` turns of the main loop (target 0).
template <typename Factory>
MeshSnapshot AfterIterations(const IndexedMesh& input, int mode, int iterations)
{
    FamilyRun run(std::make_unique<Factory>(), input, new StopAtCall(iterations + 1));
    run.Simplify(0, mode);
    return TakeSnapshot(*run.mesh);
}

const MeshSnapshot::Tri* FindTri(const MeshSnapshot& s, int index)
{
    for (const MeshSnapshot::Tri& t : s.tris)
        if (t.index == index)
            return &t;
    return nullptr;
}

bool HasVertex(const MeshSnapshot& s, int index)
{
    for (const MeshSnapshot::Vertex& v : s.vertices)
        if (v.index == index)
            return true;
    return false;
}

bool ZeroNormal(const MeshSnapshot::Tri& t)
{
    return t.normal[0] == 0.0 && t.normal[1] == 0.0 && t.normal[2] == 0.0;
}

class CrossFamily : public TempWorkingDirectory {};

// --- Where the rules agree ---------------------------------------------------------------------
//
// On a clean closed mesh nothing family-specific comes into play: no vertex is locked (the
// families weight locked vertices differently), no vertex is on a border (so modes 2 and 4 act
// as mode 1 in both, and the n2 border guards never fire), and a flat inner triangle, should one
// arise, is flipped by both unless it has a side a thousand times shorter than its longest, which
// needs nearly coincident vertices that these shapes do not have.

struct AgreedCase {
    const char* name;
    IndexedMesh mesh;
};

class AgreeingFamilies : public TempWorkingDirectory,
                         public ::testing::WithParamInterface<AgreedCase> {};

TEST_P(AgreeingFamilies, GiveTheSameMeshOnCleanClosedMeshes)
{
    const IndexedMesh& input = GetParam().mesh;
    const int count = static_cast<int>(input.triangles.size());
    for (int mode : {1, 2, 4}) {
        for (int target : {count / 2, count / 4, count / 10, 0}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", target " + std::to_string(target));
            FamilyRun n2 = MakeRun<N2>(input);
            FamilyRun wat = MakeRun<WithAllTests>(input);
            const int n2Result = n2.Simplify(target, mode);
            EXPECT_EQ(n2Result, 1);
            EXPECT_EQ(wat.Simplify(target, mode), n2Result);
            EXPECT_LT(n2.mesh->GetTriList()->count, count);
            EXPECT_TRUE(SameIndexed(mstest::ToIndexed(*n2.mesh), mstest::ToIndexed(*wat.mesh)));
            EXPECT_TRUE(TakeSnapshot(*n2.mesh) == TakeSnapshot(*wat.mesh))
                << "same indices, normals and neighbours";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AgreeingFamilies,
                         ::testing::Values(AgreedCase{"SmallSphere", mstest::MakeSphere(8, 12)},
                                           AgreedCase{"Sphere", mstest::MakeSphere(12, 16)},
                                           AgreedCase{"FineSphere", mstest::MakeSphere(16, 24)},
                                           AgreedCase{"SmallTorus", mstest::MakeTorus(12, 6)},
                                           AgreedCase{"Torus", mstest::MakeTorus(16, 8)},
                                           AgreedCase{"FineTorus", mstest::MakeTorus(24, 12)}),
                         [](const ::testing::TestParamInfo<AgreedCase>& param) {
                             return param.param.name;
                         });

// On manifold inputs with a border, both families refuse the contractions that would make the
// result non-manifold or leave its dual graph wrong.

// Both families refuse a contraction after which the survivor's triangles would not form one
// fan. On a strip one quad wide, contracting a side across the strip would leave two groups of
// triangles meeting only at the survivor (a bow-tie): neither family makes it, both drop the pair
// and carry on, and with no other rule in play on this strip they end with the same mesh.
TEST_F(CrossFamily, BothRefuseToPinchAStripIntoABowTie)
{
    const IndexedMesh strip = mstest::MakeGrid(8, 1);
    int n2Pinched = 0;
    int watPinched = 0;
    FamilyRun n2 = MakeRun<N2>(strip);
    n2.simplifier->AssignCommands(new PinchWatch(*n2.mesh, n2Pinched));
    FamilyRun wat = MakeRun<WithAllTests>(strip);
    wat.simplifier->AssignCommands(new PinchWatch(*wat.mesh, watPinched));
    EXPECT_EQ(n2.Simplify(0, 1), 1);
    EXPECT_EQ(wat.Simplify(0, 1), 1);
    EXPECT_EQ(n2Pinched, 0);
    EXPECT_EQ(watPinched, 0);
    for (FamilyRun* run : {&n2, &wat}) {
        EXPECT_TRUE(mstest::PinchedVertices(*run->mesh).empty());
        EXPECT_TRUE(mstest::CheckMeshInvariants(*run->mesh).empty());
        EXPECT_TRUE(mstest::CheckBordersLinked(*run->mesh).empty());
        EXPECT_LT(run->mesh->GetTriList()->count, static_cast<int>(strip.triangles.size()));
    }
    EXPECT_TRUE(TakeSnapshot(*n2.mesh) == TakeSnapshot(*wat.mesh));
}

// Both families refuse a contraction that would join two open border sides into one side. Around
// a triangular hole, contracting one of the hole's sides would fold the other two onto each other
// and close the hole with two triangles that share a side but have no neighbour across it. Both
// keep the hole open and every border linked at every step, and end with the same mesh.
TEST_F(CrossFamily, BothRefuseToGlueTwoBorderSidesTogether)
{
    IndexedMesh holed = mstest::MakeSphere(8, 12);
    holed.triangles.erase(holed.triangles.begin() + 20);
    mstest::StepCheckLog n2Log;
    mstest::StepCheckLog watLog;
    FamilyRun n2(std::make_unique<N2>(), holed, n2Log, true);
    FamilyRun wat(std::make_unique<WithAllTests>(), holed, watLog, true);
    EXPECT_EQ(n2.Simplify(0, 1), 1);
    EXPECT_EQ(wat.Simplify(0, 1), 1);
    EXPECT_EQ(n2Log.firstFailedStep, 0) << mstest::Describe(n2Log.firstProblems);
    EXPECT_EQ(watLog.firstFailedStep, 0) << mstest::Describe(watLog.firstProblems);
    for (FamilyRun* run : {&n2, &wat}) {
        EXPECT_TRUE(mstest::PinchedVertices(*run->mesh).empty());
        EXPECT_TRUE(mstest::CheckMeshInvariants(*run->mesh).empty());
        EXPECT_TRUE(mstest::CheckBordersLinked(*run->mesh).empty());
        EXPECT_EQ(mstest::EulerCharacteristic(*run->mesh), 1) << "the hole stays open";
    }
    EXPECT_TRUE(TakeSnapshot(*n2.mesh) == TakeSnapshot(*wat.mesh));
}

// --- Where the rules differ --------------------------------------------------------------------

// Rule: n2 gives locked vertices (those at input defects) the two 5e9-weighted constraint planes
// per triangle, in every mode; WithAllTests gives them the face planes only. Locked vertices never
// move, so the planes change nothing but the keys of the pairs that touch them: in n2 those pairs
// are the costliest in the queue, in WithAllTests they cost 0 on a flat grid like every other
// pair. All other pairs of a flat grid tie at 0, and ties leave the queue in an order that
// depends on the shape of the heap, which depends on every key: the first contraction differs.
TEST_F(CrossFamily, LockedVerticesWeighOnlyInN2AndReorderTiedPairs)
{
    // Without the defect the two runs agree throughout...
    const IndexedMesh clean = mstest::MakeGrid(4, 4);
    FamilyRun n2Clean = MakeRun<N2>(clean);
    FamilyRun watClean = MakeRun<WithAllTests>(clean);
    EXPECT_EQ(n2Clean.Simplify(0, 1), 1);
    EXPECT_EQ(watClean.Simplify(0, 1), 1);
    EXPECT_TRUE(TakeSnapshot(*n2Clean.mesh) == TakeSnapshot(*watClean.mesh));

    // ...with triangle 0 listed twice (corners 0, 1 and 6 locked) they part at the first step.
    const IndexedMesh defect = mstest::MakeGridWithDuplicateTriangle(4, 4);
    EXPECT_TRUE(AfterIterations<N2>(defect, 1, 0) == AfterIterations<WithAllTests>(defect, 1, 0));
    EXPECT_FALSE(AfterIterations<N2>(defect, 1, 1) == AfterIterations<WithAllTests>(defect, 1, 1));
}

// Rule: a flat triangle on a border is deleted by WithAllTests always; n2 deletes it unless that
// would split one of its corners' fans, and then flips it across its longest side when that side
// lies inside the surface (it keeps it, flat, only when it cannot). n2 judges the flat triangles
// one at a time, in the survivor's list order, each against the mesh as it is at that moment.
// Here, in iteration 201, vertex 138 is moved onto the straight border x = 0 and three triangles
// become flat slivers along it: 193 (102, 138, 119), 225 (119, 138, 136) and 192 (102, 104, 138).
// WithAllTests deletes all three and with them the border vertices 102 and 119, which lay on the
// same straight line. n2 flips where deleting would pinch a fan and deletes the rest: it keeps the
// border vertices and is left with no zero-area triangle. Neither result has a pinched vertex.
TEST_F(CrossFamily, FlatBorderSliversGoInWithAllTestsAndAreFlippedOrDeletedInN2)
{
    const IndexedMesh grid = mstest::MakeWavyGrid(16, 16);
    EXPECT_TRUE(AfterIterations<N2>(grid, 2, 200) == AfterIterations<WithAllTests>(grid, 2, 200));
    const MeshSnapshot n2 = AfterIterations<N2>(grid, 2, 201);
    const MeshSnapshot wat = AfterIterations<WithAllTests>(grid, 2, 201);
    for (int index : {192, 193}) {
        const MeshSnapshot::Tri* t = FindTri(n2, index);
        ASSERT_NE(t, nullptr) << "n2 keeps triangle " << index << ", flipped";
        EXPECT_EQ(FindTri(wat, index), nullptr) << "WithAllTests deletes triangle " << index;
    }
    for (const MeshSnapshot::Tri& t : n2.tris)
        EXPECT_FALSE(ZeroNormal(t)) << "n2 leaves triangle " << t.index << " flat";
    for (int index : {102, 119}) {
        EXPECT_TRUE(HasVertex(n2, index));
        EXPECT_FALSE(HasVertex(wat, index));
    }
    FamilyRun watRun(std::make_unique<WithAllTests>(), grid, new StopAtCall(202));
    watRun.Simplify(0, 2);
    FamilyRun n2Run(std::make_unique<N2>(), grid, new StopAtCall(202));
    n2Run.Simplify(0, 2);
    for (FamilyRun* run : {&watRun, &n2Run}) {
        EXPECT_TRUE(mstest::PinchedVertices(*run->mesh).empty());
        EXPECT_TRUE(mstest::CheckMeshInvariants(*run->mesh).empty());
        EXPECT_TRUE(mstest::CheckBordersLinked(*run->mesh).empty());
    }
}

// Rule: an inner flat triangle is flipped across its longest side by WithAllTests always; n2
// leaves it as it is when its shortest side is below a thousandth of its longest (the flip would
// make new slivers). The torus below has vertex 66 at a ten-thousandth of its edge from vertex 73,
// so that pair is contracted first, and vertex 59 on the edge from 67 to 66, close to 67, so that
// triangle 118 (59, 66, 67) is flat and stays flat, as (59, 73, 67), after the contraction.
TEST_F(CrossFamily, OnlyWithAllTestsFlipsAFlatTriangleWithAVeryShortSide)
{
    IndexedMesh torus = mstest::MakeTorus(14, 7);
    auto along = [](const MO::Vec4& from, const MO::Vec4& to, double t) {
        return MO::Vec4{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                        from.z + (to.z - from.z) * t, 1.0};
    };
    torus.positions[66] = along(torus.positions[73], torus.positions[66], 1e-4);
    torus.positions[59] = along(torus.positions[67], torus.positions[66], 3e-4);

    const MeshSnapshot n2 = AfterIterations<N2>(torus, 1, 1);
    const MeshSnapshot wat = AfterIterations<WithAllTests>(torus, 1, 1);
    EXPECT_FALSE(HasVertex(n2, 66));
    EXPECT_FALSE(HasVertex(wat, 66));
    const MeshSnapshot::Tri* kept = FindTri(n2, 118);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->corners, (std::array<int, 3>{59, 73, 67}));
    EXPECT_TRUE(ZeroNormal(*kept));
    const MeshSnapshot::Tri* flipped1 = FindTri(wat, 118);
    const MeshSnapshot::Tri* flipped2 = FindTri(wat, 133);
    ASSERT_NE(flipped1, nullptr);
    ASSERT_NE(flipped2, nullptr);
    EXPECT_EQ(flipped1->corners, (std::array<int, 3>{59, 73, 74}));
    EXPECT_EQ(flipped2->corners, (std::array<int, 3>{67, 59, 74}));
    for (const MeshSnapshot* s : {&n2, &wat})
        EXPECT_EQ(s->tris.size(), torus.triangles.size() - 2);
}

}  // namespace
}  // namespace conformance
