/*
 * Test helpers around the n2 simplifier. A subclass exposes the protected steps so that tests can
 * drive set-up, single contraction steps and clean-up one at a time. An owning mesh is built
 * through the n2 factory, and snapshots of a mesh's observable state and of pool usage support
 * before-and-after comparisons. A wrapper runs a full Simplify on a fresh copy of an indexed mesh.
 * Meshes are walked through their vertex and triangle lists, with each node cast back to its n2
 * element type.
 */
#include "N2TestSupport.h"

#include <algorithm>

#include "n2/Edge_n2.h"
#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace n2test {

void TestableSimplifier_n2::Attach(MO::MeshAbstract* target, int modeArg)
{
    mode = static_cast<std::uint32_t>(modeArg);
    // Only records the mode and the mesh; a mesh of another family gives a null mesh pointer here.
    mesh = dynamic_cast<MO::Mesh_n2*>(target);
}

std::int32_t TestableSimplifier_n2::Prepare(MO::MeshAbstract* target, MO::List* edges, int modeArg,
                                            MO::PriorityQueue* queue)
{
    Attach(target, modeArg);
    return SetUp(edges, -1.0, queue);
}

bool TestableSimplifier_n2::Step(MO::VertPair_n2* pair, MO::PriorityQueue* queue)
{
    // The pair is taken out of the queue with false, so it is not freed and ProcessPair can still
    // work on it.
    queue->Remove(pair, false);
    return ProcessPair(pair, queue);
}

// N2Mesh declares factory and edges before mesh, so both are constructed before BuildMesh uses
// them, and the mesh is destroyed before them.
N2Mesh::N2Mesh(const mstest::IndexedMesh& input) : mesh(mstest::BuildMesh(input, factory, edges))
{
}

MO::Vertex_n2* N2Mesh::Vertex(int i)
{
    // Linear search by input index; returns null for a vertex that a contraction removed.
    for (MO::List::Node* n = mesh->GetVertexList()->first; n; n = n->next) {
        auto* v = static_cast<MO::Vertex_n2*>(n);
        if (v->index == i)
            return v;
    }
    return nullptr;
}

std::vector<MO::Tri_n2*> N2Mesh::Triangles()
{
    std::vector<MO::Tri_n2*> out;
    for (MO::List::Node* n = mesh->GetTriList()->first; n; n = n->next)
        out.push_back(static_cast<MO::Tri_n2*>(static_cast<MO::TriAbstract*>(n)));
    return out;
}

void N2Mesh::AddEdge(int i, int j)
{
    MO::EdgeAbstract* e = factory.CreateEdge();
    e->SetVertex0(Vertex(i));
    e->SetVertex1(Vertex(j));
    edges.Append(e);
}

bool MeshState::operator==(const MeshState& other) const
{
    return vertices == other.vertices && triangles == other.triangles;
}

MeshState Capture(MO::MeshAbstract& mesh)
{
    MeshState state;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = static_cast<MO::Vertex_n2*>(n);
        // The index is stored as a double so that one row type holds it along with the
        // coordinates; comparisons are exact.
        state.vertices.push_back({double(v->index), v->position.x, v->position.y, v->position.z});
    }
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next) {
        auto* t = static_cast<MO::Tri_n2*>(static_cast<MO::TriAbstract*>(n));
        std::array<double, 10> row{};
        row[0] = t->index;
        for (int k = 0; k < 3; ++k) {
            row[1 + k] = t->vertices[k]->index;
            MO::Tri_n2* neighbour = t->Neighbour(k);
            // Row layout: 0 is the index, 1 to 3 the corner indices, 4 to 6 the normal, and 7 to 9
            // the neighbour indices, with -1 where a side has no neighbour.
            row[7 + k] = neighbour ? neighbour->index : -1;
        }
        row[4] = t->normal.x;
        row[5] = t->normal.y;
        row[6] = t->normal.z;
        state.triangles.push_back(row);
    }
    return state;
}

bool PoolUse::operator==(const PoolUse& other) const
{
    return edge == other.edge && mesh == other.mesh && tri == other.tri && pair == other.pair &&
           vertex == other.vertex;
}

PoolUse CurrentPoolUse()
{
    return PoolUse{MO::Heaps_n2::Edge().GetUsedCount(), MO::Heaps_n2::Mesh().GetUsedCount(),
                   MO::Heaps_n2::Tri().GetUsedCount(), MO::Heaps_n2::VertPair().GetUsedCount(),
                   MO::Heaps_n2::Vertex().GetUsedCount()};
}

std::vector<std::string> MeshProblems(MO::MeshAbstract& mesh, bool manifoldInput)
{
    std::vector<std::string> problems = mstest::CheckMeshInvariants(mesh);
    // The border and pinch checks run only on a manifold input whose structural invariants already
    // pass.
    if (problems.empty() && manifoldInput) {
        problems = mstest::CheckBordersLinked(mesh);
        if (const int pinched = CountPinchedVertices(mesh))
            problems.push_back(std::to_string(pinched) + " pinched vertices");
    }
    return problems;
}

int CountPinchedVertices(MO::MeshAbstract& mesh)
{
    return static_cast<int>(mstest::PinchedVertices(mesh).size());
}

double FractionAlong(const MO::Vec4& a, const MO::Vec4& b, const MO::Vec4& p)
{
    MO::Vec4 d;
    MO::Vec4 q;
    MO::Vec4Sub(d, b, a);
    MO::Vec4Sub(q, p, a);
    // Projects p - a onto b - a: with a = (0,0,0), b = (2,0,0) and p = (1,5,0) this is 2 / 4 =
    // 0.5. The result is not clamped, so points beyond either end give values outside 0 to 1, and
    // a and b must differ.
    return (q.x * d.x + q.y * d.y + q.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
}

RunResult SimplifyCopy(const mstest::IndexedMesh& input, int target, int mode,
                       MO::MeshSimplifierAbstract::CommandsBase* hook)
{
    // The status starts at 0. The simplifier takes the hook and is destroyed on return, while the
    // simplified mesh lives on in the result.
    RunResult result{0, std::make_unique<N2Mesh>(input)};
    std::unique_ptr<MO::MeshSimplifierAbstract> simplifier(
        result.mesh->factory.CreateSimplifier(hook));
    result.status =
        simplifier->Simplify(result.mesh->mesh.get(), &result.mesh->edges, -1.0, target, mode);
    return result;
}

}  // namespace n2test
