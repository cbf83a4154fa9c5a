/*
 * Converts between IndexedMesh and a simplifier mesh made by an AbstractFactory. BuildMesh creates
 * vertices, then triangles that register with their corners, then links triangles across shared
 * sides, and appends one edge per undirected side to the caller's list. ToIndexed walks the vertex
 * and triangle lists back into positions and index triples.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "framework/EdgeAbstract.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace mstest {

std::unique_ptr<MO::MeshAbstract> BuildMesh(const IndexedMesh& input, MO::AbstractFactory& factory,
                                            MO::List& edges)
{
    std::unique_ptr<MO::MeshAbstract> mesh(factory.CreateMesh());
    std::vector<MO::VertexAbstract*> vertices;
    for (std::size_t i = 0; i < input.positions.size(); ++i) {
        MO::VertexAbstract* v = factory.CreateVertex();
        MO::Vec4 p = input.positions[i];
        // The input w is overwritten, so positions always enter the mesh with w = 1.
        p.w = 1.0;
        v->SetPosition(p);
        v->index = static_cast<int>(i);
        mesh->GetVertexList()->Append(v);
        vertices.push_back(v);
    }

    std::vector<MO::TriAbstract*> tris;
    for (std::size_t i = 0; i < input.triangles.size(); ++i) {
        MO::TriAbstract* t = factory.CreateTri();
        for (int k = 0; k < 3; ++k) {
            // at() throws std::out_of_range for an index outside the positions; a negative index
            // converts to a huge size_t and throws too.
            MO::VertexAbstract* v = vertices.at(static_cast<std::size_t>(input.triangles[i][k]));
            t->GetVertices()[k] = v;
            v->GetTris()->push_back(t);
        }
        // The normal is computed only after all three corners are set, since it reads their
        // positions.
        t->ComputeNormal();
        t->SetIndex(static_cast<int>(i));
        mesh->GetTriList()->Append(t);
        tris.push_back(t);
    }

    // Undirected side -> (triangle, side number) in order of appearance.
    std::map<std::pair<int, int>, std::vector<std::pair<std::size_t, int>>> sides;
    std::vector<std::pair<int, int>> sideOrder;  // directed as first seen
    for (std::size_t i = 0; i < input.triangles.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const int a = input.triangles[i][k];
            const int b = input.triangles[i][(k + 1) % 3];
            const auto key = std::minmax(a, b);
            auto& users = sides[key];
            // An empty user list marks the side's first appearance, which fixes the edge
            // direction: with triangles (0, 1, 2) and (0, 2, 3) the shared side is first met as
            // (2, 0), so its edge runs from vertex 2 to vertex 0.
            if (users.empty())
                sideOrder.emplace_back(a, b);
            users.emplace_back(i, k);
        }
    }
    for (const auto& [key, users] : sides) {
        if (users.size() < 2)
            continue;
        MO::TriAbstract* t0 = tris[users[0].first];
        MO::TriAbstract* t1 = tris[users[1].first];
        // Each triangle stores the link in the slot of its own side number k, the side from corner
        // k to corner k + 1.
        t0->adjacent[users[0].second] = t1;
        t1->adjacent[users[1].second] = t0;
    }
    // Edges follow sideOrder rather than the map, whose keys iterate sorted by index pair.
    for (const auto& [a, b] : sideOrder) {
        MO::EdgeAbstract* e = factory.CreateEdge();
        e->SetVertex0(vertices[static_cast<std::size_t>(a)]);
        e->SetVertex1(vertices[static_cast<std::size_t>(b)]);
        edges.Append(e);
    }
    return mesh;
}

IndexedMesh ToIndexed(MO::MeshAbstract& mesh)
{
    IndexedMesh out;
    // number gives each kept vertex a new compact index; vertices with no triangles are skipped,
    // so later vertices shift down.
    std::map<MO::VertexAbstract*, int> number;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = dynamic_cast<MO::VertexAbstract*>(n);
        if (v->GetTris()->empty())
            continue;
        number[v] = static_cast<int>(out.positions.size());
        out.positions.push_back(*v->GetPosition());
    }
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next) {
        auto* t = dynamic_cast<MO::TriAbstract*>(n);
        std::array<int, 3> corners{};
        for (int k = 0; k < 3; ++k) {
            auto it = number.find(t->GetVertices()[k]);
            // A corner whose vertex got no number comes out as -1.
            corners[static_cast<std::size_t>(k)] = it == number.end() ? -1 : it->second;
        }
        out.triangles.push_back(corners);
    }
    return out;
}

}  // namespace mstest
