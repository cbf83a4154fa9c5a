// Finishing an accepted contraction: collapsed triangles go, zero-area triangles are deleted on a
// border or flipped across their longest side.

#include <algorithm>
#include <memory>

#include "framework/TriangleFlip.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshSimplifierWithAllTestsContractionRecord.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

namespace {

VertexWithAllTests* Corner(TriWithAllTests* t, int k)
{
    return static_cast<VertexWithAllTests*>(t->vertices[k % 3]);
}

Mat4 TrianglePlaneQuadric(TriWithAllTests* t)
{
    Vec4 plane;
    PlaneFromPoints(Corner(t, 0)->position, Corner(t, 1)->position, Corner(t, 2)->position, plane);
    return MeshSimplifierWithAllTests::PlaneQuadric(plane);
}

// The side of t to flip across: its longest; ties select side 2.
int LongestSide(TriWithAllTests* t)
{
    const Vec4& p0 = Corner(t, 0)->position;
    const Vec4& p1 = Corner(t, 1)->position;
    const Vec4& p2 = Corner(t, 2)->position;
    const double s0 = Distance2(p0, p1);
    const double s1 = Distance2(p1, p2);
    const double s2 = Distance2(p2, p0);
    if (s0 > s1 && s0 > s2)
        return 0;
    if (s1 > s0 && s1 > s2)
        return 1;
    return 2;
}

using Quad = FlipQuad<TriWithAllTests, VertexWithAllTests>;

// Takes t and its neighbour n out of their corners' quadrics and triangle lists.
void TakeOutOldPair(const Quad& q)
{
    const Mat4 kt = TrianglePlaneQuadric(q.t);
    for (int k = 0; k < 3; ++k)
        Mat4SubInPlace(Corner(q.t, k)->quadric, kt);
    const Mat4 km = TrianglePlaneQuadric(q.n);
    for (int k = 0; k < 3; ++k)
        Mat4SubInPlace(Corner(q.n, k)->quadric, km);
    for (int k = 0; k < 3; ++k)
        Corner(q.t, k)->tris.remove(q.t);
    for (int k = 0; k < 3; ++k)
        Corner(q.n, k)->tris.remove(q.n);
}

// The new triangles join their corners' triangle lists, then their quadrics.
void AddToCorners(TriWithAllTests* t1, TriWithAllTests* t2)
{
    for (int k = 0; k < 3; ++k) {
        Corner(t1, k)->tris.push_back(t1);
        Corner(t2, k)->tris.push_back(t2);
    }
    const Mat4 k1 = TrianglePlaneQuadric(t1);
    for (int k = 0; k < 3; ++k)
        Mat4AddInPlace(Corner(t1, k)->quadric, k1);
    const Mat4 k2 = TrianglePlaneQuadric(t2);
    for (int k = 0; k < 3; ++k)
        Mat4AddInPlace(Corner(t2, k)->quadric, k2);
}

}  // namespace

void MeshSimplifierWithAllTests::FinishContraction(ContractionRecord& record,
                                                   MeshWithAllTests* targetMesh,
                                                   PriorityQueue& queue)
{
    VertexAbstract* vertex0 = record.savedPair.vertex0;
    VertexAbstract* vertex1 = record.savedPair.vertex1;
    for (const auto& [t, flag] : record.collapsedTris) {
        if (flag == 1) {
            // The two neighbours across the sides that do not run between the equal corners now
            // face each other.
            VertexAbstract** c = t->vertices;
            int sideA = 0;
            int sideB = 1;
            if (c[0] == c[1]) {
                sideA = 1;
                sideB = 2;
            } else if (c[1] == c[2]) {
                sideA = 0;
                sideB = 2;
            }
            DualTriGraph::Node* a = t->adjacent[sideA];
            DualTriGraph::Node* b = t->adjacent[sideB];
            ReplaceLink(a, t, b);
            ReplaceLink(b, t, a);
        }
        for (VertexAbstract* v : t->vertices)
            if (v != vertex0 && v != vertex1)
                v->GetTris()->remove(t);
        targetMesh->tris.Remove(t, true);
    }

    while (!record.flatTris.empty()) {
        TriWithAllTests* t = record.flatTris.front();
        record.flatTris.pop_front();
        if (!t->adjacent[0] || !t->adjacent[1] || !t->adjacent[2]) {
            RemoveTri(t, &queue, &record.savedPair);
            continue;
        }
        // A flip that would not keep the surface whole leaves t as it is.
        if (!CanFlip(t, LongestSide(t)))
            continue;
        FlipLongestSide(t, record, queue);
    }
    record.ClearLists();
}

// Flat t and its neighbour across t's longest side become two triangles on the other diagonal
// (the sketch is in framework/TriangleFlip.h).
void MeshSimplifierWithAllTests::FlipLongestSide(TriWithAllTests* t, ContractionRecord& record,
                                                 PriorityQueue& queue)
{
    const Quad q = QuadOf<TriWithAllTests, VertexWithAllTests>(t, LongestSide(t));
    // Both new triangles before anything changes: a failed allocation leaves the mesh whole.
    auto made1 = std::make_unique<TriWithAllTests>();
    auto made2 = std::make_unique<TriWithAllTests>();

    if (VertPairWithAllTests* old = FindPair(q.a, q.b)) {
        q.a->pairs.remove(old);
        q.b->pairs.remove(old);
        DeletePair(old, &queue);
    }
    TakeOutOldPair(q);
    TriWithAllTests* t1 = made1.get();
    TriWithAllTests* t2 = made2.get();
    LinkFlippedPair(q, t1, t2);

    auto pending = std::find(record.flatTris.begin(), record.flatTris.end(), q.n);
    if (pending != record.flatTris.end()) {
        record.flatTris.erase(pending);
        record.flatTris.push_back(t2);
    }

    mesh->tris.Remove(t, true);
    mesh->tris.Remove(q.n, true);
    mesh->tris.Append(made1.release());
    mesh->tris.Append(made2.release());
    AddToCorners(t1, t2);
    AddPair(q.d, q.c, queue);
}

}  // namespace MO
