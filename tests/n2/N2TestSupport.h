#pragma once
// Test access to the n2 simplifier's pipeline steps and state, and a mesh built through the n2
// factory, for the n2 tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "MeshInvariants.h"
#include "framework/PriorityQueue.h"
#include "n2/MeshSimplifier_n2.h"
#include "n2/MeshSimplifier_n2ContractionRecord.h"
#include "n2/MeshSimplifier_n2Factory.h"

namespace n2test {

// Makes the protected steps and fields reachable.
class TestableSimplifier_n2 : public MO::MeshSimplifier_n2 {
public:
    explicit TestableSimplifier_n2(CommandsBase* hook = nullptr) : MeshSimplifier_n2(hook) {}

    using MeshSimplifier_n2::AddPair;
    using MeshSimplifier_n2::BuildPairMap;
    using MeshSimplifier_n2::CheckTriangles;
    using MeshSimplifier_n2::CollectBoundaryVertices;
    using MeshSimplifier_n2::ContractPair;
    using MeshSimplifier_n2::CreatePairs;
    using MeshSimplifier_n2::FindPair;
    using MeshSimplifier_n2::FlipLongestSide;
    using MeshSimplifier_n2::InitQuadrics;
    using MeshSimplifier_n2::LockDefectVertices;
    using MeshSimplifier_n2::MarkDuplicateEdges;
    using MeshSimplifier_n2::MarkDuplicateTris;
    using MeshSimplifier_n2::MarkNonManifoldEdges;
    using MeshSimplifier_n2::RemoveTri;
    using MeshSimplifier_n2::RepairNormals;

    using MeshSimplifier_n2::boundaryVertices;
    using MeshSimplifier_n2::defectVertices;
    using MeshSimplifier_n2::lockedVertices;
    using MeshSimplifier_n2::pairMap;
    using MeshSimplifier_n2::vertPairs;

    // Points the simplifier at a mesh without running anything.
    void Attach(MO::MeshAbstract* target, int modeArg);
    // Set-up as Simplify does it (checks, classes, quadrics, pairs, normals, queue).
    std::int32_t Prepare(MO::MeshAbstract* target, MO::List* edges, int modeArg,
                         MO::PriorityQueue* queue);
    // One loop step on a chosen queued pair: true when contracted. The pair is deleted.
    bool Step(MO::VertPair_n2* pair, MO::PriorityQueue* queue);
    // Clean-up as Simplify does it.
    void Release(MO::PriorityQueue* queue) { CleanUp(queue); }
};

// A mesh and its edge list built through the n2 factory; owns both.
struct N2Mesh {
    explicit N2Mesh(const mstest::IndexedMesh& input);

    MO::Mesh_n2& Mesh() { return *static_cast<MO::Mesh_n2*>(mesh.get()); }
    int Tris() { return mesh->GetTriList()->count; }
    int Vertices() { return mesh->GetVertexList()->count; }
    // The vertex made from input position i, or null when it is gone.
    MO::Vertex_n2* Vertex(int i);
    std::vector<MO::Tri_n2*> Triangles();
    // Appends one more edge between input vertices i and j.
    void AddEdge(int i, int j);

    MO::MeshSimplifier_n2Factory factory;
    MO::List edges;
    std::unique_ptr<MO::MeshAbstract> mesh;
};

// Everything observable about a mesh, by input indices, for "untouched" comparisons.
struct MeshState {
    std::vector<std::array<double, 4>> vertices;    // index, x, y, z
    std::vector<std::array<double, 10>> triangles;  // index, corners, normal, links
    bool operator==(const MeshState& other) const;
};
MeshState Capture(MO::MeshAbstract& mesh);

// Blocks in use in each of the five pools.
struct PoolUse {
    std::size_t edge;
    std::size_t mesh;
    std::size_t tri;
    std::size_t pair;
    std::size_t vertex;
    bool operator==(const PoolUse& other) const;
};
PoolUse CurrentPoolUse();

// Problems of a mesh after any run: its structure and, for a manifold input, links null exactly
// on open sides and no pinched vertex.
std::vector<std::string> MeshProblems(MO::MeshAbstract& mesh, bool manifoldInput = true);

// Vertices whose triangles form more than one fan (a pinch: fans meeting only at the vertex).
int CountPinchedVertices(MO::MeshAbstract& mesh);

// Fraction of the way from a to b at which p lies, projected on the segment.
double FractionAlong(const MO::Vec4& a, const MO::Vec4& b, const MO::Vec4& p);

// Simplifies a copy of input through the factory and the abstract interface.
struct RunResult {
    std::int32_t status;
    std::unique_ptr<N2Mesh> mesh;
};
RunResult SimplifyCopy(const mstest::IndexedMesh& input, int target, int mode,
                       MO::MeshSimplifierAbstract::CommandsBase* hook = nullptr);

}  // namespace n2test
