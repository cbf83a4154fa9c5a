// Tentative contraction of a vertex pair, its tests and its undo.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/FanRules.h"
#include "n2/MeshSimplifier_n2.h"
#include "n2/MeshSimplifier_n2ContractionRecord.h"

namespace MO {

namespace {

Tri_n2* AsTri(TriAbstract* t)
{
    return static_cast<Tri_n2*>(t);
}

bool HasCorner(const Tri_n2* t, const VertexAbstract* v)
{
    return t->vertices[0] == v || t->vertices[1] == v || t->vertices[2] == v;
}

bool RepeatsCorner(const Tri_n2* t)
{
    return t->vertices[0] == t->vertices[1] || t->vertices[1] == t->vertices[2] ||
           t->vertices[2] == t->vertices[0];
}

int CountIn(const Tri_n2* t, const std::set<Vertex_n2*>& vertices)
{
    if (vertices.empty())
        return 0;
    int count = 0;
    for (VertexAbstract* corner : t->vertices)
        count += vertices.count(static_cast<Vertex_n2*>(corner)) ? 1 : 0;
    return count;
}

}  // namespace

bool MeshSimplifier_n2::IsSingleFan(const Vertex_n2* v, const TriAbstract* without)
{
    return MO::IsSingleFan<Tri_n2>(v, v->tris, without);
}

MeshSimplifier_n2::ContractionRecord::ContractionRecord(MeshSimplifier_n2* owner)
    : simplifier(owner)
{
}

void MeshSimplifier_n2::ContractionRecord::ClearLists()
{
    collapsedTris.clear();
    cornerChanges.clear();
    savedNormals.clear();
    flatTris.clear();
}

void MeshSimplifier_n2::ContractionRecord::SaveState(VertPair_n2* pair)
{
    ClearLists();
    savedPair.CopyFrom(*pair);
    const Vertex_n2* vertices[2] = {pair->vertex0, pair->vertex1};
    SavedVertex* saved[2] = {&savedVertex0, &savedVertex1};
    for (int k = 0; k < 2; ++k) {
        saved[k]->position = vertices[k]->position;
        saved[k]->quadric = vertices[k]->quadric;
        saved[k]->tris = vertices[k]->tris;
        saved[k]->pairs = vertices[k]->pairs;
        saved[k]->index = vertices[k]->index;
    }
}

void MeshSimplifier_n2::ContractionRecord::RestoreState(VertPair_n2* pair)
{
    pair->CopyFrom(savedPair);
    Vertex_n2* vertices[2] = {pair->vertex0, pair->vertex1};
    const SavedVertex* saved[2] = {&savedVertex0, &savedVertex1};
    for (int k = 0; k < 2; ++k) {
        Vertex_n2* v = vertices[k];
        const SavedVertex* s = saved[k];
        v->SetPosition(s->position);
        v->quadric = s->quadric;
        v->tris = s->tris;
        v->pairs = s->pairs;
        v->index = s->index;
    }
    for (const auto& [t, corner, previous] : cornerChanges)
        t->vertices[corner] = previous;
    for (const auto& [t, normal] : savedNormals)
        t->SetNormal(normal);
    ClearLists();
}

bool MeshSimplifier_n2::ContractPair(VertPair_n2* pair, PriorityQueue* queue)
{
    if (!record_)
        record_ = std::make_unique<ContractionRecord>(this);
    ContractionRecord& record = *record_;
    Vertex_n2* a = pair->vertex0;
    Vertex_n2* b = pair->vertex1;
    if (a->tris.empty() || b->tris.empty() || lockedVertices.count(a) || lockedVertices.count(b))
        return false;
    if ((mode & 4u) && (boundaryVertices.count(a) || boundaryVertices.count(b)))
        return false;

    record.SaveState(pair);
    a->quadric = pair->TargetQuadric();
    a->position = pair->target.position;
    const bool valid = MergeTopology(a, b, record);
    const auto collapsed = static_cast<std::int32_t>(record.collapsedTris.size());
    if (valid && mesh->tris.count - collapsed > 0) {
        record.FinishContraction(mesh, queue);
        b->pairs.remove(pair);
        MergePairLists(a, b, queue);
        return true;
    }
    record.RestoreState(pair);
    return false;
}

bool MeshSimplifier_n2::MergeTopology(Vertex_n2* a, Vertex_n2* b, ContractionRecord& record)
{
    // Hand b's triangles over to a. A triangle that held both now repeats a: it collapses.
    for (auto it = b->tris.begin(); it != b->tris.end();) {
        Tri_n2* t = AsTri(*it);
        for (int k = 0; k < 3; ++k) {
            if (t->vertices[k] == b) {
                record.cornerChanges.emplace_back(t, k, b);
                t->vertices[k] = a;
                break;
            }
        }
        if (RepeatsCorner(t)) {
            record.collapsedTris.emplace_back(t, 1);
            auto inA = std::find(a->tris.begin(), a->tris.end(), t);
            if (inA != a->tris.end())
                a->tris.erase(inA);
            it = b->tris.erase(it);
            continue;
        }
        // t now has a as a corner, and so has every triangle of a: t repeats one of them
        // exactly when that one also has t's two other corners.
        VertexAbstract* others[2];
        int count = 0;
        for (VertexAbstract* corner : t->vertices)
            if (corner != a && count < 2)
                others[count++] = corner;
        for (TriAbstract* s : a->tris)
            if (count == 2 && HasCorner(AsTri(s), a) && HasCorner(AsTri(s), others[0]) &&
                HasCorner(AsTri(s), others[1]))
                return false;
        ++it;
    }
    a->tris.insert(a->tris.end(), b->tris.begin(), b->tris.end());

    // No triangle of the merged fan may turn over, and a flat one must not be pinned at two
    // corners that cannot move.
    for (TriAbstract* abstractTri : a->tris) {
        Tri_n2* t = AsTri(abstractTri);
        const Vec4 before = t->normal;
        record.savedNormals.emplace_back(t, before);
        const Vec4& after = *t->ComputeNormal();
        const double dot = before.x * after.x + before.y * after.y + before.z * after.z;
        if (std::fabs(dot) >= 1e-6 && dot < 0.0)
            return false;
        if (after.x * after.x + after.y * after.y + after.z * after.z < 1e-12) {
            if ((mode & 4u) && CountIn(t, boundaryVertices) >= 2)
                return false;
            if (CountIn(t, lockedVertices) >= 2)
                return false;
            record.flatTris.push_back(t);
        }
    }

    // No side of the merged fan may carry more than two triangles or glue two borders, and
    // two fans may not meet only at a (a bow-tie, e.g. after joining two border vertices across
    // the surface).
    return FanSidesStayManifold<Tri_n2>(a->tris) && IsSingleFan(a);
}

void MeshSimplifier_n2::MergePairLists(Vertex_n2* a, Vertex_n2* b, PriorityQueue* queue)
{
    // Deleting a far vertex left without triangles can take other entries of b's list with it,
    // so walk a snapshot and skip what is gone.
    thread_local std::vector<VertPair_n2*> snapshot;
    snapshot.assign(b->pairs.begin(), b->pairs.end());
    for (VertPair_n2* p : snapshot) {
        auto node = std::find(b->pairs.begin(), b->pairs.end(), p);
        if (node == b->pairs.end())
            continue;
        Vertex_n2* u = p->vertex0 == b ? p->vertex1 : p->vertex0;
        const bool redundant = std::any_of(a->pairs.begin(), a->pairs.end(), [u](VertPair_n2* q) {
            return q->vertex0 == u || q->vertex1 == u;
        });
        if (!redundant) {
            pairMap.erase(PairKey(p->vertex0, p->vertex1));
            if (p->vertex0 == b)
                p->vertex0 = a;
            else
                p->vertex1 = a;
            pairMap.emplace(PairKey(p->vertex0, p->vertex1), p);
            continue;
        }
        u->pairs.remove(p);
        // u == a when a second pair joined a and b: a stays for the driver to settle.
        if (u != a)
            RemoveIfIsolated(u, nullptr, queue);
        DeletePair(p, queue);
        // Deleting u's pairs may have taken entries of b's list: find p again.
        b->pairs.erase(std::find(b->pairs.begin(), b->pairs.end(), p));
    }
    a->pairs.splice(a->pairs.end(), b->pairs);
}

}  // namespace MO
