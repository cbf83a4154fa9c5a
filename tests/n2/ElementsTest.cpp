// n2 elements, pools, factory and the pair-list hook.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "N2TestSupport.h"
#include "n2/Edge_n2.h"
#include "n2/Heaps_n2.h"
#include "ovHeap/GHeap.h"

namespace n2test {
namespace {

using MO::Vec4;

// Compares with exact equality, so it only suits values that come out exact, such as defaults and
// normals of axis-aligned triangles.
void ExpectVec(const Vec4& v, double x, double y, double z, double w)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

// An empty pool must make the factory return null instead of constructing on a null block.
static_assert(noexcept(MO::Vertex_n2::operator new(sizeof(MO::Vertex_n2))), "null-yielding new");
static_assert(noexcept(MO::Tri_n2::operator new(sizeof(MO::Tri_n2))), "null-yielding new");
static_assert(noexcept(MO::Edge_n2::operator new(sizeof(MO::Edge_n2))), "null-yielding new");
static_assert(noexcept(MO::Mesh_n2::operator new(sizeof(MO::Mesh_n2))), "null-yielding new");
static_assert(noexcept(MO::VertPair_n2::operator new(sizeof(MO::VertPair_n2))),
              "null-yielding new");

// Each factory product is checked with dynamic_cast to confirm that the concrete n2 type sits
// behind the abstract pointer before its defaults are read.
TEST(N2Elements, NewElementsHaveTheirDefaults)
{
    MO::MeshSimplifier_n2Factory factory;
    std::unique_ptr<MO::VertexAbstract> v(factory.CreateVertex());
    auto* vertex = dynamic_cast<MO::Vertex_n2*>(v.get());
    ASSERT_NE(vertex, nullptr);
    ExpectVec(*vertex->GetPosition(), 0, 0, 0, 1);
    EXPECT_TRUE(vertex->pairs.empty());
    EXPECT_TRUE(vertex->GetTris()->empty());
    EXPECT_EQ(vertex->prev, nullptr);
    EXPECT_EQ(vertex->next, nullptr);

    std::unique_ptr<MO::TriAbstract> t(factory.CreateTri());
    ASSERT_NE(dynamic_cast<MO::Tri_n2*>(t.get()), nullptr);
    ExpectVec(*t->GetNormal(), 0, 0, 0, 1);
    // Every adjacency link starts null, meaning no neighbour across that side.
    for (auto* link : t->adjacent)
        EXPECT_EQ(link, nullptr);

    std::unique_ptr<MO::EdgeAbstract> e(factory.CreateEdge());
    ASSERT_NE(dynamic_cast<MO::Edge_n2*>(e.get()), nullptr);
    EXPECT_EQ(e->GetVertex0(), nullptr);
    EXPECT_EQ(e->GetVertex1(), nullptr);

    std::unique_ptr<MO::MeshAbstract> m(factory.CreateMesh());
    ASSERT_NE(dynamic_cast<MO::Mesh_n2*>(m.get()), nullptr);
    EXPECT_EQ(m->GetTriList()->count, 0);
    EXPECT_EQ(m->GetVertexList()->count, 0);

    // Pairs are not made by the factory; plain new is used, which the pool test below shows also
    // draws from a pool.
    std::unique_ptr<MO::VertPair_n2> pair(new MO::VertPair_n2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->key, 0.0);
    EXPECT_EQ(pair->descendants, 0);
    EXPECT_EQ(pair->parent, nullptr);
    EXPECT_EQ(pair->left, nullptr);
    EXPECT_EQ(pair->right, nullptr);
    EXPECT_EQ(pair->vertex0, nullptr);
    EXPECT_EQ(pair->vertex1, nullptr);
}

TEST(N2Elements, SettersAndNormal)
{
    MO::MeshSimplifier_n2Factory factory;
    std::unique_ptr<MO::VertexAbstract> v[3] = {
        std::unique_ptr<MO::VertexAbstract>(factory.CreateVertex()),
        std::unique_ptr<MO::VertexAbstract>(factory.CreateVertex()),
        std::unique_ptr<MO::VertexAbstract>(factory.CreateVertex())};
    v[0]->SetPosition(Vec4{0, 0, 0, 1});
    v[1]->SetPosition(Vec4{2, 0, 0, 1});
    v[2]->SetPosition(Vec4{0, 3, 0, 7});
    ExpectVec(*v[2]->GetPosition(), 0, 3, 0, 7);  // all four components copied

    std::unique_ptr<MO::TriAbstract> t(factory.CreateTri());
    t->SetVertex0(v[0].get());
    t->SetVertex1(v[1].get());
    t->SetVertex2(v[2].get());
    EXPECT_EQ(t->GetVertex2(), v[2].get());
    EXPECT_EQ(t->GetVertices()[1], v[1].get());
    // Corners (0,0,0), (2,0,0) and (0,3,0) give sides (2,0,0) and (0,3,0), whose cross product
    // (0,0,6) has unit length direction (0,0,1) with w reported as 1.
    ExpectVec(*t->ComputeNormal(), 0, 0, 1, 1);  // counter-clockwise seen from +z
    t->SetNormal(Vec4{1, 2, 3, 4});
    ExpectVec(*t->GetNormal(), 1, 2, 3, 4);
    t->SetIndex(17);
    EXPECT_EQ(t->GetIndex(), 17);

    // With the third corner at (4,0,0) all three corners lie on the x axis, the cross product is
    // zero, and the expected normal is the zero direction (0,0,0,1).
    v[2]->SetPosition(Vec4{4, 0, 0, 1});  // collinear
    ExpectVec(*t->ComputeNormal(), 0, 0, 0, 1);
}

// Each of the five pools is checked for its name, for a block size equal to its element's sizeof,
// and for 65536 blocks per chunk.
TEST(N2Pools, NamesAndElementSizes)
{
    struct Expected {
        GHeap& heap;
        const char* name;
        std::size_t size;
    };
    const Expected pools[] = {
        {MO::Heaps_n2::Edge(), "Edge_n2_Heap", sizeof(MO::Edge_n2)},
        {MO::Heaps_n2::Mesh(), "Mesh_n2_Heap", sizeof(MO::Mesh_n2)},
        {MO::Heaps_n2::Tri(), "Tri_n2_Heap", sizeof(MO::Tri_n2)},
        {MO::Heaps_n2::VertPair(), "VertPair_n2_Heap", sizeof(MO::VertPair_n2)},
        {MO::Heaps_n2::Vertex(), "Vertex_n2_Heap", sizeof(MO::Vertex_n2)},
    };
    for (const Expected& pool : pools) {
        EXPECT_STREQ(pool.heap.GetName(), pool.name);
        EXPECT_EQ(pool.heap.GetElementSize(), pool.size) << pool.name;
        EXPECT_EQ(pool.heap.GetBlocksPerChunk(), 65536) << pool.name;
    }
}

TEST(N2Pools, ElementsComeFromTheirPoolAndGoBackOnDelete)
{
    MO::MeshSimplifier_n2Factory factory;
    // Counts are compared with a snapshot instead of zero, so blocks already held elsewhere in the
    // same pools do not affect the result.
    const PoolUse before = CurrentPoolUse();

    MO::VertexAbstract* v = factory.CreateVertex();
    MO::TriAbstract* t = factory.CreateTri();
    MO::EdgeAbstract* e = factory.CreateEdge();
    MO::MeshAbstract* m = factory.CreateMesh();
    auto* p = new MO::VertPair_n2;
    const PoolUse during = CurrentPoolUse();
    EXPECT_EQ(during.vertex, before.vertex + 1);
    EXPECT_EQ(during.tri, before.tri + 1);
    EXPECT_EQ(during.edge, before.edge + 1);
    EXPECT_EQ(during.mesh, before.mesh + 1);
    EXPECT_EQ(during.pair, before.pair + 1);
    // Owns is checked for three of the five elements; the other two are covered only by the used
    // counts.
    EXPECT_TRUE(MO::Heaps_n2::Vertex().Owns(v));
    // The cast turns the abstract pointer back into the full Tri_n2 object, whose address is what
    // the pool handed out.
    EXPECT_TRUE(MO::Heaps_n2::Tri().Owns(static_cast<MO::Tri_n2*>(t)));
    EXPECT_TRUE(MO::Heaps_n2::VertPair().Owns(p));

    delete v;
    delete t;
    delete e;
    delete m;
    // A pair deleted through its queue part still goes back to its own pool.
    delete static_cast<MO::PriorityQueue::Node*>(p);
    // PoolUse equality compares all five counts, so any block not returned to its pool fails here.
    EXPECT_EQ(CurrentPoolUse(), before);
}

TEST(N2Pools, DestroyingAMeshDeletesItsVerticesAndTriangles)
{
    const PoolUse before = CurrentPoolUse();
    {
        // The sphere is destroyed at the closing brace, and the test expects that to free its
        // vertices, its triangles and the mesh itself.
        N2Mesh mesh(mstest::MakeSphere(6, 8));
        const PoolUse during = CurrentPoolUse();
        EXPECT_EQ(during.vertex, before.vertex + static_cast<std::size_t>(mesh.Vertices()));
        EXPECT_EQ(during.tri, before.tri + static_cast<std::size_t>(mesh.Tris()));
        EXPECT_EQ(during.mesh, before.mesh + 1);
    }
    EXPECT_EQ(CurrentPoolUse(), before);
}

// The local Hook sets a flag in its destructor; the flag being set after s.reset shows that the
// simplifier deletes the hook it was given.
TEST(N2Simplifier, FactoryMakesAnN2SimplifierThatOwnsItsHook)
{
    struct Hook : MO::MeshSimplifierAbstract::CommandsBase {
        bool* destroyed;
        explicit Hook(bool* flag) : destroyed(flag) {}
        ~Hook() override { *destroyed = true; }
    };
    bool destroyed = false;
    MO::MeshSimplifier_n2Factory factory;
    auto* hook = new Hook(&destroyed);
    std::unique_ptr<MO::MeshSimplifierAbstract> s(factory.CreateSimplifier(hook));
    ASSERT_NE(dynamic_cast<MO::MeshSimplifier_n2*>(s.get()), nullptr);
    EXPECT_EQ(s->Commands(), hook);
    s.reset();
    EXPECT_TRUE(destroyed);
}

// The hook keeps pairMap equal to the pair list on Remove; Clear and destruction bypass it.
class N2PairListHook : public ::testing::Test {
protected:
    // A tetrahedron has six edges, so CreatePairs gives six pairs, as asserted in the first test.
    N2PairListHook() : mesh(mstest::MakeTetrahedron())
    {
        simplifier.Attach(mesh.mesh.get(), 1);
        simplifier.CreatePairs(&mesh.edges, -1.0);
    }
    MO::VertPair_n2* PairAt(int position)
    {
        // position must be below vertPairs.count; the walk follows next links from the head of the
        // list.
        MO::List::Node* n = simplifier.vertPairs.first;
        for (int i = 0; i < position; ++i)
            n = n->next;
        return static_cast<MO::VertPair_n2*>(n);
    }
    void Index(MO::VertPair_n2* p)
    {
        // CreatePairs alone leaves pairMap empty, so each test indexes only the pairs it needs,
        // keyed in vertex0, vertex1 order.
        simplifier.pairMap.emplace(std::make_pair(p->vertex0, p->vertex1), p);
    }

    N2Mesh mesh;
    TestableSimplifier_n2 simplifier;
};

TEST_F(N2PairListHook, RemoveErasesThePairsEntry)
{
    ASSERT_EQ(simplifier.vertPairs.count, 6);
    MO::VertPair_n2* p = PairAt(2);
    MO::VertPair_n2* other = PairAt(3);
    Index(p);
    Index(other);
    // The pair is unlinked from both vertices' pair lists first, so no vertex still names it once
    // Remove with true frees it and CheckBookkeeping runs.
    p->vertex0->pairs.remove(p);
    p->vertex1->pairs.remove(p);
    simplifier.vertPairs.Remove(p, true);
    EXPECT_EQ(simplifier.pairMap.size(), 1u);
    // FindPair is given the vertices in reverse order and still finds other, so lookups do not
    // depend on vertex order.
    EXPECT_EQ(simplifier.FindPair(other->vertex1, other->vertex0), other);
    EXPECT_TRUE(simplifier.CheckBookkeeping(nullptr).empty());
}

TEST_F(N2PairListHook, RemovingAnUnindexedPairChangesNothingElse)
{
    MO::VertPair_n2* indexed = PairAt(0);
    Index(indexed);
    MO::VertPair_n2* p = PairAt(4);
    p->vertex0->pairs.remove(p);
    p->vertex1->pairs.remove(p);
    simplifier.vertPairs.Remove(p, true);
    ASSERT_EQ(simplifier.pairMap.size(), 1u);
    EXPECT_EQ(simplifier.pairMap.begin()->second, indexed);
    EXPECT_EQ(simplifier.vertPairs.count, 5);
}

TEST_F(N2PairListHook, ClearDoesNotCallTheHookAndDestructionDeletesEveryPair)
{
    const std::size_t pairsInUse = MO::Heaps_n2::VertPair().GetUsedCount();
    Index(PairAt(0));
    for (MO::List::Node* n = mesh.mesh->GetVertexList()->first; n; n = n->next)
        static_cast<MO::Vertex_n2*>(n)->pairs.clear();
    {
        auto* owner = new TestableSimplifier_n2;
        owner->Attach(mesh.mesh.get(), 1);
        owner->CreatePairs(&mesh.edges, -1.0);
        // The second simplifier on the same mesh builds its own six pairs from the same six edges,
        // drawn from the same pool.
        EXPECT_EQ(MO::Heaps_n2::VertPair().GetUsedCount(), pairsInUse + 6);
        delete owner;  // deletes its six pairs, leaves the mesh alone
    }
    EXPECT_EQ(MO::Heaps_n2::VertPair().GetUsedCount(), pairsInUse);
    EXPECT_EQ(mesh.Vertices(), 4);
    EXPECT_EQ(mesh.Tris(), 4);

    // Clear frees the fixture's six pairs, which leaves the pool count six below the starting
    // count; the map entry still names a freed pair and is removed by hand.
    simplifier.vertPairs.Clear(true);
    EXPECT_EQ(simplifier.pairMap.size(), 1u);  // Clear bypasses the hook
    simplifier.pairMap.clear();
    EXPECT_EQ(MO::Heaps_n2::VertPair().GetUsedCount(), pairsInUse - 6);
}

}  // namespace
}  // namespace n2test
