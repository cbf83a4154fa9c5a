#pragma once
// Simplifier of the WithAllTests family.
//
// Same scheme as the entry point's family: every input edge becomes a vertex pair, pairs are
// ordered by quadric error in a priority queue (key = minus the error), and the cheapest pair is
// contracted until the mesh has no more than the target number of triangles. Every contraction
// is applied tentatively and must pass a series of tests; a refused one is undone and its pair
// discarded. Before every step the loop rewrites two diagnostic text files (kVertexDumpPath,
// kTriangleDumpPath) from the current mesh; a file that cannot be opened is skipped.
//
// Mode bits: 2 or 4 give border vertices constraint planes; 4 also never contracts a pair with a
// border vertex. 1 has no effect of its own.
//
// Ownership: the simplifier owns its pairs (vertPairs) and its hook; the mesh and the edge list
// belong to the caller. `mesh` keeps pointing at the caller's mesh after a run.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/List.h"
#include "framework/ListCommands.h"
#include "framework/Mat4.h"
#include "framework/MeshSimplifierAbstract.h"
#include "framework/PriorityQueue.h"
#include "framework/Vec4.h"

namespace MO {

class MeshAbstract;
class MeshWithAllTests;
class TriAbstract;
class TriWithAllTests;
class VertexWithAllTests;
class VertPairWithAllTests;

class MeshSimplifierWithAllTests : public MeshSimplifierAbstract {
public:
    // The diagnostic files, rewritten (fopen mode "w") before every step of the main loop, and the
    // queue dump name handed to PriorityQueue::DumpToFile (which writes nothing).
    static constexpr const char* kVertexDumpPath = "D:\\verts.txt";
    static constexpr const char* kTriangleDumpPath = "D:\\tris.txt";
    static constexpr const char* kQueueDumpPath = "D:\\prQueue.txt";

    // Factor of every border constraint plane quadric.
    static constexpr double CONSTRAINT_WEIGHT = 5e9;

    // Keeps pairMap equal to vertPairs: a pair removed from the list loses its index entry.
    class VertPairsListCommandsData : public ListCommandsDataBase {
    public:
        explicit VertPairsListCommandsData(MeshSimplifierWithAllTests* owner);
        MeshSimplifierWithAllTests* simplifier = nullptr;
    };
    class VertPairsListCommands : public ListCommandsBase {
    public:
        // Takes ownership of data.
        explicit VertPairsListCommands(VertPairsListCommandsData* ownedData);
        // Erases every pairMap entry keyed by the removed pair's (vertex0, vertex1).
        void OnRemove(List::Node* node) override;
    };

    // Undo record of one contraction; see MeshSimplifierWithAllTestsContractionRecord.h.
    class ContractionRecord;

    // Takes ownership of commands (may be null).
    explicit MeshSimplifierWithAllTests(CommandsBase* commands);
    // Deletes every remaining pair and the hook; never touches the mesh.
    ~MeshSimplifierWithAllTests() override;

    // Simplifies a MeshWithAllTests in place from the edge list (a List of EdgeAbstract whose
    // vertices belong to the mesh). threshold is unused. Result: 0 for a mesh of another family
    // (nothing touched) or a triangle with a repeated corner (mesh unchanged); 1 simplified;
    // 2 simplified with the vertices of input defects (non-manifold or duplicate edges, duplicate
    // triangles) locked. Cancellation through the hook keeps 1 or 2. A simplifier runs once: a
    // later call returns 0 and touches nothing.
    std::int32_t Simplify(MeshAbstract* mesh, List* edges, double threshold, std::int32_t target,
                          std::int32_t mode) override;

    // Consistency of the family's bookkeeping; an empty list means it holds:
    // every pair in vertPairs joins two distinct vertices of the mesh and is listed exactly once
    // by each; every vertex lists only live pairs that contain it; every pairMap entry points at
    // a live pair with that key; lockedVertices and boundaryVertices hold only mesh vertices; and
    // when a queue is given, its tree is well linked, counted and in key order and holds exactly
    // the pairs of vertPairs other than `notQueued`.
    std::vector<std::string>
    CheckBookkeeping(const PriorityQueue* queue,
                     const VertPairWithAllTests* notQueued = nullptr) const;

    // p . (Q p) for the vertex's position p and quadric Q.
    static double VertexError(VertexWithAllTests* vertex);
    // Outer product of the plane (a, b, c, d) with itself.
    static Mat4 PlaneQuadric(const Vec4& plane);

protected:
    // --- The phases of Simplify, which a test can run step by step through a subclass:
    //     BeginRun; SetUp; RunContractionLoop (while ContinueLoop, ContractCheapestPair); CleanUp.

    // Stores the mode and the mesh and records the initial counts. False (nothing else touched)
    // when the mesh is not a MeshWithAllTests.
    bool BeginRun(MeshAbstract* meshArg, std::uint32_t runMode);
    // Input checks, vertex classes, quadrics, pairs, index, normal repair, filled queue. Returns
    // 0 when a triangle repeats a corner (then the caller goes straight to CleanUp), else 1 or 2.
    std::int32_t SetUp(List* edges, PriorityQueue& queue);
    // While ContinueLoop, ContractCheapestPair; the expensive-checks build checks the bookkeeping
    // as it goes.
    void RunContractionLoop(PriorityQueue& queue, std::int32_t target);
    // The three stop tests in order: empty queue, triangle count at or below target, hook says
    // stop. Calls the hook only when the first two pass.
    bool ContinueLoop(const PriorityQueue& queue, std::int32_t target);
    // One iteration: dump files, take the cheapest pair, contract it or discard it, and do the
    // bookkeeping. Precondition: the queue is not empty.
    void ContractCheapestPair(PriorityQueue& queue);
    // Empties the queue without deleting (the pairs are vertPairs'), deletes every pair and
    // empties the index and the vertex sets.
    void CleanUp(PriorityQueue& queue);

    // --- Set-up steps, in calling order. The bools are true when a defect was found, except for
    //     CheckTriangles, whose true means the mesh is usable.
    bool CheckTriangles();
    bool MarkNonManifoldEdges(List* edges);
    bool MarkDuplicateEdges(List* edges);
    bool MarkDuplicateTris();
    void LockDefectVertices();
    void CollectBoundaryVertices();
    void InitQuadrics();
    void CreatePairs(List* edges);
    void BuildPairMap();
    void RepairNormals();
    void FillQueue(PriorityQueue& queue);

    // --- Pair evaluation.
    // Target quadric := sum of the two vertices' quadrics; target position := the point of least
    // error on the segment from vertex0 to vertex1 (golden-section search over the fraction of
    // the segment, so independent of the mesh's scale). Coincident vertices give vertex0.
    void UpdatePair(VertPairWithAllTests* pair);
    // A new pair of v0 and v1 with its target, linked nowhere.
    VertPairWithAllTests* NewPair(VertexWithAllTests* v0, VertexWithAllTests* v1);
    // Appends pair to vertPairs and to both its vertices' lists.
    void LinkPair(VertPairWithAllTests* pair);
    // A new pair of v0 and v1 linked everywhere: vertPairs, vertices' lists, index and queue.
    VertPairWithAllTests* AddPair(VertexWithAllTests* v0, VertexWithAllTests* v1,
                                  PriorityQueue& queue);
    // The pair indexed as (a, b), else as (b, a), else null (also when either is null).
    VertPairWithAllTests* FindPair(VertexWithAllTests* a, VertexWithAllTests* b);

    // --- Element removal, keeping mesh, pairs, index, vertex sets and queue consistent.
    // Deletes t, unlinks it from its neighbours, deletes the pairs of its border sides (except
    // keep) and the corners left without triangles with their pairs (never keep's vertices).
    // queue and keep may be null.
    void RemoveTri(TriWithAllTests* t, PriorityQueue* queue, VertPairWithAllTests* keep);
    // When v has no triangles: deletes its pairs (except keep; may be null) and v, and returns
    // true. The one place where a vertex goes with its pairs.
    bool RemoveIfIsolated(VertexWithAllTests* v, VertPairWithAllTests* keep, PriorityQueue* queue);

    // --- Contraction (the pair has just left the queue). True: vertex1 was merged into vertex0
    // and is left without triangles and pairs. False: everything is as before the call.
    bool ContractPair(VertPairWithAllTests* pair, PriorityQueue& queue);
    void SaveState(ContractionRecord& record, VertPairWithAllTests* pair);
    void RestoreState(ContractionRecord& record, VertPairWithAllTests* pair);
    // Hands vertex1's triangles to vertex0 and runs the duplicate-triangle, normal-flip,
    // zero-area and shared-side tests, then refuses two open border sides made into one and a
    // survivor whose triangles would not form one fan; false at the first failure (the caller
    // restores).
    bool MergeTopology(VertexWithAllTests* vertex0, VertexWithAllTests* vertex1,
                       ContractionRecord& record);
    // Moves vertex1's pairs to vertex0, deleting those that duplicate a pair of vertex0.
    void MergePairLists(VertexWithAllTests* vertex0, VertexWithAllTests* vertex1,
                        VertPairWithAllTests* contracted, PriorityQueue& queue);

    // --- Finishing an accepted contraction: deletes the collapsed triangles and repairs the
    //     zero-area ones (deleted on a border, else flipped across their longest side).
    void FinishContraction(ContractionRecord& record, MeshWithAllTests* targetMesh,
                           PriorityQueue& queue);
    void FlipLongestSide(TriWithAllTests* t, ContractionRecord& record, PriorityQueue& queue);

    // --- Diagnostics.
    // Rewrites the two dump files from the current mesh.
    void WriteDumpFiles();

    // --- State of the current run.
    std::int32_t initialTriCount = 0;
    std::int32_t initialVertexCount = 0;
    List vertPairs;  // owns the pairs; its hook keeps pairMap in step
    MeshWithAllTests* mesh = nullptr;
    std::set<VertexWithAllTests*> boundaryVertices;
    std::list<VertexWithAllTests*> defectVertices;
    std::set<VertexWithAllTests*> lockedVertices;
    std::map<std::pair<VertexWithAllTests*, VertexWithAllTests*>, VertPairWithAllTests*> pairMap;
    std::uint32_t mode = 0;
    bool hasRun_ = false;  // a simplifier runs once; later calls return 0

    bool BordersConstrained() const;
    // Erases v from the vertex sets and deletes it from the mesh.
    void DeleteVertex(VertexWithAllTests* v);
    // Takes p out of the queue (when given) and deletes it through vertPairs.
    void DeletePair(VertPairWithAllTests* p, PriorityQueue* queue);
};

}  // namespace MO
