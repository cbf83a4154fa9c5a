/*
 * Checks a simplifier mesh by copying its vertex and triangle lists into vectors and testing them
 * with pointer sets and maps keyed by vertex pairs. CheckMeshInvariants runs in stages and returns
 * after the first stage that fails, because later stages follow pointers the earlier ones vet:
 * list links, then node types, then corners and incidence, then neighbour links. The other checks
 * dereference corners directly, so they expect a mesh that already passes CheckMeshInvariants.
 * Undirected sides are vertex pointer pairs ordered with std::less.
 */
#include "MeshInvariants.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace mstest {

namespace {

std::vector<MO::TriAbstract*> Triangles(MO::MeshAbstract& mesh)
{
    std::vector<MO::TriAbstract*> out;
    // dynamic_cast gives null for a node that is not a triangle; CheckMeshInvariants reports such
    // nodes before any other use.
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next)
        out.push_back(dynamic_cast<MO::TriAbstract*>(n));
    return out;
}

std::vector<MO::VertexAbstract*> Vertices(MO::MeshAbstract& mesh)
{
    std::vector<MO::VertexAbstract*> out;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next)
        out.push_back(dynamic_cast<MO::VertexAbstract*>(n));
    return out;
}

// Names a triangle by its index and its corners' vertex indices for problem messages; it reads all
// three corners, so they must be non-null.
std::string Name(MO::TriAbstract* t)
{
    std::ostringstream s;
    s << "triangle " << t->GetIndex() << " (" << t->GetVertices()[0]->index << ", "
      << t->GetVertices()[1]->index << ", " << t->GetVertices()[2]->index << ")";
    return s.str();
}

using Side = std::pair<MO::VertexAbstract*, MO::VertexAbstract*>;

Side Undirected(MO::VertexAbstract* a, MO::VertexAbstract* b)
{
    // std::less orders any two pointers, so (a, b) and (b, a) give the same Side.
    return std::less<MO::VertexAbstract*>()(a, b) ? Side(a, b) : Side(b, a);
}

// Every triangle's corners are distinct mesh vertices that list it exactly once.
void CheckCorners(const std::vector<MO::TriAbstract*>& tris,
                  const std::set<MO::VertexAbstract*>& vertexSet,
                  std::vector<std::string>& problems)
{
    for (MO::TriAbstract* t : tris) {
        MO::VertexAbstract** c = t->GetVertices();
        bool cornersOk = true;
        for (int k = 0; k < 3; ++k) {
            if (!c[k] || !vertexSet.count(c[k])) {
                problems.push_back("a triangle has a corner outside the vertex list");
                cornersOk = false;
            }
        }
        // A triangle with a bad corner skips the remaining checks, which dereference every corner.
        if (!cornersOk)
            continue;
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            problems.push_back(Name(t) + " repeats a vertex");
        for (int k = 0; k < 3; ++k) {
            const auto* list = c[k]->GetTris();
            const auto listed = std::count(list->begin(), list->end(), t);
            // 0 means the corner does not list the triangle; 2 or more means its list holds
            // duplicates.
            if (listed != 1)
                problems.push_back(Name(t) + " is listed " + std::to_string(listed) +
                                   " times by its corner " + std::to_string(k));
        }
    }
}

// Every vertex lists only mesh triangles that use it.
void CheckIncidence(const std::vector<MO::VertexAbstract*>& vertices,
                    const std::set<MO::TriAbstract*>& triSet, std::vector<std::string>& problems)
{
    for (MO::VertexAbstract* v : vertices) {
        for (MO::TriAbstract* t : *v->GetTris()) {
            if (!triSet.count(t)) {
                problems.push_back("vertex " + std::to_string(v->index) +
                                   " lists a triangle that is not in the mesh");
                // t is not a mesh triangle, so its corners are not read.
                continue;
            }
            MO::VertexAbstract** c = t->GetVertices();
            if (c[0] != v && c[1] != v && c[2] != v)
                problems.push_back("vertex " + std::to_string(v->index) + " lists " + Name(t) +
                                   " which does not use it");
        }
    }
}

// Every neighbour link leads to a mesh triangle that has the side and links back across it.
void CheckNeighbourLinks(const std::vector<MO::TriAbstract*>& tris,
                         const std::set<MO::TriAbstract*>& triSet,
                         std::vector<std::string>& problems)
{
    for (MO::TriAbstract* t : tris) {
        MO::VertexAbstract** c = t->GetVertices();
        for (int k = 0; k < 3; ++k) {
            if (!t->adjacent[k])
                continue;
            MO::TriAbstract* n = MO::TriAbstract::FromGraphNode(t->adjacent[k]);
            if (!triSet.count(n)) {
                problems.push_back(Name(t) + " links across side " + std::to_string(k) +
                                   " to a triangle that is not in the mesh");
                continue;
            }
            // Side k runs from corner k to corner k + 1, the same numbering BuildMesh uses for
            // adjacent.
            const Side side = Undirected(c[k], c[(k + 1) % 3]);
            int back = -1;
            // If n carries the side more than once, the last matching side number is used.
            for (int j = 0; j < 3; ++j) {
                MO::VertexAbstract** d = n->GetVertices();
                if (Undirected(d[j], d[(j + 1) % 3]) == side)
                    back = j;
            }
            if (back < 0)
                problems.push_back(Name(t) + " links across side " + std::to_string(k) + " to " +
                                   Name(n) + " which does not have that side");
            else if (n->adjacent[back] != t)
                problems.push_back(Name(t) + " links across side " + std::to_string(k) + " to " +
                                   Name(n) + " which does not link back");
        }
    }
}

}  // namespace

std::vector<std::string> CheckMeshInvariants(MO::MeshAbstract& mesh)
{
    std::vector<std::string> problems;
    // Every later step walks the lists through first and next, so a link or count failure returns
    // at once.
    if (!mesh.GetVertexList()->CheckInvariants())
        problems.push_back("vertex list links or count are inconsistent");
    if (!mesh.GetTriList()->CheckInvariants())
        problems.push_back("triangle list links or count are inconsistent");
    if (!problems.empty())
        return problems;

    const std::vector<MO::VertexAbstract*> vertices = Vertices(mesh);
    const std::vector<MO::TriAbstract*> tris = Triangles(mesh);
    const std::set<MO::VertexAbstract*> vertexSet(vertices.begin(), vertices.end());
    const std::set<MO::TriAbstract*> triSet(tris.begin(), tris.end());
    for (MO::VertexAbstract* v : vertices)
        if (!v)
            problems.push_back("a vertex list node is not a vertex");
    for (MO::TriAbstract* t : tris)
        if (!t)
            problems.push_back("a triangle list node is not a triangle");
    // CheckCorners and CheckIncidence dereference every node, so a null from a failed cast stops
    // the run here.
    if (!problems.empty())
        return problems;

    CheckCorners(tris, vertexSet, problems);
    CheckIncidence(vertices, triSet, problems);
    // Neighbour checks read the corners of linked triangles and print their names, so they run
    // only after every corner and incidence test passed.
    if (problems.empty())
        CheckNeighbourLinks(tris, triSet, problems);
    return problems;
}

std::vector<std::string> CheckClosedManifold(MO::MeshAbstract& mesh)
{
    std::vector<std::string> problems;
    // Counts each directed side; on a closed, consistently wound manifold each directed side
    // occurs once and its reverse once.
    std::map<std::pair<MO::VertexAbstract*, MO::VertexAbstract*>, int> directed;
    for (MO::TriAbstract* t : Triangles(mesh)) {
        MO::VertexAbstract** c = t->GetVertices();
        for (int k = 0; k < 3; ++k)
            ++directed[{c[k], c[(k + 1) % 3]}];
    }
    for (const auto& [side, count] : directed) {
        const auto opposite = directed.find({side.second, side.first});
        // A triangle listed twice, as in the duplicate-triangle grid, gives its directed sides a
        // count of 2.
        if (count != 1)
            problems.push_back("side (" + std::to_string(side.first->index) + ", " +
                               std::to_string(side.second->index) + ") is used " +
                               std::to_string(count) + " times in one direction");
        // Border sides of an open mesh have no reverse; a bad side is reported for each direction
        // in which it occurs.
        if (opposite == directed.end() || opposite->second != 1)
            problems.push_back("side (" + std::to_string(side.first->index) + ", " +
                               std::to_string(side.second->index) +
                               ") has no single opposite side: the mesh is open or non-manifold");
    }
    // Each vertex's triangles must form one fan: walk it through the directed sides.
    for (MO::VertexAbstract* v : Vertices(mesh)) {
        const auto* list = v->GetTris();
        if (list->empty())
            continue;
        std::map<MO::VertexAbstract*, MO::VertexAbstract*> nextAround;  // outgoing -> incoming
        for (MO::TriAbstract* t : *list) {
            MO::VertexAbstract** c = t->GetVertices();
            for (int k = 0; k < 3; ++k)
                if (c[k] == v)
                    nextAround[c[(k + 1) % 3]] = c[(k + 2) % 3];
        }
        std::size_t steps = 0;
        MO::VertexAbstract* start = nextAround.begin()->first;
        MO::VertexAbstract* at = start;
        do {
            auto it = nextAround.find(at);
            if (it == nextAround.end())
                break;
            at = it->second;
            ++steps;
        } while (at != start && steps <= list->size());
        if (steps != list->size())
            problems.push_back("vertex " + std::to_string(v->index) +
                               " has a pinched or open fan of triangles");
    }
    return problems;
}

std::vector<std::string> CheckBordersLinked(MO::MeshAbstract& mesh)
{
    std::vector<std::string> problems;
    std::map<Side, int> users;
    const std::vector<MO::TriAbstract*> tris = Triangles(mesh);
    for (MO::TriAbstract* t : tris) {
        MO::VertexAbstract** c = t->GetVertices();
        for (int k = 0; k < 3; ++k)
            ++users[Undirected(c[k], c[(k + 1) % 3])];
    }
    for (MO::TriAbstract* t : tris) {
        MO::VertexAbstract** c = t->GetVertices();
        for (int k = 0; k < 3; ++k) {
            // A fin side is carried by three triangles and BuildMesh links only the first two, so
            // the third has a null link with count 3 and is reported; non-null links are left to
            // CheckNeighbourLinks.
            const int count = users[Undirected(c[k], c[(k + 1) % 3])];
            if (!t->adjacent[k] && count > 1)
                problems.push_back(Name(t) + " has no neighbour across side " + std::to_string(k) +
                                   " although another triangle carries it");
        }
    }
    return problems;
}

std::vector<int> PinchedVertices(MO::MeshAbstract& mesh)
{
    std::vector<int> pinched;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = dynamic_cast<MO::VertexAbstract*>(n);
        const std::vector<MO::TriAbstract*> tris(v->GetTris()->begin(), v->GetTris()->end());
        std::vector<std::size_t> root(tris.size());
        std::iota(root.begin(), root.end(), std::size_t{0});
        // Union-find with path halving: each step towards the root points a node at its
        // grandparent.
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
        // A vertex is pinched when any of its triangles lands in another group than triangle 0;
        // with zero or one triangle the loop does not run. Example: (v, a, b) and (v, c, d) share
        // only v and stay apart.
        for (std::size_t i = 1; i < tris.size(); ++i) {
            if (find(i) != find(0)) {
                pinched.push_back(v->index);
                break;
            }
        }
    }
    return pinched;
}

int EulerCharacteristic(MO::MeshAbstract& mesh)
{
    std::set<Side> sides;
    std::set<MO::VertexAbstract*> used;
    int faces = 0;
    for (MO::TriAbstract* t : Triangles(mesh)) {
        MO::VertexAbstract** c = t->GetVertices();
        for (int k = 0; k < 3; ++k) {
            sides.insert(Undirected(c[k], c[(k + 1) % 3]));
            used.insert(c[k]);
        }
        ++faces;
    }
    // Only vertices used by a triangle count, so isolated vertices do not change the result: a
    // tetrahedron gives 4 - 6 + 4 = 2, a 1 x 1 grid 4 - 5 + 2 = 1, a torus 0.
    return static_cast<int>(used.size()) - static_cast<int>(sides.size()) + faces;
}

int CountTrianglesFacingInward(MO::MeshAbstract& mesh, const double centre[3])
{
    int inward = 0;
    for (MO::TriAbstract* t : Triangles(mesh)) {
        MO::VertexAbstract** c = t->GetVertices();
        const MO::Vec4& p0 = *c[0]->GetPosition();
        const MO::Vec4& p1 = *c[1]->GetPosition();
        const MO::Vec4& p2 = *c[2]->GetPosition();
        MO::Vec4 a;
        MO::Vec4 b;
        MO::Vec4 n;
        MO::Vec4Sub(a, p1, p0);
        MO::Vec4Sub(b, p2, p0);
        MO::Cross3(a, b, n);
        const double cx = (p0.x + p1.x + p2.x) / 3.0 - centre[0];
        const double cy = (p0.y + p1.y + p2.y) / 3.0 - centre[1];
        const double cz = (p0.z + p1.z + p2.z) / 3.0 - centre[2];
        // A dot product of zero counts as inward, so a triangle with a zero normal, or whose
        // centroid sits at the centre, is counted.
        if (n.x * cx + n.y * cy + n.z * cz <= 0.0)
            ++inward;
    }
    return inward;
}

std::string Describe(const std::vector<std::string>& problems)
{
    std::ostringstream s;
    // At most 10 problems are listed, each on its own indented line; 13 problems show 10 lines and
    // then "... and 3 more".
    const std::size_t shown = std::min<std::size_t>(problems.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        s << "\n  " << problems[i];
    if (problems.size() > shown)
        s << "\n  ... and " << problems.size() - shown << " more";
    return s.str();
}

}  // namespace mstest
