// Tentative contraction of a vertex pair, its tests and its undo.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "n2/Edge_n2.h"
#include "n2/MeshSimplifier_n2.h"
#include "n2/MeshSimplifier_n2ContractionRecord.h"

namespace MO {

namespace {

Tri_n2* AsTri(TriAbstract* t)
{
    return static_cast<Tri_n2*>(t);
}

std::array<VertexAbstract*, 3> SortedCorners(const Tri_n2* t)
{
    std::array<VertexAbstract*, 3> corners{t->vertices[0], t->vertices[1], t->vertices[2]};
    std::sort(corners.begin(), corners.end(), std::less<VertexAbstract*>());
    return corners;
}

bool RepeatsCorner(const Tri_n2* t)
{
    return t->vertices[0] == t->vertices[1] || t->vertices[1] == t->vertices[2] ||
           t->vertices[2] == t->vertices[0];
}

// The side of t joining a and b in either direction, or -1.
int SideIndex(const Tri_n2* t, const VertexAbstract* a, const VertexAbstract* b)
{
    for (int k = 0; k < 3; ++k) {
        const VertexAbstract* p = t->vertices[k];
        const VertexAbstract* q = t->vertices[(k + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return k;
    }
    return -1;
}

int CountIn(const Tri_n2* t, const std::set<Vertex_n2*>& vertices)
{
    int count = 0;
    for (VertexAbstract* corner : t->vertices)
        count += vertices.count(static_cast<Vertex_n2*>(corner)) ? 1 : 0;
    return count;
}

// Owns the temporary side objects of the edge-use test.
struct TemporaryEdges {
    std::vector<Edge_n2*> edges;
    TemporaryEdges() = default;
    TemporaryEdges(const TemporaryEdges&) = delete;
    TemporaryEdges& operator=(const TemporaryEdges&) = delete;
    ~TemporaryEdges()
    {
        for (Edge_n2* e : edges)
            delete e;
    }
};

}  // namespace

bool MeshSimplifier_n2::IsSingleFan(const Vertex_n2* v, const TriAbstract* without)
{
    std::vector<const Tri_n2*> tris;
    for (TriAbstract* t : v->tris)
        if (t != without)
            tris.push_back(static_cast<const Tri_n2*>(t));
    // Union-find over the triangles; two are joined when they share a corner other than v,
    // which makes the side from v to that corner common to both.
    std::vector<std::size_t> root(tris.size());
    for (std::size_t i = 0; i < root.size(); ++i)
        root[i] = i;
    auto find = [&root](std::size_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < tris.size(); ++i) {
        for (std::size_t j = i + 1; j < tris.size(); ++j) {
            bool shareSide = false;
            for (const VertexAbstract* p : tris[i]->vertices)
                for (const VertexAbstract* q : tris[j]->vertices)
                    shareSide = shareSide || (p == q && p != v);
            if (shareSide)
                root[find(i)] = find(j);
        }
    }
    for (std::size_t i = 1; i < tris.size(); ++i)
        if (find(i) != find(0))
            return false;
    return true;
}

MeshSimplifier_n2::ContractionRecord::ContractionRecord(MeshSimplifier_n2* owner) : simplifier(owner)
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
    a->position = pair->target.position;
    a->quadric = pair->target.quadric;
    const bool valid = MergeTopology(a, b, record);
    const auto collapsed = static_cast<std::int32_t>(record.collapsedTris.size());
    if (valid && mesh->tris.count - collapsed > 0) {
        record.FinishContraction(mesh, queue);
        b->pairs.remove(pair);
        MovePairsToSurvivor(a, b, queue);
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
        const auto corners = SortedCorners(t);
        for (TriAbstract* s : a->tris)
            if (SortedCorners(AsTri(s)) == corners)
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

    // No side of the merged fan may carry more than two triangles.
    TemporaryEdges sides;
    for (TriAbstract* abstractTri : a->tris) {
        const Tri_n2* t = AsTri(abstractTri);
        for (int k = 0; k < 3; ++k) {
            VertexAbstract* p = t->vertices[k];
            VertexAbstract* q = t->vertices[(k + 1) % 3];
            const bool known = std::any_of(sides.edges.begin(), sides.edges.end(), [&](Edge_n2* e) {
                return (e->vertex0 == p && e->vertex1 == q) || (e->vertex0 == q && e->vertex1 == p);
            });
            if (known)
                continue;
            auto* e = new Edge_n2;
            sides.edges.push_back(e);
            e->SetVertex0(p);
            e->SetVertex1(q);
        }
    }
    for (const Edge_n2* e : sides.edges) {
        int users = 0;
        int openUsers = 0;  // users whose link across this side is null
        for (TriAbstract* abstractTri : a->tris) {
            const Tri_n2* t = AsTri(abstractTri);
            const int k = SideIndex(t, e->vertex0, e->vertex1);
            if (k < 0)
                continue;
            ++users;
            openUsers += t->adjacent[k] ? 0 : 1;
        }
        if (users > 2)
            return false;
        // Two open border sides glued into one: the surface would close up there (a notch, a
        // hole, or a whole border loop) while both triangles still saw a border.
        if (users == 2 && openUsers == 2)
            return false;
    }
    // Two fans meeting only at a (a bow-tie, e.g. after joining two border vertices across the
    // surface) would leave a non-manifold vertex that the side counts above cannot see.
    return IsSingleFan(a);
}

void MeshSimplifier_n2::MovePairsToSurvivor(Vertex_n2* a, Vertex_n2* b, PriorityQueue* queue)
{
    // Deleting a far vertex left without triangles can take other entries of b's list with it,
    // so walk a snapshot and skip what is gone.
    const std::vector<VertPair_n2*> snapshot(b->pairs.begin(), b->pairs.end());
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
        if (u != a && u->tris.empty()) {
            for (VertPair_n2* r : u->pairs) {
                Vertex_n2* other = r->vertex0 == u ? r->vertex1 : r->vertex0;
                other->pairs.remove(r);
                DeletePair(r, queue);
            }
            u->pairs.clear();
            DeleteVertex(u);
        }
        DeletePair(p, queue);
        // Deleting u's pairs may have taken entries of b's list: find p again.
        b->pairs.erase(std::find(b->pairs.begin(), b->pairs.end(), p));
    }
    a->pairs.splice(a->pairs.end(), b->pairs);
}

}  // namespace MO
