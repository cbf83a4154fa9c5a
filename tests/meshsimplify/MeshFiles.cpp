/*
 * Builds small test meshes (a wavy grid of quads and a cube) and a fan triangulation of a mesh,
 * writes meshes as OBJ, PLY, STL and OFF, and reads files back through Assimp. A TestMesh keeps
 * positions, faces as index lists, and one faceMaterial entry per face: -1 for none, otherwise an
 * index into materials, which the OBJ and PLY writers look up. A ReadBack holds triangles as
 * positions, not indices, so Canonical and BorderPositions compare meshes without regard to vertex
 * numbering or face order. JsonValue pulls the raw text of one key out of the tool's JSON summary.
 */
#include "MeshFiles.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <regex>

namespace tooltest {

// Each face counts as a fan of size - 2 triangles, so a quad counts 2 and a triangle 1.
long long TestMesh::TriangleCount() const
{
    long long count = 0;
    for (const auto& face : faces)
        count += static_cast<long long>(face.size()) - 2;
    return count;
}

// Lays out (n + 1)^2 vertices row by row and n^2 quads. For n = 4 that is 25 vertices and 16
// quads, with z a wave of height at most 0.1.
TestMesh WavyGrid(int n, bool withMaterials)
{
    TestMesh mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            // Multiples of 1/n kept exact in float by n a power of two.
            const float x = static_cast<float>(i) / static_cast<float>(n);
            const float y = static_cast<float>(j) / static_cast<float>(n);
            const float z = static_cast<float>(0.1 * std::sin(3.0 * x) * std::cos(2.0 * y));
            mesh.positions.push_back({x, y, z});
        }
    if (withMaterials)
        mesh.materials = {{"red", {255, 0, 0}}, {"blue", {0, 0, 255}}};
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // a is the lower-left corner of quad (i, j), and the corners run a, a+1, a+n+2, a+n+1.
            // For n = 4, i = j = 0, that gives 0, 1, 6, 5.
            const int a = j * (n + 1) + i;
            mesh.faces.push_back({a, a + 1, a + n + 2, a + n + 1});
            // Columns in the left half get material 0 and the rest get material 1. For n = 4,
            // columns 0 and 1 are red and 2 and 3 are blue.
            mesh.faceMaterial.push_back(withMaterials ? (2 * i < n ? 0 : 1) : -1);
        }
    return mesh;
}

// Bits 0, 1 and 2 of k give x, y and z. Each of the 6 quads is split into two triangles, giving 12
// triangles with no materials.
TestMesh Cube()
{
    TestMesh mesh;
    for (int k = 0; k < 8; ++k)
        mesh.positions.push_back({static_cast<float>(k & 1), static_cast<float>((k >> 1) & 1),
                                  static_cast<float>((k >> 2) & 1)});
    // Each quad is wound so its normal points out of the cube. For example, 0, 2, 3, 1 lies at z =
    // 0 and faces -z.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.faces.push_back({q[0], q[1], q[2]});
        mesh.faces.push_back({q[0], q[2], q[3]});
        // Two -1 entries keep faceMaterial aligned with the two triangles just added.
        mesh.faceMaterial.insert(mesh.faceMaterial.end(), 2, -1);
    }
    return mesh;
}

// Fans each face from its first corner, so quad a, b, c, d becomes a, b, c and a, c, d. Each
// triangle keeps its face's material, and positions are unchanged.
TestMesh Triangulated(const TestMesh& mesh)
{
    TestMesh out = mesh;
    out.faces.clear();
    out.faceMaterial.clear();
    for (std::size_t f = 0; f < mesh.faces.size(); ++f)
        for (std::size_t k = 1; k + 1 < mesh.faces[f].size(); ++k) {
            out.faces.push_back({mesh.faces[f][0], mesh.faces[f][k], mesh.faces[f][k + 1]});
            out.faceMaterial.push_back(mesh.faceMaterial[f]);
        }
    return out;
}

namespace {

// Each side is keyed by its two positions in sorted order, so a side walked in either direction is
// counted once. A side used by exactly one face is open, and the endpoints of open sides are
// returned. Vertices at equal positions are merged.
template <typename Face>
std::set<Position> OpenSides(const std::vector<Face>& faces)
{
    std::map<std::pair<Position, Position>, int> uses;
    for (const Face& face : faces)
        for (std::size_t k = 0; k < face.size(); ++k) {
            Position a = face[k];
            Position b = face[(k + 1) % face.size()];
            if (b < a)
                std::swap(a, b);
            ++uses[{a, b}];
        }
    std::set<Position> border;
    for (const auto& [side, count] : uses)
        if (count == 1) {
            border.insert(side.first);
            border.insert(side.second);
        }
    return border;
}

}  // namespace

// Index faces are turned into position faces, so the result can be compared with
// ReadBack::BorderPositions.
std::set<Position> BorderPositions(const TestMesh& mesh)
{
    std::vector<std::vector<Position>> faces;
    for (const auto& face : mesh.faces) {
        faces.emplace_back();
        for (int v : face)
            faces.back().push_back(mesh.positions[static_cast<std::size_t>(v)]);
    }
    return OpenSides(faces);
}

// Nine significant digits round-trip a float. With splitCorners, each face gets its own vertices
// and normal, so no vertex is shared and the indices run on from 1 across faces.
void WriteObj(const TestMesh& mesh, const std::string& path, bool splitCorners)
{
    std::ofstream out(path);
    out.precision(9);
    const bool materials = !mesh.materials.empty();
    if (materials) {
        // The .mtl file shares the OBJ's stem. If the path has no '.', rfind gives npos and the
        // whole path is used.
        const std::string mtlPath = path.substr(0, path.rfind('.')) + ".mtl";
        std::ofstream mtl(mtlPath);
        for (const auto& m : mesh.materials)
            mtl << "newmtl " << m.name << "\nKd " << m.rgb[0] / 255.0 << ' ' << m.rgb[1] / 255.0
                << ' ' << m.rgb[2] / 255.0 << "\n";
        out << "mtllib " << mtlPath.substr(mtlPath.rfind('/') + 1) << "\n";
    }
    if (!splitCorners)
        for (const auto& p : mesh.positions)
            out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
    // current starts at -1, so the first face emits a usemtl line and later lines appear only when
    // the material changes. With materials present, every faceMaterial entry must be a valid
    // index.
    int current = -1;
    int next = 1;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        if (materials && mesh.faceMaterial[f] != current) {
            current = mesh.faceMaterial[f];
            out << "usemtl " << mesh.materials[static_cast<std::size_t>(current)].name << "\n";
        }
        if (splitCorners) {
            for (int v : mesh.faces[f]) {
                const auto& p = mesh.positions[static_cast<std::size_t>(v)];
                out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
            }
            // Normals alternate between 0 0 -1 and 0 0 1 by face. In v//vn form, normal f + 1 is
            // this face's own.
            out << "vn 0 0 " << (f % 2 ? 1 : -1) << "\nf";
            for (std::size_t k = 0; k < mesh.faces[f].size(); ++k)
                out << ' ' << next++ << "//" << f + 1;
            out << "\n";
        } else {
            out << "f";
            for (int v : mesh.faces[f])
                out << ' ' << v + 1;
            out << "\n";
        }
    }
}

// The binary body is the in-memory bytes of the floats and ints under a little-endian header. Face
// colours are optional, and a face without a material is written white.
void WritePly(const TestMesh& mesh, const std::string& path, bool binary, bool faceColours)
{
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat " << (binary ? "binary_little_endian" : "ascii") << " 1.0\n"
        << "element vertex " << mesh.positions.size()
        << "\nproperty float x\nproperty float y\nproperty float z\n"
        << "element face " << mesh.faces.size() << "\nproperty list uchar int vertex_indices\n";
    if (faceColours)
        out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    out << "end_header\n";
    out.precision(9);
    for (const auto& p : mesh.positions) {
        if (binary)
            out.write(reinterpret_cast<const char*>(p.data()), 12);
        else
            out << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
    }
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const auto& face = mesh.faces[f];
        std::array<int, 3> rgb{255, 255, 255};
        if (mesh.faceMaterial[f] >= 0)
            rgb = mesh.materials[static_cast<std::size_t>(mesh.faceMaterial[f])].rgb;
        if (binary) {
            // The corner count is stored in one unsigned byte, so a face can have at most 255
            // corners.
            const auto count = static_cast<unsigned char>(face.size());
            out.write(reinterpret_cast<const char*>(&count), 1);
            out.write(reinterpret_cast<const char*>(face.data()),
                      static_cast<std::streamsize>(face.size() * sizeof(int)));
            if (faceColours)
                for (int c : rgb) {
                    const auto byte = static_cast<unsigned char>(c);
                    out.write(reinterpret_cast<const char*>(&byte), 1);
                }
        } else {
            out << face.size();
            for (int v : face)
                out << ' ' << v;
            if (faceColours)
                out << ' ' << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2];
            out << "\n";
        }
    }
}

void WriteStl(const TestMesh& mesh, const std::string& path, bool binary)
{
    std::ofstream out(path, std::ios::binary);
    out.precision(9);
    if (binary) {
        // The rest of the 80-byte header is zero-filled. The uint32 count follows. Each record is
        // 50 bytes (normal, three vertices, attribute word) only when every face is a triangle.
        char header[80] = "meshsimplify test";
        out.write(header, 80);
        const auto count = static_cast<std::uint32_t>(mesh.faces.size());
        out.write(reinterpret_cast<const char*>(&count), 4);
    } else {
        out << "solid test\n";
    }
    for (const auto& face : mesh.faces) {
        // The normal is always written as zeros; the STL writer computes none.
        const float normal[3] = {0, 0, 0};
        if (binary) {
            out.write(reinterpret_cast<const char*>(normal), 12);
            for (int v : face)
                out.write(reinterpret_cast<const char*>(
                              mesh.positions[static_cast<std::size_t>(v)].data()),
                          12);
            const std::uint16_t attributes = 0;
            out.write(reinterpret_cast<const char*>(&attributes), 2);
        } else {
            out << "facet normal 0 0 0\n outer loop\n";
            for (int v : face) {
                const auto& p = mesh.positions[static_cast<std::size_t>(v)];
                out << "  vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
            }
            out << " endloop\nendfacet\n";
        }
    }
    if (!binary)
        out << "endsolid test\n";
}

void WriteOff(const TestMesh& mesh, const std::string& path)
{
    std::ofstream out(path);
    out.precision(9);
    // The OFF header gives the vertex, face and edge counts, with edges always 0. Indices count
    // from 0.
    out << "OFF\n" << mesh.positions.size() << ' ' << mesh.faces.size() << " 0\n";
    for (const auto& p : mesh.positions)
        out << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
    for (const auto& face : mesh.faces) {
        out << face.size();
        for (int v : face)
            out << ' ' << v;
        out << "\n";
    }
}

// Rotating each triangle until its smallest position comes first keeps its winding. For example,
// (c, a, b) with a smallest becomes (a, b, c). A minimum always exists, so the loop ends within
// two turns, and the multiset keeps duplicate triangles.
std::multiset<std::array<Position, 3>> ReadBack::Canonical() const
{
    std::multiset<std::array<Position, 3>> canonical;
    for (auto t : triangles) {
        while (!(t[0] <= t[1] && t[0] <= t[2]))
            std::rotate(t.begin(), t.begin() + 1, t.end());
        canonical.insert(t);
    }
    return canonical;
}

std::set<Position> ReadBack::BorderPositions() const
{
    return OpenSides(triangles);
}

ReadBack ReadWithAssimp(const std::string& path)
{
    ReadBack back;
    Assimp::Importer importer;
    // Flags 0 ask for no post-processing, so faces come back as the file has them.
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode)
        return back;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh& mesh = *scene->mMeshes[m];
        aiString name;
        // The colour starts as white before the material's diffuse colour is read.
        aiColor3D colour(1, 1, 1);
        const aiMaterial& material = *scene->mMaterials[mesh.mMaterialIndex];
        material.Get(AI_MATKEY_NAME, name);
        material.Get(AI_MATKEY_COLOR_DIFFUSE, colour);
        back.colours[name.C_Str()] = {static_cast<int>(std::lround(colour.r * 255)),
                                      static_cast<int>(std::lround(colour.g * 255)),
                                      static_cast<int>(std::lround(colour.b * 255))};
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            // A face that is not a triangle returns early with ok still false.
            if (face.mNumIndices != 3)
                return back;
            std::array<Position, 3> triangle;
            for (int k = 0; k < 3; ++k) {
                const aiVector3D& p = mesh.mVertices[face.mIndices[k]];
                triangle[static_cast<std::size_t>(k)] = {p.x, p.y, p.z};
                // positions collects each distinct position once across all meshes.
                back.positions.insert({p.x, p.y, p.z});
            }
            back.triangles.push_back(triangle);
            back.material.push_back(name.C_Str());
        }
    }
    back.ok = true;
    return back;
}

// Returns the text after "key": up to a comma, brace or newline. For example, "input_triangles":
// 32, gives 32, and strings keep their quotes. The first match wins, and a missing key gives "".
// The key goes into the regex unescaped, so it must not contain regex metacharacters.
std::string JsonValue(const std::string& json, const std::string& key)
{
    std::smatch match;
    if (std::regex_search(json, match, std::regex("\"" + key + "\": ([^,}\\n]+)")))
        return match[1];
    return "";
}

}  // namespace tooltest
