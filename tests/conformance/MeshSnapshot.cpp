/*
 * Walks the mesh's vertex list and then its triangle list through the abstract interfaces, and
 * copies each element's readable state into a MeshSnapshot in list order, so that two snapshots
 * compare element by element. Positions and normals become four-double arrays. Links between
 * elements become indices, with -1 standing for an open side.
 */
#include "MeshSnapshot.h"

#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace conformance {

namespace {

// Turns a four-component vector into the array form that MeshSnapshot compares with ==, so
// positions and normals must match exactly, with no tolerance.
std::array<double, 4> Components(const MO::Vec4& v)
{
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

MeshSnapshot TakeSnapshot(MO::MeshAbstract& mesh)
{
    MeshSnapshot s;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = dynamic_cast<MO::VertexAbstract*>(n);
        MeshSnapshot::Vertex out{v->index, Components(*v->GetPosition()), {}};
        for (MO::TriAbstract* t : *v->GetTris())
            out.tris.push_back(t->GetIndex());
        s.vertices.push_back(out);
    }
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next) {
        auto* t = dynamic_cast<MO::TriAbstract*>(n);
        MeshSnapshot::Tri out{t->GetIndex(), {}, Components(*t->GetNormal()), {}};
        for (int k = 0; k < 3; ++k) {
            out.corners[static_cast<std::size_t>(k)] = t->GetVertices()[k]->index;
            // A null adjacent entry marks an open side and is stored as -1. Otherwise the graph
            // node is mapped back to its triangle so that its index can be read.
            out.neighbours[static_cast<std::size_t>(k)] =
                t->adjacent[k] ? MO::TriAbstract::FromGraphNode(t->adjacent[k])->GetIndex() : -1;
        }
        s.tris.push_back(out);
    }
    return s;
}

}  // namespace conformance
