#pragma once
// Shared pieces of the mesh state file tests: the families to run over, a structural snapshot of
// a mesh that names elements by list position (so comparing two snapshots checks where every
// pointer leads, not just the index fields), byte-level file helpers and a factory that counts
// what it creates and what is still alive.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TestFamily.h"
#include "framework/AbstractFactory.h"
#include "framework/List.h"
#include "framework/MeshAbstract.h"

namespace statetest {

using Bytes = std::vector<unsigned char>;

// One family's factory maker, named for the test output.
struct Family {
    std::string name;
    std::unique_ptr<MO::AbstractFactory> (*make)();
};

// Test output shows the family's name rather than its bytes.
inline void PrintTo(const Family& family, std::ostream* os)
{
    *os << family.name;
}

// The test family, plus n2 and WithAllTests when their libraries are part of the build.
std::vector<Family> Families();

// The doubles as bit patterns, so that -0.0 and NaN payloads compare exactly.
using Bits4 = std::array<std::uint64_t, 4>;
Bits4 BitsOf(const MO::Vec4& v);

struct MeshSnapshot {
    std::vector<std::int32_t> vertexIndex;
    std::vector<Bits4> position;
    std::vector<std::int32_t> triIndex;
    std::vector<std::array<int, 3>> corners;  // vertex list positions; -2: not in the mesh
    std::vector<Bits4> normal;
    std::vector<std::vector<int>> incidence;     // per vertex: triangle list positions
    std::vector<std::array<int, 3>> neighbours;  // triangle list positions, -1 for none
    std::vector<std::array<int, 2>> edges;       // vertex list positions of both ends
};
MeshSnapshot Snapshot(MO::MeshAbstract& mesh, MO::List* edges);
// Expects every field equal, with a message naming the first field that differs.
void ExpectSameSnapshot(const MeshSnapshot& expected, const MeshSnapshot& actual);

// A path under the test temp directory that no other running test uses.
std::string TempPath(const std::string& tag);
Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// Little-endian encoders for building expected bytes independently of the code under test.
void PutInt32(Bytes& out, std::int32_t value);
void PutDouble(Bytes& out, double value);
void PutInt32At(Bytes& bytes, std::size_t offset, std::int32_t value);

// How many elements were created and how many are still alive.
struct Census {
    int createdVertices = 0;
    int createdTris = 0;
    int createdEdges = 0;
    int liveVertices = 0;
    int liveTris = 0;
    int liveEdges = 0;
    int Live() const { return liveVertices + liveTris + liveEdges; }
};

// The test family with counted elements. CreateX returns null once `limit` elements (of any
// kind) have been created, like an exhausted pool; -1 means no limit.
struct CountingFactory : mstest::TestFactory {
    MO::VertexAbstract* CreateVertex() override;
    MO::TriAbstract* CreateTri() override;
    MO::EdgeAbstract* CreateEdge() override;
    bool Exhausted() const;

    Census census;
    int limit = -1;
};

// Two triangles sharing the side (0, 2), in the z = 0 plane, with vertex indices 0 to 3 and
// triangle indices 0 and 1:
//
//   3 ----- 2
//   |  1  / |      triangle 0: (0, 1, 2), its side 2 (corners 2, 0) borders triangle 1
//   |   /   |      triangle 1: (0, 2, 3), its side 0 (corners 0, 2) borders triangle 0
//   | /  0  |
//   0 ----- 1
//
// Edges, when asked for: (0,1) (1,2) (2,0) (2,3) (3,0). Built by hand so that its file bytes are
// known exactly.
std::unique_ptr<MO::MeshAbstract> MakeTwoTriangles(MO::AbstractFactory& factory, MO::List* edges);

}  // namespace statetest
