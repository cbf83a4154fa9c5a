// The driver: results, stop tests, hook, dump files, whole runs on closed and open meshes.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "WithAllTestsHarness.h"

namespace {

using MO::MeshSimplifierWithAllTests;
using wattest::Built;
using wattest::InTempDir;

// Records every call; cancels on call number stopAt (never when 0). Optionally reads the vertex
// dump at each call, before this iteration rewrites it.
class RecordingCommands : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    // stopAtCall 0 lets every step go on; a value n makes the n-th call the last.
    explicit RecordingCommands(int stopAtCall = 0) : stopAt(stopAtCall) {}
    // Returning false cancels the run; the tests below show it is called before each step's
    // contraction and before that step's dump files are written.
    bool OnStep() override
    {
        ++calls;
        // Counts and dump sizes are recorded only when a test sets mesh.
        if (mesh) {
            triCounts.push_back(mesh->GetTriList()->count);
            vertexCounts.push_back(mesh->GetVertexList()->count);
            std::FILE* f = std::fopen(MeshSimplifierWithAllTests::kVertexDumpPath, "r");
            // -1 marks a dump file that could not be opened, as happens before the first write.
            int lines = -1;
            if (f) {
                lines = 0;
                // Counts newline characters, which is one per dumped vertex line.
                for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
                    lines += c == '\n';
                std::fclose(f);
            }
            dumpLines.push_back(lines);
        }
        // With stopAt 4, calls 1 to 3 return true and call 4 returns false.
        return stopAt == 0 || calls < stopAt;
    }
    int stopAt;
    int calls = 0;
    // Not owned; a test sets it after the mesh is built, because the hook must exist first.
    MO::MeshAbstract* mesh = nullptr;
    std::vector<int> triCounts;
    std::vector<int> vertexCounts;
    std::vector<int> dumpLines;
};

// A mesh of no family: Simplify must refuse it.
class ForeignMesh : public MO::MeshAbstract {
public:
    // Only the two lists are supplied, both empty; the mesh is not of the WithAllTests family.
    MO::List* GetTriList() override { return &tris; }
    MO::List* GetVertexList() override { return &vertices; }
    MO::List tris;
    MO::List vertices;
};

using DriverTest = InTempDir;

TEST_F(DriverTest, MeshOfAnotherFamilyReturnsZeroAndTouchesNothing)
{
    ForeignMesh foreign;
    MO::List edges;
    wattest::TestableSimplifierWithAllTests s(nullptr);
    // Result 0 marks a refused mesh; the simplifier never stores it, and no dump file appears.
    EXPECT_EQ(s.Simplify(&foreign, &edges, -1.0, 0, 1), 0);
    EXPECT_EQ(s.mesh, nullptr);
    EXPECT_FALSE(Exists(MeshSimplifierWithAllTests::kVertexDumpPath));
}

TEST_F(DriverTest, RepeatedCornerReturnsZeroWithMeshUnchanged)
{
    mstest::IndexedMesh input = mstest::MakeGrid(2, 2);
    // Triangle 3 uses vertex 4 twice.
    input.triangles[3] = {4, 4, 5};
    Built b(input);
    const auto before = wattest::Take(b.Mesh());
    // Result 0 with an unchanged snapshot: the repeated corner is caught before pairs are built or
    // anything is written.
    EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 0, 2), 0);
    EXPECT_TRUE(wattest::Take(b.Mesh()) == before);
    EXPECT_EQ(b.simplifier.vertPairs.count, 0);
    EXPECT_TRUE(b.simplifier.pairMap.empty());
    EXPECT_TRUE(b.simplifier.boundaryVertices.empty());
    EXPECT_FALSE(Exists(MeshSimplifierWithAllTests::kVertexDumpPath));
}

TEST_F(DriverTest, TargetAtOrAboveCountStopsBeforeHookAndDumps)
{
    // The 2x2 grid has 8 triangles, so target 8 is already met and 9 and 100 lie above it. The run
    // returns 1 without calling the hook or writing dumps.
    for (int target : {8, 9, 100}) {
        auto* hook = new RecordingCommands;
        Built b(mstest::MakeGrid(2, 2), hook);  // 8 triangles
        const auto before = mstest::ToIndexed(*b.mesh);
        EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, target, 1), 1);
        EXPECT_EQ(hook->calls, 0);
        EXPECT_EQ(mstest::ToIndexed(*b.mesh).triangles, before.triangles);
        EXPECT_FALSE(Exists(MeshSimplifierWithAllTests::kVertexDumpPath));
        EXPECT_FALSE(Exists(MeshSimplifierWithAllTests::kTriangleDumpPath));
    }
}

TEST_F(DriverTest, EmptyEdgeListEndsAtOnceWithResultOne)
{
    Built b(mstest::MakeGrid(2, 2));
    MO::List noEdges;
    // With no edges there are no pairs, so the run returns 1 with all 8 triangles kept.
    EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &noEdges, -1.0, 0, 1), 1);
    EXPECT_EQ(b.mesh->GetTriList()->count, 8);
    EXPECT_FALSE(Exists(MeshSimplifierWithAllTests::kVertexDumpPath));
}

TEST_F(DriverTest, HookCancelsAndKeepsResultReached)
{
    {
        // Cancelling on the first call stops before any contraction and before the first dump is
        // written, so the mesh keeps every triangle.
        auto* hook = new RecordingCommands(1);
        Built b(mstest::MakeSphere(6, 8), hook);
        const auto before = mstest::ToIndexed(*b.mesh);
        EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 0, 1), 1);
        EXPECT_EQ(hook->calls, 1);
        EXPECT_EQ(mstest::ToIndexed(*b.mesh).triangles, before.triangles);
        EXPECT_FALSE(Exists(MeshSimplifierWithAllTests::kVertexDumpPath));
    }
    {
        // Calls 1 to 3 let contractions through, so the sphere has lost triangles by the time call
        // 4 cancels.
        auto* hook = new RecordingCommands(4);
        Built b(mstest::MakeSphere(6, 8), hook);
        const int initial = b.mesh->GetTriList()->count;
        EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 0, 1), 1);
        EXPECT_EQ(hook->calls, 4);
        EXPECT_LT(b.mesh->GetTriList()->count, initial);
        EXPECT_TRUE(mstest::CheckMeshInvariants(*b.mesh).empty());
    }
    {
        // Defects make the result 2, and cancelling keeps it.
        auto* hook = new RecordingCommands(2);
        Built b(mstest::MakeNonManifoldFin(), hook);
        EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 0, 1), 2);
        EXPECT_EQ(hook->calls, 2);
    }
}

// 1x1 grid:   2 --- 3
//             |   / |     triangles 0 = (0, 1, 3), 1 = (0, 3, 2)
//             | /   |
//             0 --- 1
// With target 1 the first accepted contraction ends the run, so the dumps hold the input mesh.
TEST_F(DriverTest, DumpFilesHoldTheMeshAtTheStartOfTheLastStep)
{
    Built b(mstest::MakeGrid(1, 1));
    // Target 1: the first accepted contraction takes the square from 2 triangles to 1, and the run
    // stops there.
    EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 1, 1), 1);
    EXPECT_EQ(b.mesh->GetTriList()->count, 1);
    // Each vertex line is its index, a colon, then x, y and z with six decimals, separated by four
    // spaces.
    EXPECT_EQ(ReadFile(MeshSimplifierWithAllTests::kVertexDumpPath),
              "0: 0.000000    0.000000    0.000000\n"
              "1: 1.000000    0.000000    0.000000\n"
              "2: 0.000000    1.000000    0.000000\n"
              "3: 1.000000    1.000000    0.000000\n");
    // Triangle lines give the triangle's index and then its three vertex indices, in list order.
    EXPECT_EQ(ReadFile(MeshSimplifierWithAllTests::kTriangleDumpPath), "0: 0    1    3\n"
                                                                       "1: 0    3    2\n");
    // The names are the literal drive-letter names, created in the working directory.
    EXPECT_TRUE(Exists("D:\\verts.txt"));
    EXPECT_TRUE(Exists("D:\\tris.txt"));
    // Only the vertex and triangle dumps are written; no queue dump appears.
    EXPECT_FALSE(Exists("D:\\prQueue.txt"));
}

TEST_F(DriverTest, DumpFilesAreRewrittenAtEveryStep)
{
    auto* hook = new RecordingCommands;
    Built b(mstest::MakeWavyGrid(4, 4), hook);
    // Lets OnStep record the counts and read the vertex dump at each call.
    hook->mesh = b.mesh.get();
    EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 0, 1), 1);
    // At least three calls are needed for the comparisons between consecutive calls below to mean
    // anything.
    ASSERT_GE(hook->calls, 3);
    EXPECT_EQ(hook->dumpLines.front(), -1);  // nothing written before the first step
    // At call k the file holds the vertices of the mesh as it was at call k - 1.
    for (std::size_t k = 1; k < hook->dumpLines.size(); ++k)
        EXPECT_EQ(hook->dumpLines[k], hook->vertexCounts[k - 1]) << "call " << k;
    // The final files describe the mesh before the last step, line by line.
    const std::string tris = ReadFile(MeshSimplifierWithAllTests::kTriangleDumpPath);
    // The file was written after the last call returned, so its line count must equal the triangle
    // count recorded at that call.
    int lines = 0;
    for (char c : tris)
        lines += c == '\n';
    EXPECT_EQ(lines, hook->triCounts.back());
}

TEST_F(DriverTest, UnwritableDumpFilesDoNotStopTheRun)
{
    // Folders at the dump paths make opening them for writing fail, yet the run must still reach
    // its target and return 1.
    ASSERT_EQ(mkdir(MeshSimplifierWithAllTests::kVertexDumpPath, 0700), 0);
    ASSERT_EQ(mkdir(MeshSimplifierWithAllTests::kTriangleDumpPath, 0700), 0);
    Built b(mstest::MakeSphere(6, 8));
    const int initial = b.mesh->GetTriList()->count;
    // initial / 2 uses integer division, so the check below allows at most half the triangles,
    // rounded down.
    EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, initial / 2, 1), 1);
    EXPECT_LE(b.mesh->GetTriList()->count, initial / 2);
    EXPECT_TRUE(mstest::CheckMeshInvariants(*b.mesh).empty());
}

TEST_F(DriverTest, ContainersAreEmptyAfterARun)
{
    Built b(mstest::MakeWavyGrid(3, 3));
    // After a run, every pair container and vertex set is emptied, while mesh still points at the
    // simplified mesh.
    EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 4, 2), 1);
    EXPECT_EQ(b.simplifier.vertPairs.count, 0);
    EXPECT_TRUE(b.simplifier.pairMap.empty());
    EXPECT_TRUE(b.simplifier.boundaryVertices.empty());
    EXPECT_TRUE(b.simplifier.lockedVertices.empty());
    EXPECT_TRUE(b.simplifier.defectVertices.empty());
    EXPECT_EQ(b.simplifier.mesh, &b.Mesh());
}

// --- Whole runs, checked after every step.

struct ClosedCase {
    const char* name;
    mstest::IndexedMesh (*make)();
    unsigned mode;
    // 0 means the run goes to the end; it is then checked against a quarter of the initial count
    // instead of an exact target.
    int target;
};

mstest::IndexedMesh Sphere()
{
    return mstest::MakeSphere(8, 12);
}
mstest::IndexedMesh Torus()
{
    return mstest::MakeTorus(12, 8);
}

class ClosedMeshTest : public InTempDir, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedMeshTest, StaysClosedManifoldWithSameEulerCharacteristic)
{
    const ClosedCase& c = GetParam();
    Built b(c.make());
    const int initial = b.mesh->GetTriList()->count;
    const int euler = mstest::EulerCharacteristic(*b.mesh);
    int steps = 0;
    EXPECT_EQ(wattest::RunChecked(b, c.target, c.mode, &steps), 1);
    EXPECT_GT(steps, 0);
    // With target 0, the run goes on until nothing can be contracted and must have removed at
    // least three quarters of the triangles.
    if (c.target > 0)
        EXPECT_LE(b.mesh->GetTriList()->count, c.target);
    else
        EXPECT_LE(b.mesh->GetTriList()->count, initial / 4);
    EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*b.mesh)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckClosedManifold(*b.mesh)), "");
    // An unchanged Euler characteristic on a closed manifold means no contraction changed the
    // topology.
    EXPECT_EQ(mstest::EulerCharacteristic(*b.mesh), euler);
}

INSTANTIATE_TEST_SUITE_P(WithAllTests, ClosedMeshTest,
                         ::testing::Values(ClosedCase{"SphereMode1", Sphere, 1, 40},
                                           ClosedCase{"SphereMode2", Sphere, 2, 40},
                                           ClosedCase{"SphereMode4", Sphere, 4, 40},
                                           ClosedCase{"SphereToTheEnd", Sphere, 1, 0},
                                           ClosedCase{"TorusMode1", Torus, 1, 60},
                                           ClosedCase{"TorusMode4", Torus, 4, 60},
                                           ClosedCase{"TorusToTheEnd", Torus, 1, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(DriverTest, ClosedMeshGivesTheSameResultInEveryMode)
{
    // A sphere has no border, and all three modes must end with identical triangle lists in the
    // same order.
    std::vector<std::vector<std::array<int, 3>>> results;
    for (int mode : {1, 2, 4}) {
        Built b(mstest::MakeSphere(6, 10));
        EXPECT_EQ(b.simplifier.Simplify(b.mesh.get(), &b.edges, -1.0, 30, mode), 1);
        results.push_back(mstest::ToIndexed(*b.mesh).triangles);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST_F(DriverTest, TetrahedronRefusesEveryContraction)
{
    const mstest::IndexedMesh input = mstest::MakeTetrahedron();
    Built b(input);
    const auto links = wattest::Take(b.Mesh()).triLinks;
    int steps = 0;
    EXPECT_EQ(wattest::RunChecked(b, 0, 1, &steps), 1);
    // A tetrahedron has six sides, and each contraction would merge two of its faces. Each step
    // therefore drops one refused pair until none is left.
    EXPECT_EQ(steps, 6);  // one refused pair per step
    EXPECT_EQ(b.simplifier.vertPairs.count, 0);
    const mstest::IndexedMesh after = mstest::ToIndexed(*b.mesh);
    EXPECT_EQ(after.triangles, input.triangles);
    for (std::size_t i = 0; i < input.positions.size(); ++i) {
        EXPECT_EQ(after.positions[i].x, input.positions[i].x);
        EXPECT_EQ(after.positions[i].y, input.positions[i].y);
        EXPECT_EQ(after.positions[i].z, input.positions[i].z);
    }
    // The triangle adjacency links are also as they were before the run.
    EXPECT_EQ(wattest::Take(b.Mesh()).triLinks, links);
}

class OpenGridTest : public InTempDir, public ::testing::WithParamInterface<unsigned> {};

TEST_P(OpenGridTest, StaysValidAndInsideItsBorder)
{
    // The parameter is the simplification mode.
    const unsigned mode = GetParam();
    const mstest::IndexedMesh input = mstest::MakeWavyGrid(6, 6);
    Built b(input);
    EXPECT_EQ(wattest::RunChecked(b, 10, mode), 1);
    EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*b.mesh)), "");
    EXPECT_EQ(mstest::Describe(mstest::CheckBordersLinked(*b.mesh)), "");
    // Every surviving vertex must stay within the grid's unit square in x and y, with 1e-9 allowed
    // for rounding.
    for (MO::List::Node* n = b.mesh->GetVertexList()->first; n; n = n->next) {
        const MO::Vec4 p = *static_cast<MO::VertexWithAllTests*>(n)->GetPosition();
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 1 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 1 + 1e-9);
    }
    if (mode == 4) {
        // No border vertex is ever contracted: all of them are still there, unmoved.
        for (int i = 0; i < static_cast<int>(input.positions.size()); ++i) {
            const MO::Vec4& p = input.positions[static_cast<std::size_t>(i)];
            // The grid's border positions are exactly 0 or 1, so exact comparison finds them.
            const bool border = p.x == 0.0 || p.y == 0.0 || p.x == 1.0 || p.y == 1.0;
            if (!border)
                continue;
            MO::VertexWithAllTests* v = b.Vertex(i);
            ASSERT_NE(v, nullptr) << "border vertex " << i;
            EXPECT_EQ(v->position.x, p.x);
            EXPECT_EQ(v->position.y, p.y);
            EXPECT_EQ(v->position.z, p.z);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAllTests, OpenGridTest, ::testing::Values(1u, 2u, 4u));

struct DefectCase {
    const char* name;
    mstest::IndexedMesh (*make)();
    // Indices of the vertices at the defect, which must survive at their input positions.
    std::vector<int> locked;
};

mstest::IndexedMesh Fin()
{
    return mstest::MakeNonManifoldFin();
}
mstest::IndexedMesh DuplicateTri()
{
    return mstest::MakeGridWithDuplicateTriangle(3, 3);
}

class DefectTest : public InTempDir, public ::testing::WithParamInterface<DefectCase> {};

TEST_P(DefectTest, LocksTheDefectAndReturnsTwo)
{
    const DefectCase& c = GetParam();
    const mstest::IndexedMesh input = c.make();
    Built b(input);
    // Result 2 reports a mesh with defects, yet the run still goes to the end.
    EXPECT_EQ(wattest::RunChecked(b, 0, 1), 2);
    EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*b.mesh)), "");
    for (int i : c.locked) {
        MO::VertexWithAllTests* v = b.Vertex(i);
        ASSERT_NE(v, nullptr) << "locked vertex " << i;
        const MO::Vec4& p = input.positions[static_cast<std::size_t>(i)];
        EXPECT_EQ(v->position.x, p.x);
        EXPECT_EQ(v->position.y, p.y);
        EXPECT_EQ(v->position.z, p.z);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAllTests, DefectTest,
                         ::testing::Values(DefectCase{"NonManifoldEdge", Fin, {5, 10}},
                                           DefectCase{
                                               "DuplicateTriangle", DuplicateTri, {0, 1, 5}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(DriverTest, FactoryBuildsTheWholeFamily)
{
    MO::MeshSimplifierWithAllTestsFactory factory;
    // The hook is handed to the factory, and Commands must return a non-null hook afterwards.
    std::unique_ptr<MO::MeshSimplifierAbstract> s(factory.CreateSimplifier(new RecordingCommands));
    EXPECT_NE(dynamic_cast<MeshSimplifierWithAllTests*>(s.get()), nullptr);
    EXPECT_NE(s->Commands(), nullptr);
    std::unique_ptr<MO::MeshAbstract> mesh(factory.CreateMesh());
    EXPECT_NE(dynamic_cast<MO::MeshWithAllTests*>(mesh.get()), nullptr);

    auto* v = dynamic_cast<MO::VertexWithAllTests*>(factory.CreateVertex());
    ASSERT_NE(v, nullptr);
    // A new vertex starts at the origin with w 1 and with empty triangle and pair lists.
    EXPECT_EQ(v->position.x, 0.0);
    EXPECT_EQ(v->position.w, 1.0);
    EXPECT_TRUE(v->tris.empty());
    EXPECT_TRUE(v->pairs.empty());
    // The vertex and triangle are appended to the mesh's lists rather than held by a unique_ptr.
    mesh->GetVertexList()->Append(v);

    auto* t = dynamic_cast<MO::TriWithAllTests*>(factory.CreateTri());
    ASSERT_NE(t, nullptr);
    // A new triangle's normal has w 1, and its adjacency slots start null.
    EXPECT_EQ(t->normal.w, 1.0);
    EXPECT_EQ(t->adjacent[0], nullptr);
    EXPECT_EQ(t->adjacent[2], nullptr);
    mesh->GetTriList()->Append(t);

    std::unique_ptr<MO::EdgeAbstract> e(factory.CreateEdge());
    ASSERT_NE(dynamic_cast<MO::EdgeWithAllTests*>(e.get()), nullptr);
    EXPECT_EQ(e->GetVertex0(), nullptr);
    EXPECT_EQ(e->GetVertex1(), nullptr);

    MO::VertPairWithAllTests pair;
    // A default pair has key 0 and no vertices.
    EXPECT_EQ(pair.key, 0.0);
    EXPECT_EQ(pair.vertex0, nullptr);
}

}  // namespace
