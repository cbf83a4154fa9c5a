/*
 * Builds the list of factory families, turns a mesh into a snapshot of list positions, compares
 * snapshots and handles the temp files and little-endian bytes for the mesh state tests. Snapshot
 * first numbers every vertex and triangle by its place in its list, then writes each pointer
 * (corner, incidence, neighbour, edge end) as such a number, so two meshes made of different
 * allocations compare equal only when their pointers lead to the same places. CountingFactory
 * makes test elements whose constructors and destructors update a shared Census, and stops
 * creating once its limit is reached. MakeTwoTriangles builds one fixed small mesh through any
 * factory.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "framework/EdgeAbstract.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

#ifdef MS_STATE_TEST_N2
#include "n2/MeshSimplifier_n2Factory.h"
#endif
#ifdef MS_STATE_TEST_WITHALLTESTS
#include "withalltests/MeshSimplifierWithAllTestsFactory.h"
#endif

namespace statetest {

// The test family is always present and always first; the others depend on compile-time macros, so
// the family list and test names vary with the build.
std::vector<Family> Families()
{
    std::vector<Family> families;
    families.push_back({"TestFamily", [] {
                            return std::unique_ptr<MO::AbstractFactory>(new mstest::TestFactory);
                        }});
#ifdef MS_STATE_TEST_N2
    families.push_back(
        {"n2",
         [] { return std::unique_ptr<MO::AbstractFactory>(new MO::MeshSimplifier_n2Factory); }});
#endif
#ifdef MS_STATE_TEST_WITHALLTESTS
    families.push_back({"WithAllTests", [] {
                            return std::unique_ptr<MO::AbstractFactory>(
                                new MO::MeshSimplifierWithAllTestsFactory);
                        }});
#endif
    return families;
}

// Copying each component into a uint64 makes comparison bitwise: -0.0 differs from 0.0, and a NaN
// equals itself only with the same payload.
Bits4 BitsOf(const MO::Vec4& v)
{
    const double parts[4] = {v.x, v.y, v.z, v.w};
    Bits4 bits{};
    for (std::size_t k = 0; k < 4; ++k)
        std::memcpy(&bits[k], &parts[k], sizeof(double));
    return bits;
}

MeshSnapshot Snapshot(MO::MeshAbstract& mesh, MO::List* edges)
{
    MeshSnapshot s;
    // emplace with the current map size as the value numbers nodes 0, 1, 2 in list order.
    std::map<const MO::VertexAbstract*, int> vertexAt;
    std::map<const MO::TriAbstract*, int> triAt;
    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next)
        vertexAt.emplace(static_cast<MO::VertexAbstract*>(n), static_cast<int>(vertexAt.size()));
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next)
        triAt.emplace(static_cast<MO::TriAbstract*>(n), static_cast<int>(triAt.size()));
    // A pointer not found among the mesh's vertices, null included, becomes -2, which no list
    // position can equal.
    auto vertexPos = [&](const MO::VertexAbstract* v) {
        const auto it = vertexAt.find(v);
        return it == vertexAt.end() ? -2 : it->second;
    };
    auto triPos = [&](const MO::TriAbstract* t) {
        const auto it = triAt.find(t);
        return it == triAt.end() ? -2 : it->second;
    };

    for (MO::List::Node* n = mesh.GetVertexList()->first; n; n = n->next) {
        auto* v = static_cast<MO::VertexAbstract*>(n);
        s.vertexIndex.push_back(v->index);
        s.position.push_back(BitsOf(*v->GetPosition()));
        std::vector<int> incident;
        // Incidence is recorded in the vertex's own order, so a reordered list shows up as a
        // difference.
        for (MO::TriAbstract* t : *v->GetTris())
            incident.push_back(triPos(t));
        s.incidence.push_back(incident);
    }
    for (MO::List::Node* n = mesh.GetTriList()->first; n; n = n->next) {
        auto* t = static_cast<MO::TriAbstract*>(n);
        s.triIndex.push_back(t->GetIndex());
        s.corners.push_back(
            {vertexPos(t->GetVertex0()), vertexPos(t->GetVertex1()), vertexPos(t->GetVertex2())});
        s.normal.push_back(BitsOf(*t->GetNormal()));
        std::array<int, 3> across{};
        for (std::size_t k = 0; k < 3; ++k)
            across[k] =
                t->adjacent[k] ? triPos(MO::TriAbstract::FromGraphNode(t->adjacent[k])) : -1;
        s.neighbours.push_back(across);
    }
    // With no edge list the snapshot's edges stay empty.
    if (edges) {
        for (MO::List::Node* n = edges->first; n; n = n->next) {
            auto* e = static_cast<MO::EdgeAbstract*>(n);
            s.edges.push_back({vertexPos(e->GetVertex0()), vertexPos(e->GetVertex1())});
        }
    }
    return s;
}

// EXPECT rather than ASSERT, so every differing field is reported in one run.
void ExpectSameSnapshot(const MeshSnapshot& expected, const MeshSnapshot& actual)
{
    EXPECT_EQ(expected.vertexIndex, actual.vertexIndex) << "vertex indices / vertex order";
    EXPECT_EQ(expected.position, actual.position) << "position bits";
    EXPECT_EQ(expected.triIndex, actual.triIndex) << "triangle indices / triangle order";
    EXPECT_EQ(expected.corners, actual.corners) << "triangle corners";
    EXPECT_EQ(expected.normal, actual.normal) << "normal bits";
    EXPECT_EQ(expected.incidence, actual.incidence) << "incident triangles and their order";
    EXPECT_EQ(expected.neighbours, actual.neighbours) << "dual graph";
    EXPECT_EQ(expected.edges, actual.edges) << "edges";
}

// A parameterized name such as Families/FamilyStateTest and EmptyMeshRoundTrips/TestFamily
// contains '/', which would name a subdirectory; replacing it keeps one flat file per test and
// tag.
std::string TempPath(const std::string& tag)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + tag;
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return ::testing::TempDir() + "meshstate_" + name + ".bin";
}

// A file that cannot be opened gives empty bytes, since the stream reads nothing.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failing ASSERT here returns only from WriteFile; callers that need to stop must check for a
// fatal failure themselves.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Low byte first; casting to unsigned makes the shifts well defined for negatives, so -2 gives FE
// FF FF FF.
void PutInt32(Bytes& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<unsigned char>(u >> (8 * k)));
}

// The double's bit pattern, eight bytes, low byte first, so NaN payloads and -0.0 are written
// exactly.
void PutDouble(Bytes& out, double value)
{
    std::uint64_t u = 0;
    std::memcpy(&u, &value, sizeof u);
    for (int k = 0; k < 8; ++k)
        out.push_back(static_cast<unsigned char>(u >> (8 * k)));
}

// Overwrites four bytes in place; the ASSERT stops before the copy when the value would run past
// the end.
void PutInt32At(Bytes& bytes, std::size_t offset, std::int32_t value)
{
    Bytes encoded;
    PutInt32(encoded, value);
    ASSERT_LE(offset + 4, bytes.size());
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

namespace {

// Each counted element holds a reference to its factory's Census, so the factory must outlive its
// elements; the destructor's decrement lets a test see elements left alive.
struct CountedVertex : mstest::TestVertex {
    explicit CountedVertex(Census& c) : census(c) { ++census.liveVertices; }
    ~CountedVertex() override { --census.liveVertices; }
    Census& census;
};

struct CountedTri : mstest::TestTri {
    explicit CountedTri(Census& c) : census(c) { ++census.liveTris; }
    ~CountedTri() override { --census.liveTris; }
    Census& census;
};

struct CountedEdge : mstest::TestEdge {
    explicit CountedEdge(Census& c) : census(c) { ++census.liveEdges; }
    ~CountedEdge() override { --census.liveEdges; }
    Census& census;
};

}  // namespace

// The limit counts all three kinds together: with limit 5, after four vertices and one triangle
// the next CreateX of any kind returns null; limit 0 refuses at once and -1 never does.
bool CountingFactory::Exhausted() const
{
    return limit >= 0 && census.createdVertices + census.createdTris + census.createdEdges >= limit;
}

MO::VertexAbstract* CountingFactory::CreateVertex()
{
    if (Exhausted())
        return nullptr;
    // Created counts rise only when an element is actually made.
    ++census.createdVertices;
    return new CountedVertex(census);
}

MO::TriAbstract* CountingFactory::CreateTri()
{
    if (Exhausted())
        return nullptr;
    ++census.createdTris;
    return new CountedTri(census);
}

MO::EdgeAbstract* CountingFactory::CreateEdge()
{
    if (Exhausted())
        return nullptr;
    ++census.createdEdges;
    return new CountedEdge(census);
}

std::unique_ptr<MO::MeshAbstract> MakeTwoTriangles(MO::AbstractFactory& factory, MO::List* edges)
{
    std::unique_ptr<MO::MeshAbstract> mesh(factory.CreateMesh());
    const MO::Vec4 points[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    MO::VertexAbstract* v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i] = factory.CreateVertex();
        v[i]->index = i;
        v[i]->SetPosition(points[i]);
        mesh->GetVertexList()->Append(v[i]);
    }
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    MO::TriAbstract* t[2] = {};
    for (int i = 0; i < 2; ++i) {
        t[i] = factory.CreateTri();
        t[i]->SetIndex(i);
        for (int k = 0; k < 3; ++k) {
            // Each corner goes into the triangle's vertex array and the triangle onto that
            // vertex's incidence list, in corner order.
            t[i]->GetVertices()[k] = v[corners[i][k]];
            v[corners[i][k]]->GetTris()->push_back(t[i]);
        }
        t[i]->SetNormal(MO::Vec4{0, 0, 1, 1});
        mesh->GetTriList()->Append(t[i]);
    }
    // Only the shared side is linked; every other adjacency slot is left as CreateTri set it.
    t[0]->adjacent[2] = t[1];
    t[1]->adjacent[0] = t[0];
    if (edges) {
        const int ends[5][2] = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}};
        for (const auto& e : ends) {
            MO::EdgeAbstract* edge = factory.CreateEdge();
            edge->SetVertex0(v[e[0]]);
            edge->SetVertex1(v[e[1]]);
            edges->Append(edge);
        }
    }
    return mesh;
}

}  // namespace statetest
