// Input checks, vertex classes and quadrics of the n2 simplifier.

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "framework/EdgeAbstract.h"
#include "framework/Quadric.h"
#include "n2/MeshSimplifier_n2.h"

namespace MO {

namespace {

// The weight of the planes that hold constrained vertices in place.
constexpr double kConstraintWeight = 5e9;
// Best quality's constraint weight, against face weights of mean 1: a thousand times stiffer
// than the surface is plenty to hold a border, and unlike 5e9 it leaves the error measurable.
// Evaluated at coordinates of the mesh's size, 5e9-weighted planes cancel to a rounding noise
// of about 5e9 * size^2 * 1e-16 (0.05 on a part 130 units long), far above the true cost of
// most contractions: pairs near a border then go in the order of that noise. The targets keep
// a border vertex on its line by themselves (TargetChoicesOf).
constexpr double kBestConstraintWeight = 1e3;

Vertex_n2* Corner(const Tri_n2* t, int k)
{
    return static_cast<Vertex_n2*>(t->vertices[k]);
}

// Any strict total order on vertex identity serves: only equality of neighbours matters.
template <std::size_t N>
bool HandlesLess(const std::array<Vertex_n2*, N>& a, const std::array<Vertex_n2*, N>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        std::less<Vertex_n2*>());
}

template <std::size_t N>
bool AppendDuplicates(std::vector<std::array<Vertex_n2*, N>>& tuples,
                      std::list<Vertex_n2*>& defects)
{
    for (auto& tuple : tuples)
        std::sort(tuple.begin(), tuple.end(), std::less<Vertex_n2*>());
    std::sort(tuples.begin(), tuples.end(), HandlesLess<N>);
    bool found = false;
    for (std::size_t i = 1; i < tuples.size(); ++i) {
        if (tuples[i] != tuples[i - 1])
            continue;
        found = true;
        defects.insert(defects.end(), tuples[i].begin(), tuples[i].end());
    }
    return found;
}

// The number of triangles carrying each side, by its two vertices in pointer order.
using TrianglesPerSide = FlatHashMap<PairMapKey_n2::Key, int, PairMapKey_n2>;

// The unit plane through the side from a to b of the triangle p0, p1, p2 (unnormalised normal
// `normal`) that stands perpendicular to the triangle; zero for a flat triangle. Built from
// directions only, so it is the same plane in any unit: a point offset from the triangle by its
// normal lies, for small triangles, within rounding of the triangle itself.
void SidePlane(const Vec4& p0, const Vec4& p1, const Vec4& p2, const Vec4& a, const Vec4& b,
               const Vec4& normal, Vec4& out)
{
    out = Vec4{0.0, 0.0, 0.0, 0.0};
    if (IsFlatTriangle(p0, p1, p2, Length3(normal)))
        return;
    Vec4 side;
    Vec4Sub(side, b, a);
    Vec4 across{0.0, 0.0, 0.0, 0.0};
    Cross3(side, normal, across);
    const double length = Length3(across);
    if (!(length > 0.0))
        return;
    out.x = across.x / length;
    out.y = across.y / length;
    out.z = across.z / length;
    out.w = -(out.x * a.x + out.y * a.y + out.z * a.z);
}

Vertex_n2* EdgeVertex(VertexAbstract* v)
{
    return static_cast<Vertex_n2*>(v);
}

}  // namespace

bool MeshSimplifier_n2::CheckTriangles()
{
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        const auto* t = static_cast<const Tri_n2*>(static_cast<TriAbstract*>(n));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j && t->vertices[i] == t->vertices[j])
                    return false;
    }
    return true;
}

bool MeshSimplifier_n2::MarkNonManifoldEdges(List* edges)
{
    // A side whose ends both have many triangles is counted once however many edges name it: a
    // side of k copies of a triangle comes as about k / 2 edges, each of whose count would walk
    // all k triangles. Other sides are counted as they come, which costs less than the lookup.
    TrianglesPerSide counted;
    bool found = false;
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = dynamic_cast<EdgeAbstract*>(n);
        Vertex_n2* v0 = EdgeVertex(e->GetVertex0());
        Vertex_n2* v1 = EdgeVertex(e->GetVertex1());
        int carried = 0;
        if (std::min(v0->tris.size(), v1->tris.size()) <= 32) {
            carried = TrianglesCarrying(v0, v1);
        } else {
            const bool ordered = std::less<Vertex_n2*>()(v0, v1);
            auto [entry, isNew] = counted.emplace(ordered ? PairKey(v0, v1) : PairKey(v1, v0), 0);
            if (isNew)
                entry->second = TrianglesCarrying(v0, v1);
            carried = entry->second;
        }
        if (carried > 2) {
            found = true;
            defectVertices.push_back(v0);
            defectVertices.push_back(v1);
        }
    }
    return found;
}

int MeshSimplifier_n2::TrianglesCarrying(const Vertex_n2* v0, const Vertex_n2* v1)
{
    // Every triangle of an end has that end as a corner once (repeated corners were refused
    // before), so both ends count the same triangles: count at the end with fewer, which keeps
    // a vertex with a huge fan from making this quadratic.
    const Vertex_n2* w = v1->tris.size() < v0->tris.size() ? v1 : v0;
    int c0 = 0;
    int c1 = 0;
    for (TriAbstract* t : w->tris) {
        for (int k = 0; k < 3; ++k) {
            VertexAbstract* corner = t->GetVertices()[k];
            c0 += corner == v0 ? 1 : 0;
            c1 += corner == v1 ? 1 : 0;
        }
    }
    return std::min(c0, c1);
}

bool MeshSimplifier_n2::MarkDuplicateEdges(List* edges)
{
    if (!edges->first)
        return false;
    std::vector<std::array<Vertex_n2*, 2>> tuples;
    for (List::Node* n = edges->first; n; n = n->next) {
        auto* e = dynamic_cast<EdgeAbstract*>(n);
        tuples.push_back({EdgeVertex(e->GetVertex0()), EdgeVertex(e->GetVertex1())});
    }
    return AppendDuplicates(tuples, defectVertices);
}

bool MeshSimplifier_n2::MarkDuplicateTris()
{
    if (!mesh->tris.first)
        return false;
    std::vector<std::array<Vertex_n2*, 3>> tuples;
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        const auto* t = static_cast<const Tri_n2*>(static_cast<TriAbstract*>(n));
        tuples.push_back({Corner(t, 0), Corner(t, 1), Corner(t, 2)});
    }
    return AppendDuplicates(tuples, defectVertices);
}

void MeshSimplifier_n2::LockDefectVertices()
{
    lockedVertices.insert(defectVertices.begin(), defectVertices.end());
}

void MeshSimplifier_n2::CollectBoundaryVertices()
{
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        const auto* t = static_cast<const Tri_n2*>(static_cast<TriAbstract*>(n));
        for (int k = 0; k < 3; ++k) {
            if (t->adjacent[k])
                continue;
            boundaryVertices.insert(Corner(t, k));
            boundaryVertices.insert(Corner(t, (k + 1) % 3));
        }
    }
}

void MeshSimplifier_n2::ChooseFaceWeights()
{
    faceAreaScale_ = 0.0;
    if (quality_ != SimplifierQuality::kBest || mesh->tris.count == 0)
        return;
    double sum = 0.0;
    for (List::Node* n = mesh->tris.first; n; n = n->next) {
        const auto* t = static_cast<const Tri_n2*>(static_cast<TriAbstract*>(n));
        sum += DoubledArea(Corner(t, 0)->position, Corner(t, 1)->position, Corner(t, 2)->position);
    }
    // The mean face weight is 1, as every face's is without weighting, so the constraint
    // planes' weight means what it always has.
    if (sum > 0.0)
        faceAreaScale_ = static_cast<double>(mesh->tris.count) / sum;
}

void MeshSimplifier_n2::InitQuadrics()
{
    for (List::Node* n = mesh->vertices.first; n; n = n->next) {
        auto* v = static_cast<Vertex_n2*>(n);
        v->quadric = Mat4{};
        const bool constrained =
            (BordersConstrained() && boundaryVertices.count(v)) || lockedVertices.count(v);
        for (TriAbstract* abstractTri : v->tris) {
            const auto* t = static_cast<const Tri_n2*>(abstractTri);
            Mat4AddInPlace(v->quadric, FaceQuadric(Corner(t, 0)->position, Corner(t, 1)->position,
                                                   Corner(t, 2)->position, faceAreaScale_));
            if (constrained)
                AddConstraintPlanes(v, t);
        }
    }
}

void MeshSimplifier_n2::AddConstraintPlanes(Vertex_n2* v, const Tri_n2* t) const
{
    // The two sides of a triangle that touch corner c, as corner numbers, in a fixed order.
    static const int kConstraintSides[3][2][2] = {
        {{0, 1}, {0, 2}},
        {{0, 1}, {1, 2}},
        {{0, 2}, {2, 1}},
    };

    const Vec4* p[3] = {&Corner(t, 0)->position, &Corner(t, 1)->position, &Corner(t, 2)->position};
    int c = 0;
    while (c < 2 && t->vertices[c] != v)
        ++c;
    const Vec4& pv = *p[c];
    Vec4 toNext;
    Vec4 toPrev;
    Vec4Sub(toNext, *p[(c + 1) % 3], pv);
    Vec4Sub(toPrev, *p[(c + 2) % 3], pv);
    Vec4 cross{0.0, 0.0, 0.0, 1.0};
    Cross3(toNext, toPrev, cross);
    // A point off the triangle along its normal, so that each constraint plane contains its side
    // and stands perpendicular to the triangle wherever the mesh lies.
    Vec4 offPoint;
    Vec4Add(offPoint, pv, cross);
    for (const auto& side : kConstraintSides[c]) {
        Vec4 plane;
        if (quality_ == SimplifierQuality::kBest)
            SidePlane(*p[0], *p[1], *p[2], *p[side[0]], *p[side[1]], cross, plane);
        else
            PlaneFromPoints(*p[side[0]], *p[side[1]], offPoint, plane);
        Mat4 constraint = PlaneQuadric(plane);
        Mat4Scale(constraint,
                  quality_ == SimplifierQuality::kBest ? kBestConstraintWeight : kConstraintWeight);
        Mat4AddInPlace(v->quadric, constraint);
    }
}

}  // namespace MO
