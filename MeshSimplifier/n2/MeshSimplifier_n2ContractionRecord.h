#pragma once
// What one tentative contraction changed, so that a refused contraction can be undone exactly,
// and the finishing repair of a committed one. A local object of one ContractPair call.

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/PriorityQueue.h"
#include "framework/Vec4.h"
#include "n2/MeshSimplifier_n2.h"

namespace MO {

class MeshSimplifier_n2::ContractionRecord {
public:
    explicit ContractionRecord(MeshSimplifier_n2* owner);
    ContractionRecord(const ContractionRecord&) = delete;
    ContractionRecord& operator=(const ContractionRecord&) = delete;

    // Copies the pair and both its vertices (position, quadric, triangle and pair lists, index),
    // and forgets what an earlier contraction logged.
    void SaveState(VertPair_n2* pair);
    // Puts back the pair, both vertices, every re-pointed corner and every recomputed normal.
    void RestoreState(VertPair_n2* pair);
    // After a committed merge: deletes the collapsed triangles (joining their outer neighbours)
    // and removes (at a border) or flips (inside) the flat ones.
    void FinishContraction(Mesh_n2* targetMesh, PriorityQueue* queue);

    // What a contraction can change of a vertex.
    struct SavedVertex {
        Vec4 position;
        Mat4 quadric;
        TriList tris;
        PointerList<VertPair_n2*> pairs;
        std::int32_t index = -1;
    };

    VertPair_n2 savedPair;
    MeshSimplifier_n2* simplifier;
    SavedVertex savedVertex0;
    SavedVertex savedVertex1;
    // The logs keep their storage from one contraction to the next: the simplifier reuses one
    // record for the whole run, so a contraction allocates nothing here.
    std::vector<std::pair<Tri_n2*, std::int32_t>> collapsedTris;               // flag always 1
    std::vector<std::tuple<Tri_n2*, std::int32_t, Vertex_n2*>> cornerChanges;  // corner, previous
    std::vector<std::pair<Tri_n2*, Vec4>> savedNormals;
    PointerList<Tri_n2*, 8> flatTris;

private:
    void ClearLists();
};

}  // namespace MO
