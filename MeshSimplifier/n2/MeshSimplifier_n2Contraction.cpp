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

// Best quality refuses a contraction that turns a triangle by more than 60 degrees: such a
// triangle may stand across the surface (a triangle on a strip turned into the plane of an open
// end, say) while every vertex still lies on it. Flat triangles, before or after, have no
// direction to compare.
bool TurnsTooFar(const Vec4& before, const Vec4& after)
{
    constexpr double kMinTurnCosine = 0.5;
    const double dot = before.x * after.x + before.y * after.y + before.z * after.z;
    const double before2 = before.x * before.x + before.y * before.y + before.z * before.z;
    const double after2 = after.x * after.x + after.y * after.y + after.z * after.z;
    return before2 >= 1e-12 && after2 >= 1e-12 && dot < kMinTurnCosine;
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

    PurgeRefusedPairs();  // the merge walks and copies both pair lists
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
        if (quality_ == SimplifierQuality::kBest && TurnsTooFar(before, after))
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
    // No lookup below walks a's or b's whole list per pair of b once the lists are long: at a
    // vertex with a huge fan that made each contraction quadratic.
    //
    // b's pairs in order, each with its far vertex (read while the pair is certainly alive).
    thread_local std::vector<std::pair<VertPair_n2*, Vertex_n2*>> snapshot;
    snapshot.clear();
    for (VertPair_n2* p : b->pairs)
        snapshot.emplace_back(p, p->vertex0 == b ? p->vertex1 : p->vertex0);
    // The vertices of a's pairs (a among them): a pair of b to one of them is redundant. A short
    // list is searched as it is; sorting it would cost more.
    thread_local std::vector<const Vertex_n2*> joined;
    joined.clear();
    for (const VertPair_n2* q : a->pairs) {
        joined.push_back(q->vertex0);
        joined.push_back(q->vertex1);
    }
    const bool sorted = joined.size() > 64;
    if (sorted)
        std::sort(joined.begin(), joined.end(), std::less<const Vertex_n2*>());
    const auto isJoined = [sorted](const Vertex_n2* u) {
        return sorted ? std::binary_search(joined.begin(), joined.end(), u,
                                           std::less<const Vertex_n2*>())
                      : std::find(joined.begin(), joined.end(), u) != joined.end();
    };
    // Far vertices deleted here (each with every pair it had, b's among them), and the
    // redundant pairs deleted here, which leave b's list in one pass at the end.
    thread_local std::vector<const Vertex_n2*> deletedVertices;
    thread_local std::vector<const VertPair_n2*> dropped;
    deletedVertices.clear();
    dropped.clear();

    for (const auto& [p, u] : snapshot) {
        if (std::find(deletedVertices.begin(), deletedVertices.end(), u) != deletedVertices.end())
            continue;  // p went with u
        if (!isJoined(u)) {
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
        if (u != a && RemoveIfIsolated(u, nullptr, queue))
            deletedVertices.push_back(u);
        DeletePair(p, queue);
        dropped.push_back(p);
    }
    if (!dropped.empty()) {
        std::sort(dropped.begin(), dropped.end(), std::less<const VertPair_n2*>());
        b->pairs.remove_if([](const VertPair_n2* p) {
            return std::binary_search(dropped.begin(), dropped.end(), p,
                                      std::less<const VertPair_n2*>());
        });
    }
    a->pairs.splice(a->pairs.end(), b->pairs);
}

}  // namespace MO
