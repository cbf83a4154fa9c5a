// Topology repair of the n2 simplifier: collapsed, flat and orphaned elements.

#include <algorithm>
#include <memory>

#include "framework/Allocated.h"
#include "framework/Quadric.h"
#include "framework/TriangleFlip.h"

#include "n2/MeshSimplifier_n2.h"
#include "n2/MeshSimplifier_n2ContractionRecord.h"

namespace MO {

namespace {

constexpr double kZeroNormal2 = 1e-12;  // squared length of a normal taken as zero
// A side is too short to flip across when its squared length is below this fraction of the
// longest side's: relative, so that a mesh is repaired alike in any unit.
constexpr double kShortSideRatio2 = 1e-6;
constexpr double kMinSummedNormal = 1e-6;

Vertex_n2* Corner(const Tri_n2* t, int k)
{
    return static_cast<Vertex_n2*>(t->vertices[k]);
}

bool IsZeroNormal(const Vec4& n)
{
    return n.x * n.x + n.y * n.y + n.z * n.z < kZeroNormal2;
}

// The face quadric t gives its corners, weighted as at set-up.
Mat4 TriangleQuadric(const Tri_n2* t, double areaScale)
{
    return FaceQuadric(Corner(t, 0)->position, Corner(t, 1)->position, Corner(t, 2)->position,
                       areaScale);
}

using Quad = FlipQuad<Tri_n2, Vertex_n2>;

// Takes t and n out of their corners' quadrics and triangle lists. The corners' quadrics change
// without their pairs being updated: each pair keeps the target quadric it was last updated with.
// With area weights (areaScale not 0) nothing is taken out of the quadrics: a triangle grown by
// contractions weighs far more now than the planes its corners received at set-up, and taking
// that weight out would leave a corner's quadric indefinite, its pairs costing less than nothing
// and so contracted first. Left in, the old planes only hold the corners a little harder.
void TakeOutOldPair(const Quad& q, double areaScale)
{
    for (Vertex_n2* corner : {q.a, q.b, q.c, q.d})
        for (VertPair_n2* p : corner->pairs)
            p->KeepTargetQuadric();
    if (areaScale == 0.0) {
        const Mat4 tQuadric = TriangleQuadric(q.t, areaScale);
        const Mat4 nQuadric = TriangleQuadric(q.n, areaScale);
        for (int k = 0; k < 3; ++k) {
            Mat4SubInPlace(Corner(q.t, k)->quadric, tQuadric);
            Mat4SubInPlace(Corner(q.n, k)->quadric, nQuadric);
        }
    }
    for (int k = 0; k < 3; ++k) {
        Corner(q.t, k)->tris.remove(q.t);
        Corner(q.n, k)->tris.remove(q.n);
    }
}

// A new triangle joins its corners' triangle lists and quadrics.
void AddToCorners(Tri_n2* t)
{
    for (int k = 0; k < 3; ++k)
        Corner(t, k)->tris.push_back(t);
}

void AddQuadricToCorners(Tri_n2* t, double areaScale)
{
    const Mat4 quadric = TriangleQuadric(t, areaScale);
    for (int k = 0; k < 3; ++k)
        Mat4AddInPlace(Corner(t, k)->quadric, quadric);
}

}  // namespace

void MeshSimplifier_n2::ContractionRecord::FinishContraction(Mesh_n2* targetMesh,
                                                             PriorityQueue* queue)
{
    const Vertex_n2* a = savedPair.vertex0;
    const Vertex_n2* b = savedPair.vertex1;

    // A collapsed triangle's two outer neighbours now face each other across it.
    for (const auto& [t, flag] : collapsedTris) {
        (void)flag;
        VertexAbstract** c = t->vertices;
        DualTriGraph::Node* n1;
        DualTriGraph::Node* n2;
        if (c[0] == c[1]) {
            n1 = t->adjacent[1];
            n2 = t->adjacent[2];
        } else if (c[1] == c[2]) {
            n1 = t->adjacent[0];
            n2 = t->adjacent[2];
        } else {
            n1 = t->adjacent[0];
            n2 = t->adjacent[1];
        }
        ReplaceLink(n1, t, n2);
        ReplaceLink(n2, t, n1);
        for (int k = 0; k < 3; ++k)
            if (c[k] != a && c[k] != b)
                Corner(t, k)->tris.remove(t);
        targetMesh->tris.Remove(t, true);
    }

    // A flip can leave one of its two new triangles flat as well (its far corner in line with
    // the flat one's), and such a triangle is repaired in turn. The budget bounds the chain
    // in a degenerate neighbourhood where flips could go round in circles.
    std::size_t budget = 4 * flatTris.size() + 16;
    while (!flatTris.empty() && budget-- > 0) {
        Tri_n2* t = flatTris.front();
        flatTris.pop_front();
        const double l0 = Distance2(Corner(t, 0)->position, Corner(t, 1)->position);
        const double l1 = Distance2(Corner(t, 1)->position, Corner(t, 2)->position);
        const double l2 = Distance2(Corner(t, 2)->position, Corner(t, 0)->position);
        // A tie for the longest side picks side 2.
        int side = 2;
        if (l0 > l1 && l0 > l2)
            side = 0;
        else if (l1 > l0 && l1 > l2)
            side = 1;
        if (!t->adjacent[0] || !t->adjacent[1] || !t->adjacent[2]) {
            // A flat border triangle goes, unless it holds a border vertex's fan together:
            // deleting it would pinch the surface at that vertex. Then it is flipped across its
            // longest side when that side lies inside the surface, like an inner one, and kept
            // only when it cannot be.
            const bool pinches = !IsSingleFan(Corner(t, 0), t) || !IsSingleFan(Corner(t, 1), t) ||
                                 !IsSingleFan(Corner(t, 2), t);
            if (!pinches)
                simplifier->RemoveTri(t, queue, &savedPair);
            else if (std::min({l0, l1, l2}) >= kShortSideRatio2 * std::max({l0, l1, l2}) &&
                     CanFlip(t, side))
                simplifier->FlipLongestSide(t, side, *this, queue);
            continue;
        }
        if (std::min({l0, l1, l2}) < kShortSideRatio2 * std::max({l0, l1, l2}) || !CanFlip(t, side))
            continue;
        simplifier->FlipLongestSide(t, side, *this, queue);
    }
    ClearLists();
}

// Flat t and its neighbour across `side` become two triangles on the other diagonal (the sketch
// is in framework/TriangleFlip.h). The caller has made sure that CanFlip(t, side).
void MeshSimplifier_n2::FlipLongestSide(Tri_n2* t, int side, ContractionRecord& record,
                                        PriorityQueue* queue)
{
    const Quad q = QuadOf<Tri_n2, Vertex_n2>(t, side);
    // Both new triangles before anything changes: a pool that runs dry leaves the mesh whole.
    std::unique_ptr<Tri_n2> made1(Allocated(new Tri_n2));
    std::unique_ptr<Tri_n2> made2(Allocated(new Tri_n2));

    if (VertPair_n2* ab = FindPair(q.a, q.b)) {
        q.a->pairs.remove(ab);
        q.b->pairs.remove(ab);
        DeletePair(ab, queue);
    }
    TakeOutOldPair(q, faceAreaScale_);
    Tri_n2* t1 = made1.get();
    Tri_n2* t2 = made2.get();
    LinkFlippedPair(q, t1, t2);

    // n's place in the repair's list goes to t2; a new flat triangle is repaired after the others.
    auto waiting = std::find(record.flatTris.begin(), record.flatTris.end(), q.n);
    if (waiting != record.flatTris.end()) {
        record.flatTris.erase(waiting);
        record.flatTris.push_back(t2);
    } else if (IsZeroNormal(t2->normal)) {
        record.flatTris.push_back(t2);
    }
    if (IsZeroNormal(t1->normal))
        record.flatTris.push_back(t1);

    mesh->tris.Remove(t, true);
    mesh->tris.Remove(q.n, true);
    mesh->tris.Append(made1.release());
    mesh->tris.Append(made2.release());
    AddToCorners(t1);
    AddToCorners(t2);
    AddQuadricToCorners(t1, faceAreaScale_);
    AddQuadricToCorners(t2, faceAreaScale_);
    AddPair(q.d, q.c, queue);
}

void MeshSimplifier_n2::RemoveTri(Tri_n2* t, PriorityQueue* queue, const VertPair_n2* keep)
{
    for (int k = 0; k < 3; ++k) {
        Vertex_n2* from = Corner(t, k);
        Vertex_n2* to = Corner(t, (k + 1) % 3);
        if (!t->adjacent[k]) {
            VertPair_n2* p = FindPair(from, to);
            if (p && p != keep) {
                p->vertex0->pairs.remove(p);
                p->vertex1->pairs.remove(p);
                p->vertex0->tris.remove(t);
                p->vertex1->tris.remove(t);
                DeletePair(p, queue);
            }
        } else {
            ReplaceLink(t->adjacent[k], t, nullptr);
        }
        from->tris.remove(t);
    }

    for (int k = 0; k < 3; ++k) {
        Vertex_n2* v = Corner(t, k);
        if (!keep || (v != keep->vertex0 && v != keep->vertex1))
            RemoveIfIsolated(v, keep, queue);
    }
    mesh->tris.Remove(t, true);
}

bool MeshSimplifier_n2::RemoveIfIsolated(Vertex_n2* v, const VertPair_n2* keep,
                                         PriorityQueue* queue)
{
    if (!v->tris.empty())
        return false;
    for (VertPair_n2* p : v->pairs) {
        if (p == keep)
            continue;
        Vertex_n2* other = p->vertex0 == v ? p->vertex1 : p->vertex0;
        other->pairs.remove(p);
        DeletePair(p, queue);
    }
    v->pairs.clear();
    DeleteVertex(v);
    return true;
}

void MeshSimplifier_n2::RepairNormals()
{
    List::Node* next = nullptr;
    for (List::Node* node = mesh->tris.first; node; node = next) {
        next = node->next;
        auto* t = static_cast<Tri_n2*>(static_cast<TriAbstract*>(node));
        if (!IsZeroNormal(t->normal))
            continue;
        if (!t->adjacent[0] || !t->adjacent[1] || !t->adjacent[2]) {
            RemoveTri(t, nullptr, nullptr);
            continue;
        }
        Vec4 sum{0.0, 0.0, 0.0, 1.0};
        for (int k = 0; k < 3; ++k) {
            const Vec4& n = t->Neighbour(k)->normal;
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
        const double length = Length3(sum);
        if (length >= kMinSummedNormal) {
            sum.x /= length;
            sum.y /= length;
            sum.z /= length;
        }
        t->SetNormal(Vec4{sum.x, sum.y, sum.z, 1.0});
    }
}

}  // namespace MO
