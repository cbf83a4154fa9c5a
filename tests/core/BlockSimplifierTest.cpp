// The block driver: the partition and the stitch give back the input exactly (with and without
// the library in between), materials ride along, the border modes hold through both passes, the
// result does not depend on the worker count, a failing block fails the run by name, and a
// cancel in the first pass leaves a valid mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BlockSimplifier.h"
#include "MeshFixtures.h"

namespace {

// Copies an indexed triangle mesh into a PolygonMesh, keeping vertex numbering and triangle order.
// Every face gets material -1, meaning none.
PolygonMesh ToPolygonMesh(const mstest::IndexedMesh& indexed)
{
    PolygonMesh mesh;
    for (const MO::Vec4& p : indexed.positions)
        mesh.positions.push_back({p.x, p.y, p.z});
    for (const auto& t : indexed.triangles)
        mesh.AddFace(t.data(), 3, -1);
    return mesh;
}

// Four materials by quadrant of the face's first corner.
PolygonMesh WithQuadrantMaterials(PolygonMesh mesh)
{
    // Materials get ids 10 to 13 with distinct colours and names. A test can then recover the
    // quadrant as materialId - 10 and compare the whole record.
    for (int m = 0; m < 4; ++m) {
        G3ExData data;
        data.materialId = 10 + m;
        data.rgba = 0x11223300u + static_cast<std::uint32_t>(m);
        data.name = "quadrant " + std::to_string(m);
        mesh.materials.push_back(data);
    }
    // The split point is the mean x and y over all positions, with each term divided by the count
    // before it is added.
    double mid[2] = {0.0, 0.0};
    for (const auto& p : mesh.positions)
        for (std::size_t a = 0; a < 2; ++a)
            mid[a] += p[a] / static_cast<double>(mesh.positions.size());
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        const auto& p = mesh.positions[static_cast<std::size_t>(mesh.FaceBegin(f)[0])];
        // The material index is 0 or 1 from x plus 0 or 2 from y. For example, a first corner
        // right of the mean and below it gets 1 + 0 = 1.
        mesh.faceMaterial[f] = (p[0] < mid[0] ? 0 : 1) + (p[1] < mid[1] ? 0 : 2);
    }
    return mesh;
}

// A grid whose quads stay quads (polygons reach the host as polygons).
PolygonMesh QuadGrid(int n)
{
    PolygonMesh mesh;
    // Vertices are numbered row by row, n + 1 per row. A small sine height keeps the grid from
    // being flat. For n = 12 this gives 169 vertices and 144 quads.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            mesh.positions.push_back({i * 0.1, j * 0.1, 0.01 * std::sin(i + 2.0 * j)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Corners run (i,j), (i+1,j), (i+1,j+1), (i,j+1), which is counter-clockwise seen from
            // +z.
            const int quad[4] = {j * (n + 1) + i, j * (n + 1) + i + 1, (j + 1) * (n + 1) + i + 1,
                                 (j + 1) * (n + 1) + i};
            mesh.AddFace(quad, 4, -1);
        }
    return mesh;
}

bool SamePosition(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    // Compares the raw bytes of the three doubles, so positions count as equal only when
    // bit-identical; here 0.0 and -0.0 differ.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Empty when `out` is `input` with its faces in `faceOrder` and its vertices renumbered: each
// output vertex stands for one input vertex (same bits), consistently over all faces.
std::string DiffersFromInput(const PolygonMesh& input, const PolygonMesh& out,
                             const std::vector<int>& faceOrder)
{
    if (out.positions.size() != input.positions.size())
        return "vertex count " + std::to_string(out.positions.size()) + " instead of " +
               std::to_string(input.positions.size());
    if (out.FaceCount() != input.FaceCount())
        return "face count differs";
    // inputOf and outOf hold the vertex map in both directions and are filled as faces are walked.
    // Any later sighting of a vertex must agree with the first, which catches both a split (one
    // input vertex, two outputs) and a merge.
    std::vector<int> inputOf(out.positions.size(), -1);
    std::vector<int> outOf(input.positions.size(), -1);
    for (std::size_t i = 0; i < out.FaceCount(); ++i) {
        // Output face i is compared with input face faceOrder[i], corner k with corner k. A
        // rotated corner order therefore also counts as a difference.
        const auto f = static_cast<std::size_t>(faceOrder[i]);
        if (out.FaceSize(i) != input.FaceSize(f))
            return "face " + std::to_string(i) + " has another size";
        for (int k = 0; k < out.FaceSize(i); ++k) {
            const int o = out.FaceBegin(i)[k];
            const int v = input.FaceBegin(f)[k];
            int& a = inputOf[static_cast<std::size_t>(o)];
            int& b = outOf[static_cast<std::size_t>(v)];
            if ((a >= 0 && a != v) || (b >= 0 && b != o))
                return "vertex " + std::to_string(v) + " split or merged";
            a = v;
            b = o;
            if (!SamePosition(out.positions[static_cast<std::size_t>(o)],
                              input.positions[static_cast<std::size_t>(v)]))
                return "vertex " + std::to_string(v) + " moved";
        }
        // Materials are compared by record, not by index. Both faces must lack a material, or both
        // must have equal records, whatever order the output's table uses.
        const int om = out.faceMaterial[i];
        const int im = input.faceMaterial[f];
        if ((om < 0) != (im < 0) || (om >= 0 && out.materials[static_cast<std::size_t>(om)] !=
                                                    input.materials[static_cast<std::size_t>(im)]))
            return "face " + std::to_string(i) + " lost its material";
    }
    return {};
}

// Counts each directed side, from corner k to corner k+1 with wrap-around, keyed by vertex pair.
// In a consistently oriented closed mesh every key has count 1 and its reverse is present.
std::map<std::pair<int, int>, int> DirectedEdges(const PolygonMesh& mesh)
{
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
        for (int k = 0; k < mesh.FaceSize(f); ++k)
            ++edges[{mesh.FaceBegin(f)[k], mesh.FaceBegin(f)[(k + 1) % mesh.FaceSize(f)]}];
    return edges;
}

// Every side carried once each way, and no triangle without area.
std::string ClosedManifoldProblem(const PolygonMesh& mesh)
{
    const auto edges = DirectedEdges(mesh);
    for (const auto& [edge, count] : edges)
        if (count != 1 || edges.count({edge.second, edge.first}) == 0)
            return "side " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " is not shared by exactly two faces";
    // The area test reads only the first three corners of each face. A zero cross product means
    // those corners are collinear or coincide.
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        const auto& a = mesh.positions[static_cast<std::size_t>(mesh.FaceBegin(f)[0])];
        const auto& b = mesh.positions[static_cast<std::size_t>(mesh.FaceBegin(f)[1])];
        const auto& c = mesh.positions[static_cast<std::size_t>(mesh.FaceBegin(f)[2])];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
            return "face " + std::to_string(f) + " has no area";
    }
    return {};
}

// The vertices on sides that only one face carries.
std::set<int> BorderVertices(const PolygonMesh& mesh)
{
    std::set<int> border;
    const auto edges = DirectedEdges(mesh);
    // A directed side whose reverse is absent lies on the border. Both of its ends are recorded,
    // and the set drops repeats.
    for (const auto& [edge, count] : edges)
        if (edges.count({edge.second, edge.first}) == 0) {
            border.insert(edge.first);
            border.insert(edge.second);
        }
    return border;
}

// Holds the first-pass result, which includes the stitched mesh, status and block counts, together
// with the outcome of simplifying that stitched mesh.
struct BothPasses {
    FirstPassResult first;
    CallOutcome second;
};

// Both passes, as the program and the Python module run them.
BothPasses RunBlocks(const PolygonMesh& input, int qslimType, int finalTarget,
                     long long blockTriangles, int workers,
                     const std::atomic<bool>* cancel = nullptr)
{
    // One progress object serves both passes, and the second pass reports through its own Lane on
    // it. The optional cancel flag reaches both passes this way.
    BlockProgress progress(cancel, nullptr);
    BlockRunSettings settings;
    settings.blockTriangles = blockTriangles;
    settings.workers = workers;
    settings.call.qslimType = qslimType;
    settings.call.target.targetTriangles = finalTarget;
    settings.finalTarget = finalTarget;
    settings.progress = &progress;
    BothPasses run;
    run.first = SimplifyInBlocks(input, settings);
    BlockProgress::Lane lane(progress);
    // The stitched mesh from the first pass is the input of the second, and the first pass's
    // status is handed along with it.
    run.second = SimplifyStitched(run.first.stitched, settings, run.first.status, &lane);
    return run;
}

struct MeshCase {
    const char* label;
    PolygonMesh mesh;
    long long blockTriangles;
};

// The cases cover the extremes: blocks of a single triangle, blocks of several dozen over an open
// grid with materials, real quads, and a block limit far above the face count so the partition has
// one block.
std::vector<MeshCase> MeshCases()
{
    return {
        {"sphere in blocks of 1", ToPolygonMesh(mstest::MakeSphere(8, 12)), 1},
        {"sphere in blocks of 40", ToPolygonMesh(mstest::MakeSphere(12, 20)), 40},
        {"open grid with materials", WithQuadrantMaterials(ToPolygonMesh(mstest::MakeGrid(20, 15))),
         37},
        {"quads", WithQuadrantMaterials(QuadGrid(12)), 30},
        {"one block", ToPolygonMesh(mstest::MakeTorus(16, 8)), 100000},
    };
}

// Checks the partition and the stitch on their own, with nothing simplified between them.
TEST(BlockPartitionTest, StitchingTheBlocksGivesBackTheInputExactly)
{
    for (const MeshCase& c : MeshCases()) {
        SCOPED_TRACE(c.label);
        const BlockPartition partition = PartitionFaces(c.mesh, c.blockTriangles);
        // Sorted, faceOrder must read 0, 1, 2, ..., so each input face appears exactly once.
        std::vector<int> sorted = partition.faceOrder;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t f = 0; f < sorted.size(); ++f)
            ASSERT_EQ(sorted[f], static_cast<int>(f)) << "faceOrder is not a permutation";
        // scratch starts all -1 and is handed to every ExtractBlock call. The check after the loop
        // requires it to be all -1 again, so it can be reused from block to block without
        // clearing.
        std::vector<int> scratch(c.mesh.positions.size(), -1);
        std::vector<BlockMesh> blocks;
        for (std::size_t b = 0; b < partition.BlockCount(); ++b) {
            const long long triangles = partition.BlockTriangles(c.mesh, b);
            // A block stays within the limit, read as at least 2 triangles, unless it consists of
            // a single face.
            EXPECT_TRUE(triangles <= std::max(2LL, c.blockTriangles) ||
                        partition.blockStart[b + 1] - partition.blockStart[b] == 1);
            blocks.push_back(ExtractBlock(c.mesh, partition, b, scratch));
            // Every vertex a block lists as shared must also be flagged shared in the partition.
            for (std::size_t k = 0; k < blocks.back().shared.size(); ++k)
                EXPECT_TRUE(partition.shared[static_cast<std::size_t>(blocks.back().shared[k])]);
        }
        EXPECT_TRUE(std::all_of(scratch.begin(), scratch.end(), [](int v) { return v == -1; }));
        EXPECT_EQ(c.blockTriangles >= 100000, partition.BlockCount() == 1);
        // Stitching the untouched blocks must reproduce the input exactly, with its faces in
        // faceOrder.
        EXPECT_EQ(DiffersFromInput(c.mesh, StitchBlocks(blocks, c.mesh.positions.size()),
                                   partition.faceOrder),
                  "");
    }
}

TEST(BlockSimplifierTest, BlocksThroughTheLibraryWithoutContractionGiveBackTheInputExactly)
{
    // Every block and the stitched mesh go through the entry point, with targets that stop the
    // simplifier before its first contraction.
    for (const MeshCase& c : MeshCases()) {
        SCOPED_TRACE(c.label);
        BlockProgress progress(nullptr, nullptr);
        BlockRunSettings settings;
        settings.blockTriangles = c.blockTriangles;
        settings.call.qslimType = 1;
        settings.progress = &progress;
        int calls = 0;
        settings.entryPoint = [&calls](const PolygonMesh& mesh, const EntryPointCall& call,
                                       SimplifierProgress* lane, ResultVertexOrder order) {
            // Blocks reach the entry point with qslimType 4, even though the run asked for 1.
            EXPECT_EQ(call.qslimType, 4);
            EntryPointCall unchanged = call;
            // A target equal to the block's own triangle count stops the simplifier before its
            // first contraction.
            unchanged.target.targetTriangles = static_cast<int>(mesh.TriangleCount());
            ++calls;  // one worker: only the test's own thread
            return CallEntryPoint(mesh, unchanged, lane, order);
        };
        settings.workers = 1;
        const FirstPassResult first = SimplifyInBlocks(c.mesh, settings);
        // Each block went through the entry point exactly once, and keptWhole stays 0.
        EXPECT_EQ(calls, static_cast<int>(first.blocks));
        EXPECT_EQ(first.keptWhole, 0u);
        // The library splits the quads; without quads the stitched mesh is the input.
        if (c.mesh.TriangleCount() == static_cast<long long>(c.mesh.FaceCount())) {
            const BlockPartition partition = PartitionFaces(c.mesh, c.blockTriangles);
            EXPECT_EQ(DiffersFromInput(c.mesh, first.stitched, partition.faceOrder), "");
        }
        // The input and the stitched mesh both go through the entry point with a target that
        // changes nothing. Their outputs can then be compared even for quads, which the library
        // splits.
        EntryPointCall whole;
        whole.qslimType = 1;
        whole.target.targetTriangles = static_cast<int>(c.mesh.TriangleCount());
        const CallOutcome single =
            CallEntryPoint(c.mesh, whole, nullptr, ResultVertexOrder::FirstUse);
        const CallOutcome blocks =
            CallEntryPoint(first.stitched, whole, nullptr, ResultVertexOrder::FirstUse);
        ASSERT_TRUE(single.built && blocks.built);
        // Same triangles, as sets of corner positions with their materials.
        auto faces = [](const PolygonMesh& m) {
            std::multiset<std::vector<double>> all;
            for (std::size_t f = 0; f < m.FaceCount(); ++f) {
                std::vector<double> key;
                for (int k = 0; k < m.FaceSize(f); ++k)
                    for (double x : m.positions[static_cast<std::size_t>(m.FaceBegin(f)[k])])
                        key.push_back(x);
                const int mat = m.faceMaterial[f];
                key.push_back(mat < 0 ? -1 : m.materials[static_cast<std::size_t>(mat)].materialId);
                all.insert(key);
            }
            return all;
        };
        EXPECT_EQ(blocks.out.positions.size(), single.out.positions.size());
        EXPECT_TRUE(faces(blocks.out) == faces(single.out));
    }
}

TEST(BlockSimplifierTest, LockKeepsEveryBorderVertexBitExactThroughBothPasses)
{
    const PolygonMesh input = ToPolygonMesh(mstest::MakeWavyGrid(40, 30, 1.0, 0.1));
    const std::set<int> border = BorderVertices(input);
    // Runs qslimType 4 with final target 240, blocks of 150 triangles and 2 workers.
    const BothPasses run = RunBlocks(input, 4, 240, 150, 2);
    ASSERT_TRUE(run.second.built);
    EXPECT_GT(run.first.blocks, 10u);
    // More than half the faces must go, so the border was held while the interior was really
    // simplified.
    EXPECT_LT(run.second.out.FaceCount(), input.FaceCount() / 2);
    std::set<std::array<double, 3>> out(run.second.out.positions.begin(),
                                        run.second.out.positions.end());
    // The set compares positions with exact double equality. Each original border position must
    // appear once among the output positions, and the output must keep the same number of border
    // vertices.
    for (int v : border)
        EXPECT_EQ(out.count(input.positions[static_cast<std::size_t>(v)]), 1u)
            << "border vertex " << v << " moved or vanished";
    EXPECT_EQ(BorderVertices(run.second.out).size(), border.size());
}

TEST(BlockSimplifierTest, KeepHoldsBorderVerticesOnTheirBorderLines)
{
    // A flat square with a bump inside: its border lies on the four lines x, y = 0 or 1.
    PolygonMesh input = ToPolygonMesh(mstest::MakeGrid(40, 40, 1.0));
    // The bump is a Gaussian of height 0.2 at the centre. At the middle of a side r² = 0.25, so
    // the height is 0.2·e⁻⁵ ≈ 0.00135, and at a corner it is smaller still: small, but not zero.
    for (auto& p : input.positions)
        p[2] = 0.2 * std::exp(-20.0 * ((p[0] - 0.5) * (p[0] - 0.5) + (p[1] - 0.5) * (p[1] - 0.5)));
    // Runs qslimType 2 with target 320, blocks of 200 triangles and 2 workers.
    const BothPasses run = RunBlocks(input, 2, 320, 200, 2);
    ASSERT_TRUE(run.second.built);
    const std::set<int> border = BorderVertices(run.second.out);
    EXPECT_GE(border.size(), 4u);
    for (int v : border) {
        const auto& p = run.second.out.positions[static_cast<std::size_t>(v)];
        // Takes the distance, in x and y only, to the nearest of the lines x = 0, x = 1, y = 0 and
        // y = 1. For example, a vertex at (0.3, 1e-9) is 1e-9 from y = 0.
        const double fromLine = std::min(std::min(std::abs(p[0]), std::abs(p[0] - 1.0)),
                                         std::min(std::abs(p[1]), std::abs(p[1] - 1.0)));
        // Kept border vertices are held by constraint planes in the quadrics, not pinned.
        EXPECT_LT(fromLine, 1e-6) << "border vertex " << v << " left its line";
    }
}

TEST(BlockSimplifierTest, ClosedInputStaysClosedAndResultDoesNotDependOnTheWorkers)
{
    const PolygonMesh input = ToPolygonMesh(mstest::MakeSmoothBlob(30));  // 7,200 triangles
    // The target is a tenth of the input, 720 for 7,200 triangles. The single-worker run below
    // serves as the reference.
    const int target = static_cast<int>(input.TriangleCount() / 10);
    const BothPasses one = RunBlocks(input, 1, target, 500, 1);
    ASSERT_TRUE(one.second.built);
    EXPECT_GT(one.first.blocks, 8u);
    EXPECT_EQ(one.first.status, 1);
    EXPECT_EQ(one.second.status, 1);
    EXPECT_EQ(ClosedManifoldProblem(one.first.stitched), "");
    EXPECT_EQ(ClosedManifoldProblem(one.second.out), "");
    EXPECT_LE(static_cast<int>(one.second.out.FaceCount()), target);
    // The final face count must land at most two below the target, here between 718 and 720.
    EXPECT_GE(static_cast<int>(one.second.out.FaceCount()), target - 2);
    for (int workers : {2, 3, 8}) {
        SCOPED_TRACE(workers);
        const BothPasses other = RunBlocks(input, 1, target, 500, workers);
        // The requested worker count must be the one used. Both passes' positions and face vertex
        // lists must then equal the reference run's exactly.
        EXPECT_EQ(other.first.workers, workers);
        EXPECT_TRUE(other.first.stitched.positions == one.first.stitched.positions);
        EXPECT_TRUE(other.first.stitched.faceVertices == one.first.stitched.faceVertices);
        EXPECT_TRUE(other.second.out.positions == one.second.out.positions);
        EXPECT_TRUE(other.second.out.faceVertices == one.second.out.faceVertices);
    }
}

TEST(BlockSimplifierTest, MaterialsRideAlongThroughBothPasses)
{
    const PolygonMesh input = WithQuadrantMaterials(ToPolygonMesh(mstest::MakeWavyGrid(40, 40)));
    // Runs qslimType 2 with target 640, blocks of 200 triangles and 2 workers.
    const BothPasses run = RunBlocks(input, 2, 640, 200, 2);
    ASSERT_TRUE(run.second.built);
    std::set<int> seen;
    const PolygonMesh& out = run.second.out;
    double mid = 0.5;
    for (std::size_t f = 0; f < out.FaceCount(); ++f) {
        // Every face must still carry a material.
        ASSERT_GE(out.faceMaterial[f], 0);
        const G3ExData& data = out.materials[static_cast<std::size_t>(out.faceMaterial[f])];
        // Ids 10 to 13 from WithQuadrantMaterials map back to quadrants 0 to 3, and the whole
        // record must match the input's.
        const int quadrant = data.materialId - 10;
        ASSERT_TRUE(quadrant >= 0 && quadrant < 4);
        EXPECT_EQ(data, input.materials[static_cast<std::size_t>(quadrant)]);
        seen.insert(quadrant);
        // A face's centroid stays near its quadrant (contractions move corners by a cell or so).
        double c[2] = {0.0, 0.0};
        for (int k = 0; k < 3; ++k)
            for (std::size_t a = 0; a < 2; ++a)
                c[a] += out.positions[static_cast<std::size_t>(out.FaceBegin(f)[k])][a] / 3.0;
        // Within 0.15 of the middle either side is accepted. Beyond that, the centroid's side must
        // match the material's: for example, c[0] = 0.2 requires an even quadrant and c[0] = 0.7
        // an odd one. The y test does the same with 0 or 2.
        EXPECT_EQ(c[0] < mid - 0.15 ? 0 : c[0] > mid + 0.15 ? 1 : quadrant % 2, quadrant % 2);
        EXPECT_EQ(c[1] < mid - 0.15   ? 0
                  : c[1] > mid + 0.15 ? 2
                                      : quadrant / 2 * 2,
                  quadrant / 2 * 2);
    }
    // All four materials survive both passes.
    EXPECT_EQ(seen.size(), 4u);
}

struct FaultCase {
    const char* label;
    // A zero-based block index; why is text that must appear in the error message.
    std::size_t failingBlock;
    int kind;  // 0 status 0, 1 std::bad_alloc, 2 another exception
    const char* why;
};

class BlockFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BlockFaultTest, AFailingBlockFailsTheRunByName)
{
    const FaultCase& c = GetParam();
    const PolygonMesh input = ToPolygonMesh(mstest::MakeSmoothBlob(12));  // 1,152 triangles
    const BlockPartition partition = PartitionFaces(input, 100);
    std::vector<int> scratch(input.positions.size(), -1);
    // The failing block is recognised by its vertices.
    const auto marker = ExtractBlock(input, partition, c.failingBlock, scratch).mesh.positions;
    // The failure must surface the same way with one worker and with two.
    for (int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        BlockProgress progress(nullptr, nullptr);
        BlockRunSettings settings;
        settings.blockTriangles = 100;
        settings.workers = workers;
        settings.call.qslimType = 1;
        settings.finalTarget = 100;
        settings.progress = &progress;
        settings.entryPoint = [&c, marker](const PolygonMesh& mesh, const EntryPointCall& call,
                                           SimplifierProgress* lane, ResultVertexOrder order) {
            const bool fails = mesh.positions == marker;
            if (fails && c.kind == 1)
                throw std::bad_alloc();
            if (fails && c.kind == 2)
                throw std::runtime_error("the host gave up");
            // In the status-0 case the call runs normally and only its status is overwritten, so
            // the driver must judge the result by its status.
            CallOutcome outcome = CallEntryPoint(mesh, call, lane, order);
            if (fails)
                outcome.status = 0;
            return outcome;
        };
        try {
            SimplifyInBlocks(input, settings);
            // Reaching this line means SimplifyInBlocks returned without throwing.
            ADD_FAILURE() << "no failure";
        } catch (const BlockFailure& e) {
            // The message must start with the one-based block number and the total: failing block
            // 3 of N gives "block 4 of N (". It must also contain the case's reason.
            const std::string expected = "block " + std::to_string(c.failingBlock + 1) + " of " +
                                         std::to_string(partition.BlockCount()) + " (";
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

// The fault kinds are status 0 on block 3, bad_alloc on block 0, and on block 15 a runtime_error
// whose own text must reach the message.
INSTANTIATE_TEST_SUITE_P(Faults, BlockFaultTest,
                         ::testing::Values(FaultCase{"StatusZero", 3, 0, "refused it (status 0)"},
                                           FaultCase{"OutOfMemory", 0, 1, "out of memory"},
                                           FaultCase{"Exception", 15, 2, "the host gave up"}),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                             return param.param.label;
                         });

TEST(BlockSimplifierTest, ACancelInTheFirstPassLeavesAValidStitchedMesh)
{
    // The cancel comes during the third block's call: it stops there, earlier blocks are done,
    // later ones are kept as they are.
    const PolygonMesh input = ToPolygonMesh(mstest::MakeSmoothBlob(30));
    std::atomic<bool> cancel{false};
    BlockProgress progress(&cancel, nullptr);
    BlockRunSettings settings;
    settings.blockTriangles = 500;
    settings.call.qslimType = 1;
    // finalTarget is set, but only the first pass runs here.
    settings.finalTarget = 720;
    settings.progress = &progress;
    int calls = 0;
    settings.entryPoint = [&](const PolygonMesh& mesh, const EntryPointCall& call,
                              SimplifierProgress* lane, ResultVertexOrder order) {
        // The flag is raised at the start of the third call, before that block is simplified, so
        // the cancel is seen during that call.
        if (++calls == 3)
            cancel = true;
        return CallEntryPoint(mesh, call, lane, order);
    };
    const FirstPassResult first = SimplifyInBlocks(input, settings);
    // Exactly three calls, so no block after the cancelled one reached the entry point.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(progress.Interrupted());
    EXPECT_GT(progress.Steps(), 0);
    // Some faces went, but fewer than a quarter: from 7,200 input faces the stitched mesh must
    // keep between 5,401 and 7,199.
    EXPECT_LT(first.stitched.FaceCount(), input.FaceCount());
    EXPECT_GT(first.stitched.FaceCount(), input.FaceCount() * 3 / 4);
    // Even mixing simplified blocks with untouched ones, every seam must still close.
    EXPECT_EQ(ClosedManifoldProblem(first.stitched), "");
}

}  // namespace
