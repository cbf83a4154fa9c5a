#pragma once
// Shared helpers of the WithAllTests suites: a mesh built through the family's factory with its
// simplifier, a fixture that runs every test in a fresh temporary working directory (the run
// writes its dump files there), and a step-by-step run that checks every invariant after every
// step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "MeshInvariants.h"
#include "framework/List.h"
#include "framework/PriorityQueue.h"
#include "withalltests/EdgeWithAllTests.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshSimplifierWithAllTestsFactory.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace wattest {

// The simplifier with its phases, steps and state reachable from the tests.
class TestableSimplifierWithAllTests : public MO::MeshSimplifierWithAllTests {
public:
    using MeshSimplifierWithAllTests::MeshSimplifierWithAllTests;

    using MeshSimplifierWithAllTests::AddPair;
    using MeshSimplifierWithAllTests::BeginRun;
    using MeshSimplifierWithAllTests::BordersConstrained;
    using MeshSimplifierWithAllTests::boundaryVertices;
    using MeshSimplifierWithAllTests::BuildPairMap;
    using MeshSimplifierWithAllTests::CheckTriangles;
    using MeshSimplifierWithAllTests::CleanUp;
    using MeshSimplifierWithAllTests::CollectBoundaryVertices;
    using MeshSimplifierWithAllTests::ContinueLoop;
    using MeshSimplifierWithAllTests::ContractCheapestPair;
    using MeshSimplifierWithAllTests::ContractPair;
    using MeshSimplifierWithAllTests::CreatePairs;
    using MeshSimplifierWithAllTests::defectVertices;
    using MeshSimplifierWithAllTests::DeletePair;
    using MeshSimplifierWithAllTests::DeleteVertex;
    using MeshSimplifierWithAllTests::FillQueue;
    using MeshSimplifierWithAllTests::FindPair;
    using MeshSimplifierWithAllTests::FinishContraction;
    using MeshSimplifierWithAllTests::FlipLongestSide;
    using MeshSimplifierWithAllTests::hasRun_;
    using MeshSimplifierWithAllTests::initialTriCount;
    using MeshSimplifierWithAllTests::initialVertexCount;
    using MeshSimplifierWithAllTests::InitQuadrics;
    using MeshSimplifierWithAllTests::LinkPair;
    using MeshSimplifierWithAllTests::LockDefectVertices;
    using MeshSimplifierWithAllTests::lockedVertices;
    using MeshSimplifierWithAllTests::MarkDuplicateEdges;
    using MeshSimplifierWithAllTests::MarkDuplicateTris;
    using MeshSimplifierWithAllTests::MarkNonManifoldEdges;
    using MeshSimplifierWithAllTests::MergePairLists;
    using MeshSimplifierWithAllTests::MergeTopology;
    using MeshSimplifierWithAllTests::mesh;
    using MeshSimplifierWithAllTests::mode;
    using MeshSimplifierWithAllTests::NewPair;
    using MeshSimplifierWithAllTests::pairMap;
    using MeshSimplifierWithAllTests::RemoveIfIsolated;
    using MeshSimplifierWithAllTests::RemoveTri;
    using MeshSimplifierWithAllTests::RepairNormals;
    using MeshSimplifierWithAllTests::RestoreState;
    using MeshSimplifierWithAllTests::RunContractionLoop;
    using MeshSimplifierWithAllTests::SaveState;
    using MeshSimplifierWithAllTests::SetUp;
    using MeshSimplifierWithAllTests::UpdatePair;
    using MeshSimplifierWithAllTests::vertPairs;
    using MeshSimplifierWithAllTests::WriteDumpFiles;
};

// A family mesh with its edge list and a simplifier (which owns commands, may be null).
struct Built {
    explicit Built(const mstest::IndexedMesh& input,
                   MO::MeshSimplifierAbstract::CommandsBase* commands = nullptr);

    MO::MeshWithAllTests& Mesh();
    // The vertex whose index is i (null when it was deleted).
    MO::VertexWithAllTests* Vertex(int i);
    // The triangle whose index is i (null when it was deleted).
    MO::TriWithAllTests* Tri(int i);

    MO::MeshSimplifierWithAllTestsFactory factory;
    MO::List edges;
    std::unique_ptr<MO::MeshAbstract> mesh;
    TestableSimplifierWithAllTests simplifier;
};

// Every field that a refused contraction must leave as it was, in comparable form.
struct Snapshot {
    std::vector<std::vector<double>> vertices;          // index, position, quadric
    std::vector<std::vector<const void*>> vertexLists;  // tris then pairs, per vertex
    std::vector<std::vector<double>> tris;              // index, normal
    std::vector<std::vector<const void*>> triLinks;     // corners then neighbours
    bool operator==(const Snapshot& other) const;
};
Snapshot Take(MO::MeshWithAllTests& mesh);

// Takes pair out of the queue and puts it back as the cheapest, so that the next step contracts it.
void MakeCheapest(MO::PriorityQueue& queue, MO::VertPairWithAllTests* pair);

// Every problem of the mesh and of the family's bookkeeping, labelled.
std::vector<std::string> AllProblems(Built& built, const MO::PriorityQueue* queue);

// What a simplification must keep of a manifold input: every side shared by two triangles linked
// in the dual graph, and no pinched vertex. Empty when both hold.
std::vector<std::string> ManifoldProblems(MO::MeshAbstract& mesh);

// Runs like Simplify through the public phases, checking mesh invariants and bookkeeping after
// every step (and ManifoldProblems too when manifoldInput); records a test failure and stops at
// the first broken step. Returns the result.
int RunChecked(Built& built, int target, unsigned mode, int* steps = nullptr,
               bool manifoldInput = false);

// Runs every test in a fresh temporary working directory, removed afterwards.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string ReadFile(const char* name) const;
    bool Exists(const char* name) const;

    std::string previous;
    std::string dir;
};

}  // namespace wattest
