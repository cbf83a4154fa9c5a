/*
 * Each concrete type keeps its data in plain members and returns pointers to them from the
 * abstract getters. TestFactory creates one object per call with new, and gives every
 * RecordingSimplifier it creates the same record pointer and a copy of its current result.
 */
#pragma once
// A minimal family of concrete elements on the general heap, with a simplifier that records its
// call and changes nothing. Lets conversion and entry-point tests run without a real family.

#include <list>

#include "framework/AbstractFactory.h"
#include "framework/EdgeAbstract.h"
#include "framework/MeshAbstract.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace mstest {

struct TestVertex : MO::VertexAbstract {
    ~TestVertex() override { index = -1; }
    MO::Vec4* GetPosition() override { return &position; }
    MO::TriList* GetTris() override { return &tris; }
    void SetPosition(const MO::Vec4& p) override { position = p; }
    MO::Vec4 position{0, 0, 0, 1};
    MO::TriList tris;
};

struct TestTri : MO::TriAbstract {
    ~TestTri() override { index = -1; }
    // Reads the positions of all three corners, so every entry of vertices must be set first, as
    // BuildMesh does.
    MO::Vec4* ComputeNormal() override;
    MO::Vec4* GetNormal() override { return &normal; }
    void SetNormal(const MO::Vec4& n) override { normal = n; }
    MO::VertexAbstract** GetVertices() override { return vertices; }
    MO::VertexAbstract* GetVertex0() override { return vertices[0]; }
    MO::VertexAbstract* GetVertex1() override { return vertices[1]; }
    MO::VertexAbstract* GetVertex2() override { return vertices[2]; }
    void SetVertex0(MO::VertexAbstract* v) override { vertices[0] = v; }
    void SetVertex1(MO::VertexAbstract* v) override { vertices[1] = v; }
    void SetVertex2(MO::VertexAbstract* v) override { vertices[2] = v; }
    MO::VertexAbstract* vertices[3] = {};
    MO::Vec4 normal{0, 0, 0, 1};
};

struct TestEdge : MO::EdgeAbstract {
    void SetVertex0(MO::VertexAbstract* v) override { ends[0] = v; }
    void SetVertex1(MO::VertexAbstract* v) override { ends[1] = v; }
    MO::VertexAbstract* GetVertex0() override { return ends[0]; }
    MO::VertexAbstract* GetVertex1() override { return ends[1]; }
    MO::VertexAbstract* ends[2] = {};
};

struct TestMesh : MO::MeshAbstract {
    ~TestMesh() override
    {
        vertices.Clear(true);
        tris.Clear(true);
    }
    MO::List* GetTriList() override { return &tris; }
    MO::List* GetVertexList() override { return &vertices; }
    MO::List vertices;
    MO::List tris;
};

// What the recording simplifier was asked to do.
struct SimplifyCall {
    // Incremented on every Simplify call; the other fields hold the latest call's values only.
    int calls = 0;
    int target = 0;
    int mode = 0;
    double threshold = 0.0;
    // Triangle and edge list counts as they were when Simplify was called.
    int triangles = 0;
    int edges = 0;
};

struct RecordingSimplifier : MO::MeshSimplifierAbstract {
    RecordingSimplifier(CommandsBase* hook, SimplifyCall* record, int result)
        : MeshSimplifierAbstract(hook), call(record), status(result)
    {
    }
    std::int32_t Simplify(MO::MeshAbstract* mesh, MO::List* edges, double threshold,
                          std::int32_t target, std::int32_t mode) override;
    // Written through on each Simplify call when non-null, so the record must outlive those calls.
    SimplifyCall* call;
    // Returned unchanged from every Simplify call.
    int status;
};

struct TestFactory : MO::AbstractFactory {
    MO::MeshSimplifierAbstract*
    CreateSimplifier(MO::MeshSimplifierAbstract::CommandsBase* hook) override
    {
        // result is copied at creation, so a later change affects only simplifiers created
        // afterwards; record is shared, so one SimplifyCall collects the calls of all of them.
        return new RecordingSimplifier(hook, record, result);
    }
    MO::MeshAbstract* CreateMesh() override { return new TestMesh; }
    MO::VertexAbstract* CreateVertex() override { return new TestVertex; }
    MO::TriAbstract* CreateTri() override { return new TestTri; }
    MO::EdgeAbstract* CreateEdge() override { return new TestEdge; }

    SimplifyCall* record = nullptr;  // may be null
    int result = 1;                  // what the simplifier returns
};

}  // namespace mstest
