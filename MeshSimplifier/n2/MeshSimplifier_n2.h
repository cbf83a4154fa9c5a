#pragma once
// The n2 simplifier: contracts vertex pairs, cheapest quadric error first, until a target
// triangle count is reached.
//
// Simplify runs, in order: input checks (repeated corners fail the run; non-manifold edges,
// duplicate edges and duplicate triangles lock their vertices), vertex classes (locked, and in
// modes 2 and 4 boundary), quadrics, one pair per input edge with its target and cost, normal
// repair, then the loop: take the cheapest pair, contract it with validation and undo, repair
// the topology around it, re-cost the survivor's pairs. Refused pairs are dropped for good.
//
// Ownership: the simplifier owns its pairs (through vertPairs) and its hook; it never deletes the
// mesh, whose vertices and triangles it deletes or creates in place as the run requires.
// Created with the global allocator (the factory does so).

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/FlatHashMap.h"
#include "framework/List.h"
#include "framework/ListCommands.h"
#include "framework/Mat4.h"
#include "framework/MeshSimplifierAbstract.h"
#include "framework/PriorityQueue.h"
#include "framework/SimplifierQuality.h"
#include "n2/Mesh_n2.h"
#include "n2/PairMap_n2.h"
#include "n2/Tri_n2.h"
#include "n2/VertPair_n2.h"
#include "n2/Vertex_n2.h"

namespace MO {

class MeshSimplifier_n2 : public MeshSimplifierAbstract {
public:
    // Keeps pairMap equal to vertPairs: a pair removed through vertPairs.Remove loses its
    // pairMap entry (the entry under its current (vertex0, vertex1)). Clear does not call it.
    class VertPairsListCommands : public ListCommandsBase {
    public:
        void OnRemove(List::Node* node) override;
    };

    class VertPairsListCommandsData : public ListCommandsDataBase {
    public:
        MeshSimplifier_n2* simplifier = nullptr;  // not owned
    };

    // Saves what one contraction changes so that a refused contraction can be undone, and
    // finishes a committed one. Defined in MeshSimplifier_n2ContractionRecord.h.
    class ContractionRecord;

    // Takes ownership of commands (may be null).
    explicit MeshSimplifier_n2(CommandsBase* commands);
    // Deletes every remaining pair (without the hook) and the hook; leaves the mesh alone.
    ~MeshSimplifier_n2() override;

    // mesh must come from MeshSimplifier_n2Factory (otherwise 0, nothing touched); edges is a
    // List of Edge_n2 whose vertices belong to mesh; threshold is unused; mode is 1 (border
    // vertices like all others), 2 (border vertices get constraint planes) or 4 (as 2, and
    // pairs touching a border vertex are never contracted).
    // Returns 0 when a triangle repeats a vertex (mesh untouched), 1 when simplified, 2 when
    // simplified with the vertices of input defects (non-manifold or duplicate edges, duplicate
    // triangles) locked in place. Cancellation through OnStep returns 1 or 2. A simplifier runs
    // once: a later call returns 0 and touches nothing (make a new simplifier for a new run).
    std::int32_t Simplify(MeshAbstract* meshArg, List* edges, double threshold, std::int32_t target,
                          std::int32_t modeArg) override;

    // Bookkeeping check of the family's own structures, for tests and the expensive-check
    // build: pairs and the vertices' pair lists agree (a list may still hold refused pairs
    // waiting to leave it), pairs join live mesh vertices, pairMap entries point at live pairs
    // under their own key, the vertex classes hold live vertices only, and (when queue is given)
    // the queue is a well-formed tree in heap order holding exactly the live pairs except
    // inFlight (re-keying moves a pair up or down, so the order holds between steps). Returns the
    // problems found, empty when none.
    std::vector<std::string> CheckBookkeeping(const PriorityQueue* queue,
                                              const VertPair_n2* inFlight = nullptr) const;

    // The quality of the run; kStandard unless set before Simplify. kBest places targets at
    // the quadric's minimiser where trustworthy and weighs face planes by area (see
    // SimplifierQuality).
    void SetQuality(SimplifierQuality quality) { quality_ = quality; }
    SimplifierQuality Quality() const { return quality_; }

    // Quadric of one plane (a, b, c, d): entry (i, j) = plane_i * plane_j.
    static Mat4 PlaneQuadric(const Vec4& plane);
    // Error of a vertex at its own position under its own quadric: p . (Q p).
    static double VertexError(const Vertex_n2& vertex);
    // The error of a pair's target: its position under its quadric (VertPair_n2::TargetQuadric).
    static double PairError(const VertPair_n2& pair);
    // What a pair costs in the queue (its key is minus this): its error; in best plus 1e-9 times
    // its squared length, so that among pairs of no error (flat regions, a corner's neighbours
    // that all land on the corner) the short ones go first, instead of one vertex swallowing
    // its whole neighbourhood. A fan of dozens of triangles makes every later step around it
    // slower, and its slivers hold later targets. The term is a few hundred times the rounding
    // of an error at the pair's length and far below any error that measures a shape.
    double PairCost(const VertPair_n2& pair) const;

protected:
    using PairKey = PairMap_n2::Key;
    using PairMap = PairMap_n2;

    // --- Input checks, vertex classes and quadrics ---
    // True when no triangle repeats a vertex.
    bool CheckTriangles();
    // Each reports whether it found a defect and appends the vertices at it to defectVertices.
    bool MarkNonManifoldEdges(List* edges);
    // The number of triangles that have both v0 and v1 as corners.
    static int TrianglesCarrying(const Vertex_n2* v0, const Vertex_n2* v1);
    bool MarkDuplicateEdges(List* edges);
    bool MarkDuplicateTris();
    void LockDefectVertices();
    // Vertices on an open border (a side without neighbour); modes 2 and 4 only.
    void CollectBoundaryVertices();
    // The factor turning a triangle's doubled area into its face plane's weight: 0 (every
    // weight 1) unless kBest, where it makes the mean weight 1.
    void ChooseFaceWeights();
    // Face planes for every vertex; heavily weighted planes through the sides, standing
    // perpendicular to the triangle, for constrained (boundary or locked) vertices.
    void InitQuadrics();
    // The constraint planes of constrained vertex v from its triangle t: one through each side of
    // t at v, standing perpendicular to t, of weight 5e9 (1e3 in best, see the set-up).
    void AddConstraintPlanes(Vertex_n2* v, const Tri_n2* t) const;

    // --- Pairs, target and cost ---
    void CreatePairs(List* edges, double threshold);
    // A new pair of v0 and v1 with its target, linked nowhere.
    VertPair_n2* NewPair(Vertex_n2* v0, Vertex_n2* v1) const;
    // Where a best-quality target of p may go (see VertPair_n2::UpdatePair): anywhere, unless
    // borders are constrained and p has a border vertex. Then the border vertex stays where it
    // is (the other vertex joins it), and only a pair along a border side may land between its
    // vertices: so a border vertex never leaves its border line, whatever the constraint
    // planes' weight.
    unsigned TargetChoicesOf(const VertPair_n2* p) const;
    // Appends p to the pair list and to both its vertices' lists.
    void LinkPair(VertPair_n2* p);
    // A new pair of v0 and v1 linked everywhere: pair list, vertices' lists, index and queue.
    VertPair_n2* AddPair(Vertex_n2* v0, Vertex_n2* v1, PriorityQueue* queue);
    // The first pair of each (vertex0, vertex1) is indexed; later duplicates are not.
    void BuildPairMap();
    void FillQueue(PriorityQueue* queue);
    // The pair joining a and b in either orientation, or null.
    VertPair_n2* FindPair(Vertex_n2* a, Vertex_n2* b) const;

    // --- Contraction ---
    // Moves vertex0 to the target and hands vertex1's triangles over to it. Refused (false,
    // everything as before) when either vertex is locked or has no triangles, when mode 4 and
    // either is a boundary vertex, when a triangle would turn over, duplicate another, flatten
    // between two locked (or, mode 4, boundary) vertices, when a side would carry more than two
    // triangles, when two open border sides would be glued into one, when the survivor's
    // triangles would not form one fan, or when no triangle would remain. On success vertex1 is
    // left empty of pairs for the driver to delete.
    bool ContractPair(VertPair_n2* pair, PriorityQueue* queue);
    bool MergeTopology(Vertex_n2* a, Vertex_n2* b, ContractionRecord& record);
    // After a committed contraction: re-points b's pairs to a, drops those that a already has
    // (deleting a far vertex left without triangles, never a itself), and moves them to a.
    void MergePairLists(Vertex_n2* a, Vertex_n2* b, PriorityQueue* queue);

    // True when the triangles around v (leaving out `without`, if given) form one fan: any two
    // are joined by a chain of triangles in which neighbours share a side through v. None or
    // one triangle counts as one fan.
    static bool IsSingleFan(const Vertex_n2* v, const TriAbstract* without = nullptr);

    // --- Topology repair ---
    // Deletes a triangle with the pairs of its border sides (never keep) and every corner left
    // without triangles (never keep's vertices) with its pairs. queue and keep may be null.
    void RemoveTri(Tri_n2* t, PriorityQueue* queue, const VertPair_n2* keep);
    // Deletes v with its pairs (except keep; may be null) when it has no triangles; true when
    // deleted. The one place where a vertex goes with its pairs.
    bool RemoveIfIsolated(Vertex_n2* v, const VertPair_n2* keep, PriorityQueue* queue);
    // Set-up: zero-normal triangles take their neighbours' mean normal, or go at a border.
    void RepairNormals();
    // Replaces flat t and its neighbour across side `side` by two triangles on the other
    // diagonal of the quadrilateral they form.
    void FlipLongestSide(Tri_n2* t, int side, ContractionRecord& record, PriorityQueue* queue);

    // --- Driver steps ---
    // Checks, vertex classes, quadrics, pairs, normal repair and queue, in that order, on mesh
    // and mode already set. Returns the run's status: 0 (repeated corner; nothing else done),
    // 1, or 2 (defect vertices locked).
    std::int32_t SetUp(List* edges, double threshold, PriorityQueue* queue);
    void RunContractionLoop(PriorityQueue* queue, std::int32_t target);
    // One loop step on a pair already out of the queue: contract and settle, or drop. True when
    // contracted. The pair is deleted either way.
    bool ProcessPair(VertPair_n2* pair, PriorityQueue* queue);
    // A refused pair is dropped for good, with any of its vertices left without triangles.
    void DropRefusedPair(VertPair_n2* pair, PriorityQueue* queue);
    // Takes the refused pairs waiting in refusedPairs out of their vertices' lists and deletes
    // them. Runs before anything walks a vertex's pair list again.
    void PurgeRefusedPairs();
    // Re-costs the survivor's pairs and deletes the removed vertex and the contracted pair (and
    // the survivor too when it has no triangles left).
    void SettleContraction(VertPair_n2* pair, PriorityQueue* queue);
    // Empties every per-run structure; the queue loses its nodes without deleting them.
    void CleanUp(PriorityQueue* queue);

    // Deletes a pair everywhere but in its vertices' lists (the callers see to those).
    void DeletePair(VertPair_n2* p, PriorityQueue* queue);
    // Takes a vertex out of the vertex classes and the mesh and deletes it.
    void DeleteVertex(Vertex_n2* v);
    bool BordersConstrained() const { return (mode & 2u) != 0 || (mode & 4u) != 0; }

    std::int32_t initialTriCount = 0;
    std::int32_t initialVertexCount = 0;
    List vertPairs;  // owns the pairs
    Mesh_n2* mesh = nullptr;
    std::set<Vertex_n2*> boundaryVertices;
    std::list<Vertex_n2*> defectVertices;  // set-up only
    std::set<Vertex_n2*> lockedVertices;
    PairMap pairMap;
    // Pairs refused while both their vertices kept triangles: out of the queue, vertPairs and
    // pairMap, still listed by their vertices until PurgeRefusedPairs. Taking each out of two
    // lists at once cost a walk over both, and a vertex can list thousands of pairs (thousands
    // of copies of one triangle, all refused in turn): the loop was quadratic.
    List refusedPairs;  // owns them
    FlatHashMap<const VertPair_n2*, bool> refusedIndex;
    std::vector<Vertex_n2*> listsToPurge;  // may repeat a vertex
    std::uint32_t mode = 0;
    // The undo log of ContractPair, kept from one contraction to the next so that a contraction
    // allocates nothing for it.
    std::unique_ptr<ContractionRecord> record_;
    bool hasRun_ = false;
    SimplifierQuality quality_ = SimplifierQuality::kStandard;
    double faceAreaScale_ = 0.0;  // see ChooseFaceWeights
};

}  // namespace MO
