// Writes a few small, valid mesh state files into the directory given as the only argument: the
// fuzzer's seed corpus, regenerated at every build so it always matches the current layout.

#include <cstdio>
#include <string>

#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "TestFamily.h"
#include "framework/MeshStateFile.h"

namespace {

bool Write(const std::string& dir, const char* name, const mstest::IndexedMesh& input,
           bool withEdges)
{
    mstest::TestFactory factory;
    MO::List edges;
    auto mesh = mstest::BuildMesh(input, factory, edges);
    const std::string path = dir + "/" + name;
    if (MO::SaveMeshState(mesh.get(), path.c_str(), withEdges ? &edges : nullptr))
        return true;
    std::fprintf(stderr, "MakeMeshStateSeeds: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeMeshStateSeeds <output directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    mstest::IndexedMesh two;
    two.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    two.triangles = {{0, 1, 2}, {0, 2, 3}};

    bool ok = true;
    ok = Write(dir, "empty.bin", mstest::IndexedMesh{}, false) && ok;
    ok = Write(dir, "empty-edges.bin", mstest::IndexedMesh{}, true) && ok;
    ok = Write(dir, "two-triangles.bin", two, false) && ok;
    ok = Write(dir, "two-triangles-edges.bin", two, true) && ok;
    ok = Write(dir, "tetrahedron-edges.bin", mstest::MakeTetrahedron(), true) && ok;
    ok = Write(dir, "grid-2x1.bin", mstest::MakeGrid(2, 1), false) && ok;
    ok = Write(dir, "fin-edges.bin", mstest::MakeNonManifoldFin(), true) && ok;
    return ok ? 0 : 1;
}
