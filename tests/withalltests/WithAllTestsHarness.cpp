/*
 * Gives the simplifier tests a shared harness. Built turns an indexed mesh into a live mesh plus
 * an edge list, and owns a testable simplifier. Take copies vertex and triangle fields and links
 * into plain vectors, so a test can compare the mesh before and after an operation. RunChecked
 * drives a full run and checks every invariant after each contraction. InTempDir moves each test
 * into a fresh temporary directory and back.
 */
#include "WithAllTestsHarness.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wattest {

Built::Built(const mstest::IndexedMesh& input, MO::MeshSimplifierAbstract::CommandsBase* commands)
    : simplifier(commands)
{
    // The edge list is kept in the fixture because SetUp needs it later.
    mesh = mstest::BuildMesh(input, factory, edges);
}

MO::MeshWithAllTests& Built::Mesh()
{
    return dynamic_cast<MO::MeshWithAllTests&>(*mesh);
}

// This is a linear search by input index. It returns nullptr once the vertex has been deleted,
// which is how tests check removals.
MO::VertexWithAllTests* Built::Vertex(int i)
{
    for (MO::List::Node* n = mesh->GetVertexList()->first; n; n = n->next) {
        auto* v = dynamic_cast<MO::VertexWithAllTests*>(n);
        if (v->index == i)
            return v;
    }
    return nullptr;
}

MO::TriWithAllTests* Built::Tri(int i)
{
    for (MO::List::Node* n = mesh->GetTriList()->first; n; n = n->next) {
        auto* t = dynamic_cast<MO::TriWithAllTests*>(n);
        if (t->index == i)
            return t;
    }
    return nullptr;
}

bool Snapshot::operator==(const Snapshot& other) const
{
    return vertices == other.vertices && vertexLists == other.vertexLists && tris == other.tris &&
           triLinks == other.triLinks;
}

Snapshot Take(MO::MeshWithAllTests& mesh)
{
    Snapshot s;
    // Each vertex row holds its index, the four position components and then the 16 quadric
    // entries.
    for (MO::List::Node* n = mesh.vertices.first; n; n = n->next) {
        auto* v = static_cast<MO::VertexWithAllTests*>(n);
        std::vector<double> fields{static_cast<double>(v->index), v->position.x, v->position.y,
                                   v->position.z, v->position.w};
        fields.insert(fields.end(), std::begin(v->quadric.m), std::end(v->quadric.m));
        s.vertices.push_back(fields);
        std::vector<const void*> lists(v->tris.begin(), v->tris.end());
        // The nullptr separates triangle pointers from pair pointers. Without it, an entry moving
        // from one list to the other could still compare equal.
        lists.push_back(nullptr);
        lists.insert(lists.end(), v->pairs.begin(), v->pairs.end());
        s.vertexLists.push_back(lists);
    }
    for (MO::List::Node* n = mesh.tris.first; n; n = n->next) {
        auto* t = static_cast<MO::TriWithAllTests*>(n);
        s.tris.push_back(
            {static_cast<double>(t->index), t->normal.x, t->normal.y, t->normal.z, t->normal.w});
        // Links are compared as raw pointers, so equal snapshots mean the very same objects, not
        // just equal geometry.
        s.triLinks.push_back({t->vertices[0], t->vertices[1], t->vertices[2], t->adjacent[0],
                              t->adjacent[1], t->adjacent[2]});
    }
    return s;
}

void MakeCheapest(MO::PriorityQueue& queue, MO::VertPairWithAllTests* pair)
{
    // The node's tree links and descendant count are cleared before Insert so it enters the queue
    // as a lone node.
    queue.Remove(pair->QueueNode(), false);
    pair->parent = nullptr;
    pair->left = nullptr;
    pair->right = nullptr;
    pair->descendants = 0;
    pair->key = 1e300;
    queue.Insert(pair->QueueNode());
}

std::vector<std::string> AllProblems(Built& built, const MO::PriorityQueue* queue)
{
    std::vector<std::string> all;
    for (const std::string& p : mstest::CheckMeshInvariants(*built.mesh))
        all.push_back("mesh: " + p);
    for (const std::string& p : built.simplifier.CheckBookkeeping(queue))
        all.push_back("bookkeeping: " + p);
    return all;
}

std::vector<std::string> ManifoldProblems(MO::MeshAbstract& mesh)
{
    std::vector<std::string> problems = mstest::CheckBordersLinked(mesh);
    for (int index : mstest::PinchedVertices(mesh))
        problems.push_back("vertex " + std::to_string(index) + " is pinched");
    return problems;
}

// This returns 0 when BeginRun fails and otherwise SetUp's result (the tests see 1 or 2).
// Contraction runs only for a nonzero result, and the loop stops at the first step that breaks an
// invariant.
int RunChecked(Built& built, int target, unsigned mode, int* steps, bool manifoldInput)
{
    TestableSimplifierWithAllTests& s = built.simplifier;
    if (!s.BeginRun(built.mesh.get(), mode))
        return 0;
    MO::PriorityQueue queue;
    int result = s.SetUp(&built.edges, queue);
    int count = 0;
    if (result != 0) {
        const auto before = AllProblems(built, &queue);
        EXPECT_TRUE(before.empty()) << "after set-up:" << mstest::Describe(before);
        while (s.ContinueLoop(queue, target)) {
            s.ContractCheapestPair(queue);
            ++count;
            auto problems = AllProblems(built, &queue);
            // Manifold checks run only for manifold input and only once the general checks pass.
            if (problems.empty() && manifoldInput)
                problems = ManifoldProblems(*built.mesh);
            if (!problems.empty()) {
                ADD_FAILURE() << "after step " << count << ":" << mstest::Describe(problems);
                break;
            }
        }
    }
    // CleanUp runs even after a failed step, so the queue and simplifier are emptied before the
    // mesh is destroyed.
    s.CleanUp(queue);
    if (steps)
        *steps = count;
    return result;
}

void InTempDir::SetUp()
{
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "wat-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer. If it fails, the assertion
    // returns before the working directory changes.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
}

void InTempDir::TearDown()
{
    // The previous directory is restored first so that remove_all never deletes the current
    // working directory. Its errors are ignored.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string InTempDir::ReadFile(const char* name) const
{
    // The name resolves against the temporary directory, since that is the current path.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool InTempDir::Exists(const char* name) const
{
    return std::filesystem::exists(name);
}

}  // namespace wattest
