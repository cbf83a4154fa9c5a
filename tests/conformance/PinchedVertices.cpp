/*
 * For each vertex, a union-find groups its incident triangles: two triangles join when they share
 * a corner other than the vertex. The vertex's index is reported when more than one group remains.
 * Indices come out in vertex-list order. A vertex with zero or one triangle is never reported,
 * because the final loop has nothing to compare.
 */
#include "PinchedVertices.h"

#include <numeric>

#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace conformance {

std::vector<int> PinchedVertices(MO::MeshAbstract& mesh)
{
    std::vector<int> pinched;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = dynamic_cast<MO::VertexAbstract*>(n);
        const std::vector<MO::TriAbstract*> tris(v->GetTris()->begin(), v->GetTris()->end());
        std::vector<std::size_t> root(tris.size());
        std::iota(root.begin(), root.end(), std::size_t{0});
        // Uses path halving: each step points i at its grandparent, so later lookups on the same
        // chain get shorter.
        auto find = [&root](std::size_t i) {
            while (root[i] != i)
                i = root[i] = root[root[i]];
            return i;
        };
        // Two triangles of v share a side through v when they share a corner other than v.
        for (std::size_t i = 0; i < tris.size(); ++i)
            for (std::size_t j = i + 1; j < tris.size(); ++j)
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        if (tris[i]->GetVertices()[a] == tris[j]->GetVertices()[b] &&
                            tris[i]->GetVertices()[a] != v)
                            root[find(i)] = find(j);
        // Any triangle whose root differs from triangle 0's root proves a second fan. One such
        // triangle is enough, hence the break.
        for (std::size_t i = 1; i < tris.size(); ++i) {
            if (find(i) != find(0)) {
                pinched.push_back(v->index);
                break;
            }
        }
    }
    return pinched;
}

}  // namespace conformance
