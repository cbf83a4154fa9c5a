// libFuzzer target for the mesh state loader.
//
// Each input is written to a temporary file and loaded twice, without and with an edge list, into
// a mesh and an edge list that already hold elements. At most one of the two loads may succeed
// (the edge section is either there or not). A failed load must leave the mesh and the given edge
// list empty; a successful one must give consistent lists whose every reference stays inside the
// mesh, and saving the result must reproduce the input byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TestFamily.h"
#include "framework/EdgeAbstract.h"
#include "framework/MeshStateFile.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "MeshStateFuzzer: %s\n", what);
    std::abort();
}

void Require(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

// Two scratch files, unique to this process, removed at exit.
struct ScratchFiles {
    ScratchFiles()
    {
        std::random_device random;
        const std::string stem =
            "mesh-state-fuzz-" + std::to_string(random()) + "-" + std::to_string(random());
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        input = (dir / (stem + "-in.bin")).string();
        resaved = (dir / (stem + "-out.bin")).string();
    }
    ~ScratchFiles()
    {
        std::remove(input.c_str());
        std::remove(resaved.c_str());
    }
    std::string input;
    std::string resaved;
};

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Require(f != nullptr, "cannot create the scratch file");
    Require(size == 0 || std::fwrite(data, 1, size, f) == size, "cannot write the scratch file");
    Require(std::fclose(f) == 0, "cannot close the scratch file");
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Require(f != nullptr, "cannot open the resaved file");
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    return bytes;
}

// A vertex, a triangle on it and an edge, so that a load has something to replace.
void Prefill(mstest::TestFactory& factory, MO::MeshAbstract& mesh, MO::List& edges)
{
    MO::VertexAbstract* v = factory.CreateVertex();
    v->index = 0;
    mesh.GetVertexList()->Append(v);
    MO::TriAbstract* t = factory.CreateTri();
    t->SetIndex(0);
    for (int k = 0; k < 3; ++k)
        t->GetVertices()[k] = v;
    v->GetTris()->push_back(t);
    mesh.GetTriList()->Append(t);
    MO::EdgeAbstract* e = factory.CreateEdge();
    e->SetVertex0(v);
    e->SetVertex1(v);
    edges.Append(e);
}

bool IsEmpty(const MO::List& list)
{
    return list.count == 0 && list.first == nullptr && list.last == nullptr;
}

void CheckLoaded(MO::MeshAbstract& mesh, MO::List* edges, std::size_t fileSize)
{
    MO::List& vertices = *mesh.GetVertexList();
    MO::List& tris = *mesh.GetTriList();
    Require(vertices.CheckInvariants(), "vertex list inconsistent");
    Require(tris.CheckInvariants(), "triangle list inconsistent");
    Require(static_cast<std::size_t>(vertices.count) * 36 +
                    static_cast<std::size_t>(tris.count) * 48 <=
                fileSize,
            "more elements than the file has records");

    std::set<const MO::VertexAbstract*> vertexSet;
    std::set<const MO::TriAbstract*> triSet;
    for (MO::List::Node* n = vertices.first; n; n = n->next)
        vertexSet.insert(static_cast<MO::VertexAbstract*>(n));
    for (MO::List::Node* n = tris.first; n; n = n->next)
        triSet.insert(static_cast<MO::TriAbstract*>(n));

    for (MO::List::Node* n = vertices.first; n; n = n->next)
        for (MO::TriAbstract* t : *static_cast<MO::VertexAbstract*>(n)->GetTris())
            Require(triSet.count(t) == 1, "incident triangle outside the mesh");
    for (MO::List::Node* n = tris.first; n; n = n->next) {
        auto* t = static_cast<MO::TriAbstract*>(n);
        for (int k = 0; k < 3; ++k)
            Require(vertexSet.count(t->GetVertices()[k]) == 1, "corner outside the mesh");
        for (MO::DualTriGraph::Node* across : t->adjacent)
            Require(!across || triSet.count(MO::TriAbstract::FromGraphNode(across)) == 1,
                    "neighbour outside the mesh");
    }
    if (edges) {
        Require(edges->CheckInvariants(), "edge list inconsistent");
        for (MO::List::Node* n = edges->first; n; n = n->next) {
            auto* e = static_cast<MO::EdgeAbstract*>(n);
            Require(vertexSet.count(e->GetVertex0()) == 1 && vertexSet.count(e->GetVertex1()) == 1,
                    "edge end outside the mesh");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFiles files;
    WriteBytes(files.input, data, size);

    bool loadedOnce = false;
    for (const bool withEdges : {false, true}) {
        mstest::TestFactory factory;
        std::unique_ptr<MO::MeshAbstract> mesh(factory.CreateMesh());
        MO::List edges;
        Prefill(factory, *mesh, edges);
        MO::List* edgeArg = withEdges ? &edges : nullptr;

        if (MO::LoadMeshState(mesh.get(), files.input.c_str(), &factory, edgeArg)) {
            Require(!loadedOnce, "the file loaded both with and without an edge list");
            loadedOnce = true;
            CheckLoaded(*mesh, edgeArg, size);
            Require(MO::SaveMeshState(mesh.get(), files.resaved.c_str(), edgeArg), "resave failed");
            Require(ReadBytes(files.resaved) == std::vector<std::uint8_t>(data, data + size),
                    "resaving a loaded file changed its bytes");
        } else {
            Require(IsEmpty(*mesh->GetVertexList()) && IsEmpty(*mesh->GetTriList()),
                    "a failed load left elements in the mesh");
            Require(withEdges ? IsEmpty(edges) : edges.count == 1,
                    "a failed load left the edge list wrong");
        }
    }
    return 0;
}
