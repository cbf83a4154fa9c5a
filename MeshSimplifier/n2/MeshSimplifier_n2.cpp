// Construction and the driver of the n2 simplifier.

#include "n2/MeshSimplifier_n2.h"

#include <algorithm>
#include <vector>

#include "framework/ExpensiveChecks.h"
#include "framework/Quadric.h"
#include "n2/MeshSimplifier_n2ContractionRecord.h"

namespace MO {

void MeshSimplifier_n2::VertPairsListCommands::OnRemove(List::Node* node)
{
    auto* hookData = dynamic_cast<VertPairsListCommandsData*>(data);
    auto* pair = dynamic_cast<VertPair_n2*>(node);
    if (!hookData || !hookData->simplifier || !pair)
        return;
    hookData->simplifier->pairMap.erase(PairKey(pair->vertex0, pair->vertex1));
}

MeshSimplifier_n2::MeshSimplifier_n2(CommandsBase* newCommands)
    : MeshSimplifierAbstract(newCommands)
{
    auto* hook = new VertPairsListCommands;
    auto* hookData = new VertPairsListCommandsData;
    hookData->simplifier = this;
    hook->data = hookData;
    vertPairs.commands = hook;
}

MeshSimplifier_n2::~MeshSimplifier_n2()
{
    vertPairs.Clear(true);
    pairMap.clear();
    boundaryVertices.clear();
    defectVertices.clear();
    lockedVertices.clear();
}

std::int32_t MeshSimplifier_n2::Simplify(MeshAbstract* meshArg, List* edges, double threshold,
                                         std::int32_t target, std::int32_t modeArg)
{
    // One run per simplifier: the first run's edges may name vertices it deleted.
    if (hasRun_)
        return 0;
    mode = static_cast<std::uint32_t>(modeArg);
    mesh = dynamic_cast<Mesh_n2*>(meshArg);
    if (!mesh)
        return 0;
    hasRun_ = true;
    initialTriCount = mesh->tris.count;
    initialVertexCount = mesh->vertices.count;

    // The pairs belong to vertPairs: the queue must never delete them, also when an exception
    // leaves early (its own destructor would).
    PriorityQueue queue;
    struct QueueRelease {
        PriorityQueue& queue;
        ~QueueRelease() { queue.Clear(false); }
    } queueRelease{queue};

    const std::int32_t status = SetUp(edges, threshold, &queue);
    if (status != 0)
        RunContractionLoop(&queue, target);
    CleanUp(&queue);
    return status;
}

std::int32_t MeshSimplifier_n2::SetUp(List* edges, double threshold, PriorityQueue* queue)
{
    if (!CheckTriangles())
        return 0;
    std::int32_t status = 1;
    // All three defect checks run; each only adds to defectVertices.
    if (MarkNonManifoldEdges(edges))
        status = 2;
    if (MarkDuplicateEdges(edges))
        status = 2;
    if (MarkDuplicateTris())
        status = 2;
    LockDefectVertices();
    defectVertices.clear();
    if (BordersConstrained())
        CollectBoundaryVertices();
    ChooseFaceWeights();
    InitQuadrics();
    CreatePairs(edges, threshold);
    BuildPairMap();
    RepairNormals();
    FillQueue(queue);
    return status;
}

void MeshSimplifier_n2::RunContractionLoop(PriorityQueue* queue, std::int32_t target)
{
    ExpensiveChecks checks("MeshSimplifier_n2", initialTriCount);
    const auto check = [this, queue] { return CheckBookkeeping(queue); };
    checks.AfterSetUp(check);
    while (queue->root && mesh->tris.count > target && (!commands || commands->OnStep())) {
        ProcessPair(VertPair_n2::FromQueueNode(queue->ExtractMax()), queue);
        checks.AfterStep(check);
    }
    checks.AfterLoop(check);
}

bool MeshSimplifier_n2::ProcessPair(VertPair_n2* pair, PriorityQueue* queue)
{
    if (ContractPair(pair, queue)) {
        SettleContraction(pair, queue);
        return true;
    }
    DropRefusedPair(pair, queue);
    return false;
}

void MeshSimplifier_n2::DropRefusedPair(VertPair_n2* pair, PriorityQueue* queue)
{
    Vertex_n2* a = pair->vertex0;
    Vertex_n2* b = pair->vertex1;
    if (!a->tris.empty() && !b->tris.empty()) {
        // Neither vertex goes with the pair: it leaves their lists later, with the others
        // refused meanwhile, in one pass per list.
        vertPairs.Remove(pair, false);
        refusedPairs.Append(pair);
        refusedIndex.emplace(pair, true);
        listsToPurge.push_back(a);
        listsToPurge.push_back(b);
        return;
    }
    PurgeRefusedPairs();
    a->pairs.remove(pair);
    b->pairs.remove(pair);
    RemoveIfIsolated(a, pair, queue);
    RemoveIfIsolated(b, pair, queue);
    vertPairs.Remove(pair, true);
}

void MeshSimplifier_n2::PurgeRefusedPairs()
{
    if (!refusedPairs.first)
        return;
    std::sort(listsToPurge.begin(), listsToPurge.end(), std::less<Vertex_n2*>());
    listsToPurge.erase(std::unique(listsToPurge.begin(), listsToPurge.end()), listsToPurge.end());
    for (Vertex_n2* v : listsToPurge)
        v->pairs.remove_if([this](const VertPair_n2* p) { return refusedIndex.count(p) != 0; });
    listsToPurge.clear();
    refusedIndex.clear();
    refusedPairs.Clear(true);
}

void MeshSimplifier_n2::SettleContraction(VertPair_n2* pair, PriorityQueue* queue)
{
    Vertex_n2* a = pair->vertex0;
    Vertex_n2* b = pair->vertex1;
    // In best, a that took over a border vertex's place is a border vertex now: its pairs'
    // targets must keep it on the border line.
    if (quality_ == SimplifierQuality::kBest && BordersConstrained() && boundaryVertices.count(b))
        boundaryVertices.insert(a);

    // New targets and keys first, re-keying after: the queue nodes' children are fetched from
    // memory while the targets are searched. Each key is set just before its own re-keying, so
    // the queue sees the same keys at every step as when both were done pair by pair.
    thread_local std::vector<double> keys;
    keys.clear();
    auto contracted = a->pairs.end();
    for (auto it = a->pairs.begin(); it != a->pairs.end(); ++it) {
        VertPair_n2* p = *it;
        if (p == pair) {
            contracted = it;
            continue;
        }
        PriorityQueue::PrefetchChildren(*p);
        p->UpdatePair(quality_, TargetChoicesOf(p));
        keys.push_back(-PairCost(*p));
    }
    std::size_t next = 0;
    for (VertPair_n2* p : a->pairs) {
        if (p == pair)
            continue;
        p->key = keys[next++];
        queue->Rekey(p);
    }

    DeleteVertex(b);
    if (contracted != a->pairs.end())
        a->pairs.erase(contracted);

    RemoveIfIsolated(a, nullptr, queue);
    vertPairs.Remove(pair, true);
}

void MeshSimplifier_n2::CleanUp(PriorityQueue* queue)
{
    queue->Clear(false);
    // The pairs are about to go: no vertex may keep pointing at them.
    for (List::Node* n = mesh->vertices.first; n; n = n->next)
        static_cast<Vertex_n2*>(n)->pairs.clear();
    vertPairs.Clear(true);
    refusedPairs.Clear(true);
    refusedIndex.clear();
    listsToPurge.clear();
    pairMap.clear();
    boundaryVertices.clear();
    lockedVertices.clear();
}

void MeshSimplifier_n2::DeletePair(VertPair_n2* p, PriorityQueue* queue)
{
    if (queue)
        queue->Remove(p, false);
    vertPairs.Remove(p, true);
}

void MeshSimplifier_n2::DeleteVertex(Vertex_n2* v)
{
    if (BordersConstrained())
        boundaryVertices.erase(v);
    lockedVertices.erase(v);
    mesh->vertices.Remove(v, true);
}

Mat4 MeshSimplifier_n2::PlaneQuadric(const Vec4& plane)
{
    return QuadricOfPlane(plane);
}

double MeshSimplifier_n2::VertexError(const Vertex_n2& vertex)
{
    return QuadricError(vertex.quadric, vertex.position);
}

double MeshSimplifier_n2::PairError(const VertPair_n2& pair)
{
    return QuadricError(pair.TargetQuadric(), pair.target.position);
}

double MeshSimplifier_n2::PairCost(const VertPair_n2& pair) const
{
    constexpr double kShortFirst = 1e-9;
    if (quality_ != SimplifierQuality::kBest)
        return PairError(pair);
    return PairError(pair) +
           kShortFirst * Distance2(pair.vertex0->position, pair.vertex1->position);
}

}  // namespace MO
