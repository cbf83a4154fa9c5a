// Tentative contraction of a pair: entry tests, save, merge with its tests, finish or undo, and
// the merge of the two vertices' pair lists.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "framework/FanRules.h"
#include "withalltests/MeshSimplifierWithAllTests.h"
#include "withalltests/MeshSimplifierWithAllTestsContractionRecord.h"
#include "withalltests/MeshWithAllTests.h"
#include "withalltests/TriWithAllTests.h"
#include "withalltests/VertPairWithAllTests.h"
#include "withalltests/VertexWithAllTests.h"

namespace MO {

namespace {

// Below these the dot product of old and new normal, and the squared new normal, count as zero.
constexpr double kFlipDotThreshold = 1e-6;
constexpr double kZeroNormalSquared = 1e-12;

// std::less gives a strict total order on any pointers, which plain < does not promise for
// unrelated objects.
bool AddressLess(const VertexAbstract* a, const VertexAbstract* b)
{
    return std::less<const VertexAbstract*>()(a, b);
}

// Corners are ordered by address, so two triangles on the same three vertices compare equal
// whatever their corner order or winding.
std::array<VertexAbstract*, 3> SortedCorners(TriAbstract* t)
{
    VertexAbstract** c = t->GetVertices();
    std::array<VertexAbstract*, 3> sorted{c[0], c[1], c[2]};
    std::sort(sorted.begin(), sorted.end(), AddressLess);
    return sorted;
}

}  // namespace

// Returns false with nothing changed when either end has no triangles, is locked, or lies on the
// border while mode bit 4 is set. Otherwise vertex0 survives at the target and takes over
// vertex1's triangles and pairs. The result is kept only if the merge passes its tests and at
// least one triangle remains.
bool MeshSimplifierWithAllTests::ContractPair(VertPairWithAllTests* pair, PriorityQueue& queue)
{
    ContractionRecord record(this);
    VertexWithAllTests* vertex0 = pair->vertex0;
    VertexWithAllTests* vertex1 = pair->vertex1;

    if (vertex0->tris.empty() || vertex1->tris.empty())
        return false;
    if (lockedVertices.count(vertex0) || lockedVertices.count(vertex1))
        return false;
    if ((mode & 4u) && (boundaryVertices.count(vertex0) || boundaryVertices.count(vertex1)))
        return false;

    SaveState(record, pair);
    // Position and quadric change before the merge, so the normals recomputed there already use
    // the target point.
    vertex0->position = pair->target.position;
    vertex0->quadric = pair->target.quadric;

    const bool merged = MergeTopology(vertex0, vertex1, record);
    const auto collapsed = static_cast<std::int32_t>(record.collapsedTris.size());
    // A contraction that would empty the mesh is undone: with 2 triangles left and both
    // collapsing, 2 - 2 = 0 fails the test.
    if (merged && mesh->tris.count - collapsed > 0) {
        // FinishContraction reads the ends from record.savedPair and deletes collapsed and flat
        // triangles before the pair lists are merged.
        FinishContraction(record, mesh, queue);
        MergePairLists(vertex0, vertex1, pair, queue);
        return true;
    }
    // This is also reached when MergeTopology stopped halfway; the logs then hold just the changes
    // made so far.
    RestoreState(record, pair);
    return false;
}

void MeshSimplifierWithAllTests::SaveState(ContractionRecord& record, VertPairWithAllTests* pair)
{
    // The logs are emptied first so those of an earlier contraction are never replayed. The saved
    // vertices are created once and then reused.
    record.ClearLists();
    if (!record.savedVertex0)
        record.savedVertex0 = new VertexWithAllTests;
    if (!record.savedVertex1)
        record.savedVertex1 = new VertexWithAllTests;
    record.savedPair.CopyFrom(*pair);

    VertexWithAllTests* vertices[2] = {pair->vertex0, pair->vertex1};
    VertexWithAllTests* saved[2] = {record.savedVertex0, record.savedVertex1};
    for (int k = 0; k < 2; ++k) {
        saved[k]->SetPosition(vertices[k]->position);
        saved[k]->quadric = vertices[k]->quadric;
        // These are copies of the triangle and pair lists, so the merge can edit the live ones
        // freely.
        saved[k]->tris = vertices[k]->tris;
        saved[k]->pairs = vertices[k]->pairs;
        saved[k]->index = vertices[k]->index;
    }
}

void MeshSimplifierWithAllTests::RestoreState(ContractionRecord& record, VertPairWithAllTests* pair)
{
    // Copying the pair back first restores its vertex0 and vertex1, which the loop below then
    // uses.
    pair->CopyFrom(record.savedPair);

    VertexWithAllTests* vertices[2] = {pair->vertex0, pair->vertex1};
    VertexWithAllTests* saved[2] = {record.savedVertex0, record.savedVertex1};
    for (int k = 0; k < 2; ++k) {
        vertices[k]->SetPosition(saved[k]->position);
        vertices[k]->quadric = saved[k]->quadric;
        vertices[k]->tris.clear();
        // Splicing moves the saved nodes back without copying and leaves the saved lists empty.
        vertices[k]->tris.splice(vertices[k]->tris.end(), saved[k]->tris);
        vertices[k]->pairs.clear();
        vertices[k]->pairs.splice(vertices[k]->pairs.end(), saved[k]->pairs);
        vertices[k]->index = saved[k]->index;
    }
    // Points every corner changed by MergeTopology back at vertex1, including corners of collapsed
    // triangles, which are still in the mesh.
    for (const auto& [t, corner, previous] : record.cornerChanges)
        t->vertices[corner] = previous;
    for (const auto& [t, normal] : record.savedNormals)
        t->SetNormal(normal);
    record.ClearLists();
}

bool MeshSimplifierWithAllTests::MergeTopology(VertexWithAllTests* vertex0,
                                               VertexWithAllTests* vertex1,
                                               ContractionRecord& record)
{
    // Hand vertex1's triangles over; those that held both vertices collapse.
    for (auto it = vertex1->tris.begin(); it != vertex1->tris.end();) {
        auto* t = static_cast<TriWithAllTests*>(*it);
        VertexAbstract** c = t->vertices;
        // t is in vertex1's list, so when vertex1 is not at corner 0 or 1 it is at corner 2.
        const int corner = c[0] == vertex1 ? 0 : (c[1] == vertex1 ? 1 : 2);
        // The change is logged before it is made, so RestoreState can undo it even if the loop
        // returns early.
        record.cornerChanges.emplace_back(t, corner, vertex1);
        c[corner] = vertex0;

        const bool collapsed = c[0] == c[1] || c[1] == c[2] || c[2] == c[0];
        if (!collapsed) {
            const auto moved = SortedCorners(t);
            // If the moved triangle has the same three vertices as one already around vertex0, the
            // mesh would hold a duplicate, so the contraction is refused.
            for (TriAbstract* u : vertex0->tris)
                if (SortedCorners(u) == moved)
                    return false;
            ++it;
            continue;
        }
        record.collapsedTris.emplace_back(t, 1);
        // A collapsed triangle also leaves vertex0's list; it stays in the mesh until
        // FinishContraction removes it.
        auto own = std::find(vertex0->tris.begin(), vertex0->tris.end(), t);
        if (own != vertex0->tris.end())
            vertex0->tris.erase(own);
        it = vertex1->tris.erase(it);
    }
    vertex0->tris.splice(vertex0->tris.end(), vertex1->tris);

    for (TriAbstract* triangle : vertex0->tris) {
        auto* t = static_cast<TriWithAllTests*>(triangle);
        // The old normal is logged before ComputeNormal runs; its result becomes n.
        record.savedNormals.emplace_back(t, t->normal);
        const Vec4 o = t->normal;
        const Vec4 n = *t->ComputeNormal();

        const double d = o.x * n.x + o.y * n.y + o.z * n.z;
        // A clearly negative dot product means the triangle turned over. Old (0,0,1) and new
        // (0,0,-1) give -1 and refuse the contraction, while -1e-7 counts as zero and passes.
        if (std::fabs(d) >= kFlipDotThreshold && d < 0.0)
            return false;

        // A zero-area triangle is accepted only if at most one corner is locked and, with mode bit
        // 4 set, at most one lies on the border. It then waits in flatTris for FinishContraction.
        if (std::fabs(n.x * n.x + n.y * n.y + n.z * n.z) < kZeroNormalSquared) {
            if (mode & 4u) {
                int onBorder = 0;
                for (VertexAbstract* v : t->vertices)
                    onBorder += static_cast<int>(
                        boundaryVertices.count(static_cast<VertexWithAllTests*>(v)));
                if (onBorder > 1)
                    return false;
            }
            int locked = 0;
            for (VertexAbstract* v : t->vertices)
                locked +=
                    static_cast<int>(lockedVertices.count(static_cast<VertexWithAllTests*>(v)));
            if (locked > 1)
                return false;
            record.flatTris.push_back(t);
        }
    }

    // No side around the survivor may be carried by more than two of its triangles or glue two
    // borders; two fans meeting only at the survivor (a bow-tie, e.g. after joining two border
    // vertices across a strip) make it non-manifold, which the side counts cannot see.
    return FanSidesStayManifold<TriWithAllTests>(vertex0->tris) &&
           IsSingleFan<TriWithAllTests>(vertex0, vertex0->tris);
}

void MeshSimplifierWithAllTests::MergePairLists(VertexWithAllTests* vertex0,
                                                VertexWithAllTests* vertex1,
                                                VertPairWithAllTests* contracted,
                                                PriorityQueue& queue)
{
    // A pair of vertex1 whose far end w has no pair with vertex0 moves over to vertex0; otherwise
    // it is a duplicate and goes. The contracted pair always counts as a duplicate, because
    // vertex0's list holds it with w equal to vertex0, so it only leaves vertex1's list.
    for (auto it = vertex1->pairs.begin(); it != vertex1->pairs.end();) {
        VertPairWithAllTests* q = *it;
        VertexWithAllTests* w = q->vertex0 == vertex1 ? q->vertex1 : q->vertex0;
        const bool redundant =
            std::any_of(vertex0->pairs.begin(), vertex0->pairs.end(), [w](VertPairWithAllTests* r) {
                return r->vertex0 == w || r->vertex1 == w;
            });
        if (!redundant) {
            // The map key is the ordered end pair, so the old key is erased before an end changes
            // and the new key is inserted after.
            pairMap.erase({q->vertex0, q->vertex1});
            if (q->vertex0 == vertex1)
                q->vertex0 = vertex0;
            else
                q->vertex1 = vertex0;
            pairMap.insert({{q->vertex0, q->vertex1}, q});
            ++it;
            continue;
        }
        if (q != contracted) {
            w->pairs.remove(q);
            // A second pair joining the two contracted vertices has vertex0 as its far end:
            // only the pair goes; the survivor stays for the caller, which deletes it itself
            // when it has no triangles left.
            if (w != vertex0)
                RemoveIfIsolated(w, nullptr, &queue);
            DeletePair(q, &queue);
            // Appends the queue's state to the dump file after each deletion.
            queue.DumpToFile(kQueueDumpPath, "a+");
        }
        // Deleting w's pairs may have taken entries of vertex1's list: find q again.
        it = vertex1->pairs.erase(std::find(vertex1->pairs.begin(), vertex1->pairs.end(), q));
    }
    // Only the pairs that moved over are left here, and they join the survivor's list.
    vertex0->pairs.splice(vertex0->pairs.end(), vertex1->pairs);
}

}  // namespace MO
