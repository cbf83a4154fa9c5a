#pragma once
// What one tentative contraction changed, so that a refused contraction can be undone exactly,
// and the finishing repair of a committed one. A local object of one ContractPair call.

#include <cstdint>
#include <list>
#include <tuple>
#include <utility>

#include "framework/PriorityQueue.h"
#include "framework/Vec4.h"
#include "n2/MeshSimplifier_n2.h"

namespace MO {

class MeshSimplifier_n2::ContractionRecord {
public:
    explicit ContractionRecord(MeshSimplifier_n2* owner);
    // Returns the saved vertices to their pool.
    ~ContractionRecord();
    ContractionRecord(const ContractionRecord&) = delete;
    ContractionRecord& operator=(const ContractionRecord&) = delete;

    // Copies the pair and both its vertices (position, quadric, triangle and pair lists, index).
    void SaveState(VertPair_n2* pair);
    // Puts back the pair, both vertices, every re-pointed corner and every recomputed normal.
    void RestoreState(VertPair_n2* pair);
    // After a committed merge: deletes the collapsed triangles (joining their outer neighbours)
    // and removes (at a border) or flips (inside) the flat ones.
    void FinishContraction(Mesh_n2* mesh, PriorityQueue* queue);

    VertPair_n2 savedPair;
    MeshSimplifier_n2* simplifier;
    Vertex_n2* savedVertex0 = nullptr;  // from the vertex pool
    Vertex_n2* savedVertex1 = nullptr;
    std::list<std::pair<Tri_n2*, std::int32_t>> collapsedTris;  // flag always 1
    std::list<std::tuple<Tri_n2*, std::int32_t, Vertex_n2*>> cornerChanges;  // corner, previous
    std::list<std::pair<Tri_n2*, Vec4>> savedNormals;
    std::list<Tri_n2*> flatTris;

private:
    void ClearLists();
};

}  // namespace MO
