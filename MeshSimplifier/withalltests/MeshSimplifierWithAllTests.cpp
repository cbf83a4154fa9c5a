// Construction, the driver and its main loop, and the diagnostic dump files.

#include "withalltests/MeshSimplifierWithAllTests.h"

#include <cstdio>

#include "framework/ExpensiveChecks.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

MeshSimplifierWithAllTests::VertPairsListCommandsData::VertPairsListCommandsData(
    MeshSimplifierWithAllTests* owner)
    : simplifier(owner)
{
}

MeshSimplifierWithAllTests::VertPairsListCommands::VertPairsListCommands(
    VertPairsListCommandsData* ownedData)
{
    data = ownedData;
}

void MeshSimplifierWithAllTests::VertPairsListCommands::OnRemove(List::Node* node)
{
    // Hook data or nodes of any other type are ignored.
    auto* owner = dynamic_cast<VertPairsListCommandsData*>(data);
    auto* pair = dynamic_cast<VertPairWithAllTests*>(node);
    if (!owner || !pair)
        return;
    // Only the key in the pair's own (vertex0, vertex1) order is erased; an absent key leaves the
    // map unchanged.
    owner->simplifier->pairMap.erase({pair->vertex0, pair->vertex1});
}

MeshSimplifierWithAllTests::MeshSimplifierWithAllTests(CommandsBase* newCommands)
    : MeshSimplifierAbstract(newCommands)
{
    // The hook takes ownership of its data.
    vertPairs.commands = new VertPairsListCommands(new VertPairsListCommandsData(this));
}

MeshSimplifierWithAllTests::~MeshSimplifierWithAllTests()
{
    vertPairs.Clear(true);
    pairMap.clear();
    boundaryVertices.clear();
    defectVertices.clear();
    lockedVertices.clear();
}

std::int32_t MeshSimplifierWithAllTests::Simplify(MeshAbstract* meshArg, List* edges,
                                                  double /*threshold*/, std::int32_t target,
                                                  std::int32_t runMode)
{
    // A second run or a mesh of another family returns 0 before anything of the mesh is touched.
    if (!BeginRun(meshArg, static_cast<std::uint32_t>(runMode)))
        return 0;

    PriorityQueue queue;
    // The pairs belong to vertPairs: the queue must never delete them, even when an exception
    // leaves this function.
    struct ForgetNodes {
        PriorityQueue& queue;
        // Clear(false) detaches the nodes without deleting them.
        ~ForgetNodes() { queue.Clear(false); }
    } forgetNodes{queue};

    // On 0 no contraction runs, but CleanUp still runs; the returned 1 or 2 does not change when
    // the hook cancels.
    const std::int32_t result = SetUp(edges, queue);
    if (result != 0)
        RunContractionLoop(queue, target);
    CleanUp(queue);
    return result;
}

void MeshSimplifierWithAllTests::RunContractionLoop(PriorityQueue& queue, std::int32_t target)
{
    ExpensiveChecks checks("MeshSimplifierWithAllTests", initialTriCount);
    // The lambda checks the bookkeeping against the live queue at each point ExpensiveChecks calls
    // it.
    const auto check = [this, &queue] { return CheckBookkeeping(&queue); };
    checks.AfterSetUp(check);
    while (ContinueLoop(queue, target)) {
        ContractCheapestPair(queue);
        checks.AfterStep(check);
    }
    checks.AfterLoop(check);
}

bool MeshSimplifierWithAllTests::BeginRun(MeshAbstract* meshArg, std::uint32_t runMode)
{
    // One run per simplifier: the first run's edges may name vertices it deleted.
    if (hasRun_)
        return false;
    // The mode is stored even when the mesh is rejected; hasRun_ stays false then, so a later call
    // may still run.
    mode = runMode;
    auto* ownMesh = dynamic_cast<MeshWithAllTests*>(meshArg);
    if (!ownMesh)
        return false;
    hasRun_ = true;
    mesh = ownMesh;
    initialTriCount = mesh->tris.count;
    initialVertexCount = mesh->vertices.count;
    return true;
}

std::int32_t MeshSimplifierWithAllTests::SetUp(List* edges, PriorityQueue& queue)
{
    // Nothing else is set up when a triangle repeats a corner.
    if (!CheckTriangles())
        return 0;
    std::int32_t result = 1;
    // Every defect marker runs whatever the earlier ones found, so all defects are marked; any one
    // makes the result 2.
    if (MarkNonManifoldEdges(edges))
        result = 2;
    if (MarkDuplicateEdges(edges))
        result = 2;
    if (MarkDuplicateTris())
        result = 2;
    LockDefectVertices();
    // The defect vertices now live on in lockedVertices alone.
    defectVertices.clear();
    if (BordersConstrained())
        CollectBoundaryVertices();
    // Quadrics come before pairs because a new pair's target sums its vertices' quadrics; the
    // index is built from the finished pair list, and the queue is filled last.
    InitQuadrics();
    CreatePairs(edges);
    BuildPairMap();
    RepairNormals();
    FillQueue(queue);
    return result;
}

bool MeshSimplifierWithAllTests::ContinueLoop(const PriorityQueue& queue, std::int32_t target)
{
    if (!queue.root)
        return false;
    // With a target of 100, a mesh of 100 triangles stops and one of 101 takes another step.
    if (mesh->tris.count <= target)
        return false;
    // Without a hook the loop never stops here.
    if (commands && !commands->OnStep())
        return false;
    return true;
}

void MeshSimplifierWithAllTests::ContractCheapestPair(PriorityQueue& queue)
{
    WriteDumpFiles();

    queue.DumpToFile(kQueueDumpPath, "a+");
    // The highest key is the least error, since key = minus the error.
    VertPairWithAllTests* pair = VertPairWithAllTests::FromQueueNode(queue.ExtractMax());
    queue.DumpToFile(kQueueDumpPath, "a+");

    // Read now: vertex1 is deleted on success and the pair itself at the end.
    VertexWithAllTests* vertex0 = pair->vertex0;
    VertexWithAllTests* vertex1 = pair->vertex1;
    if (ContractPair(pair, queue)) {
        // Every other pair of the survivor gets a new target and key, and Rekey moves it up or
        // down in the queue.
        for (VertPairWithAllTests* p : vertex0->pairs) {
            if (p == pair)
                continue;
            UpdatePair(p);
            p->key = -VertexError(&p->target);
            queue.Rekey(p->QueueNode());
        }
        // Deleted only after the re-keying loop; ContractPair leaves it without triangles or
        // pairs.
        DeleteVertex(vertex1);
        for (auto it = vertex0->pairs.begin(); it != vertex0->pairs.end(); ++it) {
            if (*it == pair) {
                vertex0->pairs.erase(it);
                break;
            }
        }
        // No pair to keep: the contracted pair has just left vertex0's list.
        RemoveIfIsolated(vertex0, nullptr, &queue);
    } else {
        // Refused: the pair leaves both vertices' lists, and a vertex left without triangles goes
        // with its other pairs.
        vertex0->pairs.remove(pair);
        vertex1->pairs.remove(pair);
        RemoveIfIsolated(vertex0, pair, &queue);
        RemoveIfIsolated(vertex1, pair, &queue);
    }
    // Not in the queue any more; the hook erases its index entry.
    vertPairs.Remove(pair, true);
}

void MeshSimplifierWithAllTests::CleanUp(PriorityQueue& queue)
{
    // Emptied first so the queue holds no node of a pair deleted below.
    queue.Clear(false);
    // The pairs are about to go: no vertex may keep pointing at them.
    for (List::Node* n = mesh->vertices.first; n; n = n->next)
        static_cast<VertexWithAllTests*>(n)->pairs.clear();
    vertPairs.Clear(true);
    pairMap.clear();
    boundaryVertices.clear();
    lockedVertices.clear();
}

void MeshSimplifierWithAllTests::WriteDumpFiles()
{
    // Mode "w" truncates the file on each call; a file that fails to open is skipped.
    if (std::FILE* file = std::fopen(kVertexDumpPath, "w")) {
        for (List::Node* n = mesh->vertices.first; n; n = n->next) {
            auto* v = static_cast<VertexWithAllTests*>(n);
            std::fprintf(file, "%d: %lf    %lf    %lf\n", v->index, v->position.x, v->position.y,
                         v->position.z);
        }
        std::fclose(file);
    }
    if (std::FILE* file = std::fopen(kTriangleDumpPath, "w")) {
        for (List::Node* n = mesh->tris.first; n; n = n->next) {
            auto* t = static_cast<TriWithAllTests*>(n);
            // One line per triangle: its index, then its three corner indices.
            std::fprintf(file, "%d: %d    %d    %d\n", t->index, t->vertices[0]->index,
                         t->vertices[1]->index, t->vertices[2]->index);
        }
        std::fclose(file);
    }
}

bool MeshSimplifierWithAllTests::BordersConstrained() const
{
    // True for mode bit 2 or bit 4.
    return (mode & 2u) != 0 || (mode & 4u) != 0;
}

void MeshSimplifierWithAllTests::DeleteVertex(VertexWithAllTests* v)
{
    // The border set is filled only when borders are constrained.
    if (BordersConstrained())
        boundaryVertices.erase(v);
    lockedVertices.erase(v);
    mesh->vertices.Remove(v, true);
}

void MeshSimplifierWithAllTests::DeletePair(VertPairWithAllTests* p, PriorityQueue* queue)
{
    // Taken out of the queue without deleting, so vertPairs deletes it once and its hook erases
    // the index entry.
    if (queue)
        queue->Remove(p->QueueNode(), false);
    vertPairs.Remove(p, true);
}

}  // namespace MO
