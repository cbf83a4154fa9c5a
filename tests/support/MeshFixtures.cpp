/*
 * Generates the test meshes as indexed lists. Each builder pushes positions with w = 1 through
 * Point, then triangles as index triples into those positions, wrapping indices with a modulo
 * where a ring closes. The wavy grid, the fin and the duplicate-triangle grid start from
 * MakeGrid's output and edit it, and Transformed rewrites a copy.
 */
#include "MeshFixtures.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace mstest {

namespace {
constexpr double kPi = 3.14159265358979323846;

MO::Vec4 Point(double x, double y, double z)
{
    return MO::Vec4{x, y, z, 1.0};
}
}  // namespace

IndexedMesh MakeTetrahedron(double size)
{
    IndexedMesh mesh;
    // Four corners, at the origin and on the three axes; for example (0, 2, 1) lies in z = 0 and
    // its normal points along -z, away from corner 3.
    mesh.positions = {Point(0, 0, 0), Point(size, 0, 0), Point(0, size, 0), Point(0, 0, size)};
    mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    return mesh;
}

IndexedMesh MakeGrid(int nx, int ny, double size)
{
    IndexedMesh mesh;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            mesh.positions.push_back(Point(size * i / nx, size * j / ny, 0.0));
    // Row-major index: for nx = 2, vertex (i, j) = (1, 1) is 1 * 3 + 1 = 4.
    auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // Each quad is cut along its (i, j) to (i + 1, j + 1) diagonal; both halves run
            // counter-clockwise seen from +z.
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

IndexedMesh MakeWavyGrid(int nx, int ny, double size, double amplitude)
{
    IndexedMesh mesh = MakeGrid(nx, ny, size);
    for (MO::Vec4& p : mesh.positions)
        p.z = amplitude * std::sin(2.0 * kPi * p.x / size) * std::cos(2.0 * kPi * p.y / size);
    return mesh;
}

IndexedMesh MakeSphere(int rings, int segments, double radius)
{
    IndexedMesh mesh;
    mesh.positions.push_back(Point(0, 0, radius));  // north pole
    for (int r = 1; r < rings; ++r) {
        const double theta = kPi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2.0 * kPi * s / segments;
            mesh.positions.push_back(Point(radius * std::sin(theta) * std::cos(phi),
                                           radius * std::sin(theta) * std::sin(phi),
                                           radius * std::cos(theta)));
        }
    }
    // Rings 1 to rings - 1 hold segments vertices each, so rings = 4 and segments = 6 give 1 + 18
    // + 1 = 20 positions, with the south pole at index 19.
    const int south = static_cast<int>(mesh.positions.size());
    mesh.positions.push_back(Point(0, 0, -radius));
    // s % segments wraps s + 1 = segments back to the ring's first vertex, closing each band.
    auto ring = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s)
        mesh.triangles.push_back({0, ring(1, s), ring(1, s + 1)});
    // Bands between consecutive inner rings; with both caps the total is 2 * segments * (rings -
    // 1) triangles, 36 for 4 rings of 6.
    for (int r = 1; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            mesh.triangles.push_back({ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
            mesh.triangles.push_back({ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
        }
    }
    for (int s = 0; s < segments; ++s)
        mesh.triangles.push_back({south, ring(rings - 1, s + 1), ring(rings - 1, s)});
    return mesh;
}

IndexedMesh MakeSmoothBlob(int n)
{
    IndexedMesh mesh;
    // Lattice points of each octant face, shared along the octant borders.
    auto key = [n](int x, int y, int z) {
        // Packs a lattice point with coordinates in [-n, n] into one base-(2n + 1) number, so a
        // point shared by neighbouring octants gets one key and one vertex.
        return (static_cast<long long>(x + n) * (2 * n + 1) + (y + n)) * (2 * n + 1) + (z + n);
    };
    std::unordered_map<long long, int> index;
    // 4n^2 + 2 is the vertex count of the closed result: V = E - F + 2 with F = 8n^2 and E =
    // 12n^2.
    index.reserve(static_cast<std::size_t>(4 * n * n + 2));
    auto point = [&](int x, int y, int z) {
        int& id = index.try_emplace(key(x, y, z), -1).first->second;
        if (id < 0) {
            const double dx = x, dy = y, dz = z;
            // Never zero for n >= 1, since |x| + |y| + |z| = n on every lattice point used.
            const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
            const double ux = dx / length, uy = dy / length, uz = dz / length;
            const double r = 1.0 + 0.08 * std::sin(3.0 * ux + 1.0) * std::cos(2.0 * uy) +
                             0.05 * std::sin(5.0 * uz + 2.0 * ux);
            id = static_cast<int>(mesh.positions.size());
            mesh.positions.push_back(Point(r * ux, r * uy, r * uz));
        }
        return id;
    };
    for (int octant = 0; octant < 8; ++octant) {
        const int sx = (octant & 1) ? -1 : 1;
        const int sy = (octant & 2) ? -1 : 1;
        const int sz = (octant & 4) ? -1 : 1;
        const bool flip = sx * sy * sz < 0;  // a mirror image reverses the winding
        // Negating a zero coordinate leaves it zero, so border points get the same key from every
        // octant that shares them.
        auto at = [&](int a, int b) { return point(sx * a, sy * b, sz * (n - a - b)); };
        auto add = [&](int p, int q, int r) {
            mesh.triangles.push_back(flip ? std::array<int, 3>{p, r, q}
                                          : std::array<int, 3>{p, q, r});
        };
        // Row a holds n - a upward and n - a - 1 downward triangles, n^2 per octant; in octant 0
        // the first triangle's normal points along (1, 1, 1).
        for (int a = 0; a < n; ++a) {
            for (int b = 0; a + b < n; ++b) {
                add(at(a, b), at(a + 1, b), at(a, b + 1));
                if (a + b < n - 1)
                    add(at(a + 1, b), at(a + 1, b + 1), at(a, b + 1));
            }
        }
    }
    return mesh;
}

IndexedMesh MakeFanCylinder(int segments, double radius, double height)
{
    IndexedMesh mesh;
    for (int ring = 0; ring < 2; ++ring) {
        for (int s = 0; s < segments; ++s) {
            const double phi = 2.0 * kPi * s / segments;
            mesh.positions.push_back(
                Point(radius * std::cos(phi), radius * std::sin(phi), ring * height));
        }
    }
    const int bottom = static_cast<int>(mesh.positions.size());
    mesh.positions.push_back(Point(0, 0, 0));
    const int top = bottom + 1;
    mesh.positions.push_back(Point(0, 0, height));
    auto at = [segments](int ring, int s) { return ring * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) {
        // Side quad s becomes two triangles and each cap adds one fan triangle around its centre:
        // 4 * segments triangles over 2 * segments + 2 vertices.
        mesh.triangles.push_back({at(0, s), at(0, s + 1), at(1, s + 1)});
        mesh.triangles.push_back({at(0, s), at(1, s + 1), at(1, s)});
        mesh.triangles.push_back({bottom, at(0, s + 1), at(0, s)});
        mesh.triangles.push_back({top, at(1, s), at(1, s + 1)});
    }
    return mesh;
}

IndexedMesh MakeTorus(int majorSegments, int minorSegments, double majorRadius, double minorRadius)
{
    IndexedMesh mesh;
    for (int i = 0; i < majorSegments; ++i) {
        const double u = 2.0 * kPi * i / majorSegments;
        for (int j = 0; j < minorSegments; ++j) {
            const double v = 2.0 * kPi * j / minorSegments;
            const double ring = majorRadius + minorRadius * std::cos(v);
            mesh.positions.push_back(
                Point(ring * std::cos(u), ring * std::sin(u), minorRadius * std::sin(v)));
        }
    }
    auto at = [&](int i, int j) {
        // Both indices wrap, so the tube closes both ways without duplicate seam vertices:
        // majorSegments * minorSegments vertices, twice as many triangles.
        return (i % majorSegments) * minorSegments + (j % minorSegments);
    };
    for (int i = 0; i < majorSegments; ++i) {
        for (int j = 0; j < minorSegments; ++j) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

IndexedMesh MakeNonManifoldFin()
{
    // A 3 x 3 flat grid whose interior diagonal between vertices 5 = (1/3, 1/3) and
    // 10 = (2/3, 2/3) carries a third triangle standing up out of the plane (a fin):
    //
    //        apex
    //        /  \     (side view)
    //   ... 5 -- 10 ...   (grid triangles (5, 6, 10) and (5, 10, 9) share the same side)
    IndexedMesh mesh = MakeGrid(3, 3);
    const int a = 5;
    const int b = 10;
    mesh.positions.push_back(Point(0.5, 0.5, 0.5));
    // The apex gets index 16, after the 4 x 4 grid vertices, and the fin triangle follows all grid
    // triangles.
    const int apex = static_cast<int>(mesh.positions.size()) - 1;
    mesh.triangles.push_back({a, b, apex});
    return mesh;
}

IndexedMesh MakeGridWithDuplicateTriangle(int nx, int ny)
{
    IndexedMesh mesh = MakeGrid(nx, ny);
    // The copy goes last, with the same corners and winding as triangle 0.
    mesh.triangles.push_back(mesh.triangles[0]);
    return mesh;
}

IndexedMesh Transformed(IndexedMesh mesh, double scale, const MO::Vec4& offset)
{
    for (MO::Vec4& p : mesh.positions) {
        p.x = p.x * scale + offset.x;
        p.y = p.y * scale + offset.y;
        p.z = p.z * scale + offset.z;
        p.w = 1.0;
    }
    return mesh;
}

}  // namespace mstest
