#pragma once
// Small meshes for the command-line tests: generators, writers of every input format (written
// here, independently of the program), and a plain Assimp read-back of the program's outputs.

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tooltest {

using Position = std::array<float, 3>;

struct TestMaterial {
    std::string name;
    std::array<int, 3> rgb;  // 0..255
};

struct TestMesh {
    std::vector<Position> positions;
    std::vector<std::vector<int>> faces;
    std::vector<int> faceMaterial;  // per face, index into materials or -1
    std::vector<TestMaterial> materials;

    long long TriangleCount() const;
};

// An open n x n grid of quads over the unit square, z a smooth wave. With materials, faces
// left of x = 0.5 are "red" (255, 0, 0), the others "blue" (0, 0, 255).
TestMesh WavyGrid(int n, bool withMaterials);
// A closed unit cube of 12 triangles.
TestMesh Cube();
// Every face split into a fan of triangles.
TestMesh Triangulated(const TestMesh& mesh);

// The positions of the vertices on the mesh's open border (sides used by one face).
std::set<Position> BorderPositions(const TestMesh& mesh);

// OBJ with a .mtl beside it when there are materials. splitCorners: every face gets its own
// copies of its vertices and its own normal, as exporters write hard-edged meshes.
void WriteObj(const TestMesh& mesh, const std::string& path, bool splitCorners = false);
void WritePly(const TestMesh& mesh, const std::string& path, bool binary, bool faceColours);
// Triangles only.
void WriteStl(const TestMesh& mesh, const std::string& path, bool binary);
void WriteOff(const TestMesh& mesh, const std::string& path);

// A file as Assimp reads it, faces as they are, with each face's material.
struct ReadBack {
    bool ok = false;
    std::vector<std::array<Position, 3>> triangles;     // non-triangle faces fail the read
    std::vector<std::string> material;                  // per triangle
    std::map<std::string, std::array<int, 3>> colours;  // material name -> diffuse 0..255
    std::set<Position> positions;

    // Triangles as rotation-normalised corner triples (orientation kept), for comparing two
    // files face by face.
    std::multiset<std::array<Position, 3>> Canonical() const;
    // Positions on the open border: sides, compared by position, used by one triangle.
    std::set<Position> BorderPositions() const;
};
ReadBack ReadWithAssimp(const std::string& path);

// The value of "key" in a flat JSON text ("" when absent): the text after the colon up to the
// next comma, closing brace or line end.
std::string JsonValue(const std::string& json, const std::string& key);

}  // namespace tooltest
