// Construction, the driver and the bookkeeping check of the n2 simplifier.

#include "n2/MeshSimplifier_n2.h"

#include "n2/MeshSimplifier_n2ContractionRecord.h"
#include "framework/Quadric.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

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

    const std::int32_t status = PrepareRun(edges, threshold, &queue);
    if (status != 0)
        RunContractionLoop(&queue, target);
    ReleaseRunState(&queue);
    return status;
}

std::int32_t MeshSimplifier_n2::PrepareRun(List* edges, double threshold, PriorityQueue* queue)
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
    if (ConstrainsBoundary())
        CollectBoundaryVertices();
    InitQuadrics();
    CreatePairs(edges, threshold);
    BuildPairMap();
    RepairNormals();
    FillQueue(queue);
    return status;
}

namespace {

#ifdef MS_EXPENSIVE_CHECKS
// The check walks every pair, so after every step it would make large runs quadratic. It runs on
// meshes up to kExpensiveCheckLimit triangles (every test mesh but the command-line demo): after
// every step up to kEveryStepLimit triangles, and after every (triangles / kEveryStepLimit)-th
// step above, so that the checking of a run grows linearly with its size. A broken link stays
// broken, so a later check still finds it. The last step is always checked.
constexpr std::int32_t kExpensiveCheckLimit = 20000;
constexpr std::int32_t kEveryStepLimit = 250;

void AbortIfBroken(const std::vector<std::string>& problems, const char* where)
{
    if (problems.empty())
        return;
    std::fprintf(stderr, "MeshSimplifier_n2: bookkeeping broken %s:\n", where);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "  %s\n", problem.c_str());
    std::abort();
}
#endif

}  // namespace

void MeshSimplifier_n2::RunContractionLoop(PriorityQueue* queue, std::int32_t target)
{
#ifdef MS_EXPENSIVE_CHECKS
    const bool checked = initialTriCount <= kExpensiveCheckLimit;
    const std::int64_t interval = std::max<std::int32_t>(1, initialTriCount / kEveryStepLimit);
    std::int64_t steps = 0;
    if (checked)
        AbortIfBroken(CheckInvariants(queue), "after set-up");
#endif
    while (queue->root && mesh->tris.count > target && (!commands || commands->OnStep())) {
        ProcessPair(VertPair_n2::FromQueueNode(queue->ExtractMax()), queue);
#ifdef MS_EXPENSIVE_CHECKS
        if (checked && ++steps % interval == 0)
            AbortIfBroken(CheckInvariants(queue), "after a contraction step");
#endif
    }
#ifdef MS_EXPENSIVE_CHECKS
    if (checked && steps % interval != 0)
        AbortIfBroken(CheckInvariants(queue), "after the last contraction step");
#endif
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
    a->pairs.remove(pair);
    b->pairs.remove(pair);
    RemoveIfIsolated(a, pair, queue);
    RemoveIfIsolated(b, pair, queue);
    vertPairs.Remove(pair, true);
}

void MeshSimplifier_n2::SettleContraction(VertPair_n2* pair, PriorityQueue* queue)
{
    Vertex_n2* a = pair->vertex0;
    Vertex_n2* b = pair->vertex1;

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
        p->UpdatePair();
        keys.push_back(-PairError(*p));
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

void MeshSimplifier_n2::ReleaseRunState(PriorityQueue* queue)
{
    queue->Clear(false);
    // The pairs are about to go: no vertex may keep pointing at them.
    for (List::Node* n = mesh->vertices.first; n; n = n->next)
        static_cast<Vertex_n2*>(n)->pairs.clear();
    vertPairs.Clear(true);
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
    if (ConstrainsBoundary())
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

std::vector<std::string> MeshSimplifier_n2::CheckInvariants(const PriorityQueue* queue,
                                                            const VertPair_n2* inFlight) const
{
    std::vector<std::string> problems;
    if (!vertPairs.CheckInvariants())
        problems.push_back("pair list links or count are inconsistent");
    if (!defectVertices.empty())
        problems.push_back("defectVertices is not empty outside set-up");
    if (!problems.empty() || !mesh)
        return problems;
    if (!mesh->vertices.CheckInvariants()) {
        problems.push_back("mesh vertex list links or count are inconsistent");
        return problems;
    }

    std::unordered_set<const Vertex_n2*> live;
    for (const List::Node* n = mesh->vertices.first; n; n = n->next)
        live.insert(static_cast<const Vertex_n2*>(n));
    std::unordered_set<const VertPair_n2*> pairs;
    for (const List::Node* n = vertPairs.first; n; n = n->next)
        pairs.insert(static_cast<const VertPair_n2*>(n));

    for (const VertPair_n2* p : pairs) {
        if (!p->vertex0 || !p->vertex1 || p->vertex0 == p->vertex1) {
            problems.push_back("a pair lacks two distinct vertices");
            continue;
        }
        if (!live.count(p->vertex0) || !live.count(p->vertex1)) {
            problems.push_back("a pair joins a vertex that is not in the mesh");
            continue;
        }
        for (const Vertex_n2* v : {p->vertex0, p->vertex1}) {
            const auto listed = std::count(v->pairs.begin(), v->pairs.end(), p);
            if (listed != 1)
                problems.push_back("a pair is listed " + std::to_string(listed) +
                                   " times by its vertex " + std::to_string(v->index));
        }
    }
    for (const Vertex_n2* v : live) {
        for (const VertPair_n2* p : v->pairs) {
            if (!pairs.count(p))
                problems.push_back("vertex " + std::to_string(v->index) +
                                   " lists a pair that is not alive");
            else if (p->vertex0 != v && p->vertex1 != v)
                problems.push_back("vertex " + std::to_string(v->index) +
                                   " lists a pair that does not contain it");
        }
    }
    for (const auto& [pairKey, p] : pairMap) {
        if (!pairs.count(p))
            problems.push_back("pairMap points at a pair that is not alive");
        else if (p->vertex0 != pairKey.first || p->vertex1 != pairKey.second)
            problems.push_back("pairMap holds a pair under another pair's key");
    }
    for (const Vertex_n2* v : lockedVertices)
        if (!live.count(v))
            problems.push_back("lockedVertices holds a vertex that is not in the mesh");
    for (const Vertex_n2* v : boundaryVertices)
        if (!live.count(v))
            problems.push_back("boundaryVertices holds a vertex that is not in the mesh");

    if (!queue)
        return problems;
    // Walk the tree: links, counts, heap order and membership.
    std::unordered_map<const PriorityQueue::Node*, std::int64_t> sizes;
    std::vector<std::pair<const PriorityQueue::Node*, bool>> stack;
    if (queue->root) {
        if (queue->root->parent)
            problems.push_back("queue root has a parent");
        stack.emplace_back(queue->root, false);
    }
    std::size_t visited = 0;
    while (!stack.empty() && problems.size() < 50) {
        auto [node, expanded] = stack.back();
        stack.pop_back();
        if (!expanded) {
            if (sizes.count(node) || ++visited > pairs.size() + 1) {
                problems.push_back("queue tree has a cycle or a shared node");
                break;
            }
            sizes[node] = -1;
            const auto* p = VertPair_n2::FromQueueNode(const_cast<PriorityQueue::Node*>(node));
            if (!pairs.count(p))
                problems.push_back("queue holds a pair that is not alive");
            else if (p == inFlight)
                problems.push_back("queue holds the pair being contracted");
            stack.emplace_back(node, true);
            for (const PriorityQueue::Node* child : {node->left, node->right}) {
                if (!child)
                    continue;
                if (child->parent != node)
                    problems.push_back("queue child does not point back at its parent");
                if (child->key > node->key)
                    problems.push_back("queue child has a larger key than its parent");
                stack.emplace_back(child, false);
            }
            continue;
        }
        std::int64_t size = 1;
        for (const PriorityQueue::Node* child : {node->left, node->right})
            if (child)
                size += sizes[child];
        sizes[node] = size;
        if (node->descendants != size - 1)
            problems.push_back("queue node counts " + std::to_string(node->descendants) +
                               " descendants instead of " + std::to_string(size - 1));
    }
    const std::size_t expected = pairs.size() - (inFlight && pairs.count(inFlight) ? 1 : 0);
    if (problems.empty() && sizes.size() != expected)
        problems.push_back("queue holds " + std::to_string(sizes.size()) + " pairs instead of " +
                           std::to_string(expected));
    return problems;
}

}  // namespace MO
