// Pair evaluation and element removal, shared by the set-up, the loop and the repair.

#include "framework/Quadric.h"
#include "framework/SegmentTargetSearch.h"
#include "framework/TriangleFlip.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

// The target's quadric is the sum of the two ends' quadrics, and FindSegmentTarget picks its
// position from that quadric and the two end positions. This must be rerun whenever either end
// moves or its quadric changes.
void MeshSimplifierWithAllTests::UpdatePair(VertPairWithAllTests* pair)
{
    Mat4Add(pair->vertex0->quadric, pair->vertex1->quadric, pair->target.quadric);
    FindSegmentTarget(pair->target.quadric, pair->vertex0->position, pair->vertex1->position,
                      pair->target.position);
}

VertPairWithAllTests* MeshSimplifierWithAllTests::NewPair(VertexWithAllTests* v0,
                                                          VertexWithAllTests* v1)
{
    auto* pair = new VertPairWithAllTests;
    pair->vertex0 = v0;
    pair->vertex1 = v1;
    UpdatePair(pair);
    return pair;
}

// Registers the pair only in vertPairs and in both ends' lists; pairMap and the queue are filled
// separately.
void MeshSimplifierWithAllTests::LinkPair(VertPairWithAllTests* pair)
{
    vertPairs.Append(pair);
    pair->vertex0->pairs.push_back(pair);
    pair->vertex1->pairs.push_back(pair);
}

VertPairWithAllTests* MeshSimplifierWithAllTests::AddPair(VertexWithAllTests* v0,
                                                          VertexWithAllTests* v1,
                                                          PriorityQueue& queue)
{
    VertPairWithAllTests* pair = NewPair(v0, v1);
    LinkPair(pair);
    pairMap.insert({{v0, v1}, pair});
    // The key is the negated error of the target, so a smaller error gives a larger key: error 0.5
    // gives -0.5.
    pair->key = -VertexError(&pair->target);
    queue.Insert(pair->QueueNode());
    queue.DumpToFile(kQueueDumpPath, "a+");
    return pair;
}

double MeshSimplifierWithAllTests::VertexError(VertexWithAllTests* vertex)
{
    return QuadricError(vertex->quadric, vertex->position);
}

Mat4 MeshSimplifierWithAllTests::PlaneQuadric(const Vec4& plane)
{
    return QuadricOfPlane(plane);
}

VertPairWithAllTests* MeshSimplifierWithAllTests::FindPair(VertexWithAllTests* a,
                                                           VertexWithAllTests* b)
{
    // Null ends find nothing. The map holds each pair under the end order it was stored in, so
    // both orders are tried.
    if (!a || !b)
        return nullptr;
    auto it = pairMap.find({a, b});
    if (it != pairMap.end())
        return it->second;
    it = pairMap.find({b, a});
    if (it != pairMap.end())
        return it->second;
    return nullptr;
}

void MeshSimplifierWithAllTests::RemoveTri(TriWithAllTests* t, PriorityQueue* queue,
                                           VertPairWithAllTests* keep)
{
    // The index is taken mod 3, so side k runs from corner k to corner k+1 and side 2 closes back
    // to corner 0.
    auto corner = [t](int k) { return static_cast<VertexWithAllTests*>(t->vertices[k % 3]); };
    for (int k = 0; k < 3; ++k) {
        if (t->adjacent[k]) {
            ReplaceLink(t->adjacent[k], t, nullptr);
        } else {
            // A side with no neighbour is a border side, and its pair goes with the triangle
            // unless it is keep.
            VertPairWithAllTests* p = FindPair(corner(k), corner(k + 1));
            if (p && p != keep) {
                p->vertex0->pairs.remove(p);
                p->vertex1->pairs.remove(p);
                p->vertex0->tris.remove(t);
                p->vertex1->tris.remove(t);
                DeletePair(p, queue);
            }
        }
        corner(k)->tris.remove(t);
    }
    for (int k = 0; k < 3; ++k) {
        VertexWithAllTests* v = corner(k);
        // Corners left with no triangles are deleted with their pairs, except keep's ends.
        if (!keep || (v != keep->vertex0 && v != keep->vertex1))
            RemoveIfIsolated(v, keep, queue);
    }
    mesh->tris.Remove(t, true);
}

bool MeshSimplifierWithAllTests::RemoveIfIsolated(VertexWithAllTests* v, VertPairWithAllTests* keep,
                                                  PriorityQueue* queue)
{
    // Only a vertex with no triangles goes, and the result is true when it was deleted. Every pair
    // but keep is taken out of its far end's list and deleted, then v's own list is cleared.
    if (!v->tris.empty())
        return false;
    for (VertPairWithAllTests* p : v->pairs) {
        if (p == keep)
            continue;
        VertexWithAllTests* other = v != p->vertex0 ? p->vertex0 : p->vertex1;
        other->pairs.remove(p);
        DeletePair(p, queue);
    }
    v->pairs.clear();
    DeleteVertex(v);
    return true;
}

}  // namespace MO
