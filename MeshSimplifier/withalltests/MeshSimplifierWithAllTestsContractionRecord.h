#pragma once
// Undo record of one tentative contraction of the WithAllTests family: a copy of the pair and of
// its two vertices taken before any change, and logs of what the merge changed. Local to one
// ContractPair call.

#include <cstdint>
#include <list>
#include <tuple>
#include <utility>

#include "framework/Vec4.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"

namespace MO {

class MeshSimplifierWithAllTests::ContractionRecord {
public:
    explicit ContractionRecord(MeshSimplifierWithAllTests* owner);
    // Empties the lists and deletes the saved vertices.
    ~ContractionRecord();
    ContractionRecord(const ContractionRecord&) = delete;
    ContractionRecord& operator=(const ContractionRecord&) = delete;

    void ClearLists();

    // Copy of every field of the contracted pair; its vertex0 and vertex1 name the two vertices.
    // Never linked anywhere.
    VertPairWithAllTests savedPair;
    MeshSimplifierWithAllTests* simplifier = nullptr;
    // Created on first save, owned.
    VertexWithAllTests* savedVertex0 = nullptr;
    VertexWithAllTests* savedVertex1 = nullptr;
    // Triangles that held both vertices; the flag is always 1.
    std::list<std::pair<TriWithAllTests*, std::int32_t>> collapsedTris;
    // (triangle, corner, previous vertex) for every corner re-pointed from vertex1 to vertex0.
    std::list<std::tuple<TriWithAllTests*, std::int32_t, VertexWithAllTests*>> cornerChanges;
    std::list<std::pair<TriWithAllTests*, Vec4>> savedNormals;
    // Triangles around the survivor left without area.
    std::list<TriWithAllTests*> flatTris;
};

}  // namespace MO
