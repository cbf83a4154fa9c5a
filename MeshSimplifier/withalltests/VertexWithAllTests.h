#pragma once
// Mesh vertex of the WithAllTests family, allocated on the general heap.

#include "framework/Mat4.h"
#include "framework/Vec4.h"
#include "framework/VertexAbstract.h"

namespace MO {

class TriAbstract;
class VertPairWithAllTests;

class VertexWithAllTests : public VertexAbstract {
public:
    // Position (0, 0, 0, 1), zero quadric, no pairs, no triangles; index not set.
    VertexWithAllTests();
    // Forgets the pair and triangle lists (touching neither pairs nor triangles), unlinks the
    // list pointers and sets index to -1.
    ~VertexWithAllTests() override;
    VertexWithAllTests(const VertexWithAllTests&) = delete;
    VertexWithAllTests& operator=(const VertexWithAllTests&) = delete;

    Vec4* GetPosition() override;
    TriList* GetTris() override;
    void SetPosition(const Vec4& newPosition) override;

    // Copies every field, the list links and index included, from other.
    void CopyFrom(const VertexWithAllTests& other);

    Vec4 position{0.0, 0.0, 0.0, 1.0};
    // Candidate pairs containing this vertex; not owned (the simplifier's pair list owns them).
    PointerList<VertPairWithAllTests*> pairs;
    // Error quadric; the simplifier sets it before reading it.
    Mat4 quadric;
    // Incident triangles; not owned.
    TriList tris;
};

}  // namespace MO
