#include "CrossCheckMeshes.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <tuple>

#include "Polykern/G3Facet.h"
#include "Polykern/G3Surface.h"
#include "Polykern/G3Vertex.h"
#include "PortableTrig.h"

namespace crosscheck {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// The octahedron |x| + |y| + |z| = n cut into n * n triangles per face on the integer lattice,
// every lattice point pushed onto the unit sphere (sqrt is exact-rounded on every platform).
PolygonSurface MakeSphere(int n)
{
    PolygonSurface out;
    std::map<std::tuple<int, int, int>, int> index;
    auto point = [&](int x, int y, int z) {
        const auto key = std::make_tuple(x, y, z);
        const auto found = index.find(key);
        if (found != index.end())
            return found->second;
        const double dx = x, dy = y, dz = z;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        out.points.push_back({dx / length, dy / length, dz / length});
        const int id = static_cast<int>(out.points.size()) - 1;
        index.emplace(key, id);
        return id;
    };
    for (int octant = 0; octant < 8; ++octant) {
        const int sx = (octant & 1) ? -1 : 1;
        const int sy = (octant & 2) ? -1 : 1;
        const int sz = (octant & 4) ? -1 : 1;
        // A mirror image reverses the winding; an odd number of mirrors must swap it back.
        const bool flip = sx * sy * sz < 0;
        auto at = [&](int a, int b) { return point(sx * a, sy * b, sz * (n - a - b)); };
        auto add = [&](int p, int q, int r) {
            out.facets.push_back(flip ? std::vector<int>{p, r, q} : std::vector<int>{p, q, r});
        };
        for (int a = 0; a < n; ++a) {
            for (int b = 0; a + b < n; ++b) {
                add(at(a, b), at(a + 1, b), at(a, b + 1));
                if (a + b < n - 1)
                    add(at(a + 1, b), at(a + 1, b + 1), at(a, b + 1));
            }
        }
    }
    return out;
}

PolygonSurface MakeTorus(int majorSegments, int minorSegments, double majorRadius,
                         double minorRadius)
{
    PolygonSurface out;
    for (int i = 0; i < majorSegments; ++i) {
        const SinCos u = PortableSinCos(kTwoPi * i / majorSegments);
        for (int j = 0; j < minorSegments; ++j) {
            const SinCos v = PortableSinCos(kTwoPi * j / minorSegments);
            const double ring = majorRadius + minorRadius * v.cos;
            out.points.push_back({ring * u.cos, ring * u.sin, minorRadius * v.sin});
        }
    }
    auto id = [&](int i, int j) {
        return (i % majorSegments) * minorSegments + (j % minorSegments);
    };
    for (int i = 0; i < majorSegments; ++i)
        for (int j = 0; j < minorSegments; ++j)
            out.facets.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
    return out;
}

// n by n quads over [0, 1]^2, lifted by a bump pattern so that the quads are not planar.
PolygonSurface MakeWavyGrid(int n)
{
    PolygonSurface out;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = static_cast<double>(i) / n;
            const double y = static_cast<double>(j) / n;
            const double z = 0.15 * PortableSinCos(kTwoPi * x).sin * PortableSinCos(3.0 * y).cos;
            out.points.push_back({x, y, z});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int v = j * (n + 1) + i;
            out.facets.push_back({v, v + 1, v + n + 2, v + n + 1});
        }
    }
    return out;
}

// A flat n by n grid of unit squares, each split in two along alternating diagonals: every pair
// costs nothing, so the order of equal costs and the flips of flat triangles decide the result.
PolygonSurface MakeFlatGrid(int n)
{
    PolygonSurface out;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            out.points.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int v = j * (n + 1) + i;
            const int a = v, b = v + 1, c = v + n + 2, d = v + n + 1;
            if ((i + j) % 2 == 0) {
                out.facets.push_back({a, b, c});
                out.facets.push_back({a, c, d});
            } else {
                out.facets.push_back({a, b, d});
                out.facets.push_back({b, c, d});
            }
        }
    }
    return out;
}

// A deterministic value in [-1, 1) from three integers (no library randomness: the same bits
// on every platform).
double LatticeNoise(int x, int y, int z)
{
    std::uint64_t h = 1469598103934665603ull;
    for (int v : {x, y, z}) {
        h ^= static_cast<std::uint32_t>(v);
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return static_cast<double>(h % 2000001ull) / 1000000.0 - 1.0;
}

// The octahedron sphere with every point moved along its radius by up to `amplitude`: a closed
// surface without symmetry, like a scan.
PolygonSurface MakeBumpySphere(int n, double amplitude)
{
    PolygonSurface out = MakeSphere(n);
    int i = 0;
    for (auto& p : out.points) {
        const double scale = 1.0 + amplitude * LatticeNoise(i, n, 7);
        p = {p[0] * scale, p[1] * scale, p[2] * scale};
        ++i;
    }
    return out;
}

PolygonSurface WithDuplicateFacet(PolygonSurface surface, std::size_t facet)
{
    surface.facets.push_back(surface.facets.at(facet));
    return surface;
}

// Adds a triangle standing up from the inner grid edge between vertices (i, j) and (i + 1, j),
// so that three facets share it.
PolygonSurface WithFin(PolygonSurface grid, int n, int i, int j)
{
    const int a = j * (n + 1) + i;
    const int b = a + 1;
    const auto& pa = grid.points.at(static_cast<std::size_t>(a));
    const auto& pb = grid.points.at(static_cast<std::size_t>(b));
    grid.points.push_back({(pa[0] + pb[0]) * 0.5, pa[1], (pa[2] + pb[2]) * 0.5 + 0.2});
    grid.facets.push_back({a, b, static_cast<int>(grid.points.size()) - 1});
    return grid;
}

}  // namespace

std::vector<CrossCheckMesh> MakeCrossCheckMeshes()
{
    std::vector<CrossCheckMesh> meshes;
    meshes.push_back({"sphere", MakeSphere(8), false, true});
    meshes.push_back({"torus", MakeTorus(24, 12, 1.0, 0.35), false, true});
    meshes.push_back({"wavy-grid", MakeWavyGrid(16), false, false});
    // More elements than one pool chunk holds (65536), so that elements of one kind lie in
    // separately allocated chunks whose address order is the platform allocator's choice.
    meshes.push_back({"sphere-large", MakeSphere(96), false, true});
    meshes.push_back(
        {"sphere-duplicate-triangle", WithDuplicateFacet(MakeSphere(4), 5), true, true});
    meshes.push_back({"wavy-grid-fin", WithFin(MakeWavyGrid(8), 8, 3, 4), true, false});
    meshes.push_back({"flat-grid", MakeFlatGrid(24), false, false});
    meshes.push_back({"bumpy-sphere", MakeBumpySphere(16, 0.02), false, true});
    return meshes;
}

std::unique_ptr<G3Surface> MakeHostSurface(const PolygonSurface& surface)
{
    auto host = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> vertices;
    for (const auto& p : surface.points)
        vertices.push_back(host->AddVertex(p[0], p[1], p[2], 0));
    int id = 0;
    for (const auto& facet : surface.facets) {
        std::vector<G3Vertex*> corners;
        for (int v : facet)
            corners.push_back(vertices.at(static_cast<std::size_t>(v)));
        G3Facet* made =
            host->AddFacet(static_cast<int>(corners.size()), corners.data(), 0, nullptr, nullptr);
        if (!made)
            throw std::runtime_error("the host refused a generated facet");
        G3ExData data;
        data.materialId = id++;
        made->SetExData(data);
    }
    return host;
}

}  // namespace crosscheck
