#pragma once
// Test and benchmark helpers: polygon outlines in the plane (counter-clockwise unless said
// otherwise) and a check that triangles over a polygon's corners form a manifold disc.

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace host_test {

using P2 = std::array<double, 2>;
using Tri = std::array<int, 3>;

constexpr double kPi = 3.14159265358979323846;

// Corners on the unit circle.
inline std::vector<P2> ConvexOutline(int corners)
{
    std::vector<P2> pts;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2.0 * kPi * i / corners;
        pts.push_back({std::cos(angle), std::sin(angle)});
    }
    return pts;
}

// 2 * tips corners alternating between the outer and the inner radius.
inline std::vector<P2> StarOutline(int tips, double outer, double inner)
{
    std::vector<P2> pts;
    for (int i = 0; i < 2 * tips; ++i) {
        const double angle = kPi * i / tips;
        const double r = i % 2 == 0 ? outer : inner;
        pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return pts;
}

// Star-shaped about the origin: corners at even angles, random radii in [0.5, 1).
inline std::vector<P2> RandomStarOutline(int corners, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radius(0.5, 1.0);
    std::vector<P2> pts;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2.0 * kPi * i / corners;
        const double r = radius(random);
        pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return pts;
}

// A comb of 4 * teeth corners: a base 1 high, teeth 1 wide and 9 long with gaps 1 wide.
//
//   +-+ +-+ +-+
//   | | | | | |
//   | +-+ +-+ |
//   +---------+
inline std::vector<P2> CombOutline(int teeth)
{
    std::vector<P2> pts{{0.0, 0.0}, {2.0 * teeth - 1.0, 0.0}};
    for (int i = teeth - 1; i >= 0; --i) {
        pts.push_back({2.0 * i + 1.0, 10.0});
        pts.push_back({2.0 * i, 10.0});
        if (i > 0) {
            pts.push_back({2.0 * i, 1.0});
            pts.push_back({2.0 * i - 1.0, 1.0});
        }
    }
    return pts;
}

// A strip half a unit wide winding six times around the origin.
inline std::vector<P2> SpiralOutline(int corners)
{
    const int arm = corners / 2;
    std::vector<P2> pts;
    for (int i = 0; i < arm; ++i) {
        const double angle = 12.0 * kPi * i / arm;
        const double r = 1.5 + angle;
        pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    for (int i = arm - 1; i >= 0; --i) {
        const double angle = 12.0 * kPi * i / arm;
        const double r = 1.0 + angle;
        pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return pts;
}

// A straight base of corners / 2 corners and above it a saw whose valleys come down to
// valley (a thread profile; a tiny valley nearly touches the base).
inline std::vector<P2> SawOutline(int corners, double valley)
{
    const int half = corners / 2;
    std::vector<P2> pts;
    for (int i = 0; i < half; ++i) {
        pts.push_back({static_cast<double>(i), 0.0});
    }
    for (int i = half - 1; i >= 0; --i) {
        pts.push_back({static_cast<double>(i), i % 2 == 1 ? valley : 1.0});
    }
    return pts;
}

// The unit square with corners / 4 evenly spaced corners on each side (long collinear runs).
inline std::vector<P2> SubdividedSquareOutline(int corners)
{
    const int perSide = corners / 4;
    std::vector<P2> pts;
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < perSide; ++i) {
            const double t = static_cast<double>(i) / perSide;
            const P2 along[4] = {{t, 0.0}, {1.0, t}, {1.0 - t, 1.0}, {0.0, 1.0 - t}};
            pts.push_back(along[side]);
        }
    }
    return pts;
}

// Not simple: random points in the unit square, or (lattice > 0) on a lattice x lattice grid,
// so that corners repeat and many triples are collinear.
inline std::vector<P2> TangleOutline(int corners, unsigned seed, int lattice)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<P2> pts;
    for (int i = 0; i < corners; ++i) {
        P2 p{unit(random), unit(random)};
        if (lattice > 0) {
            p = {std::floor(p[0] * lattice), std::floor(p[1] * lattice)};
        }
        pts.push_back(p);
    }
    return pts;
}

// What keeps triangles over the corners 0 .. n-1 of a polygon from being a manifold disc
// tiling it (empty when they are one): n - 2 triangles of three distinct corners; each polygon
// side (i, i+1) in exactly one triangle, in its direction; every other edge in exactly two
// triangles, running opposite ways; around every corner its triangles form one fan from its
// next corner to its previous one.
inline std::string ManifoldDiscFault(int n, const std::vector<Tri>& triangles)
{
    if (static_cast<int>(triangles.size()) != n - 2) {
        return std::to_string(triangles.size()) + " triangles for " + std::to_string(n) +
               " corners";
    }
    std::map<std::pair<int, int>, int> directed;
    // Per corner: each of its triangles leads from one neighbour to the next, around it.
    std::vector<std::map<int, int>> fan(static_cast<std::size_t>(n));
    for (const Tri& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const int v = t[static_cast<std::size_t>(k)];
            const int a = t[static_cast<std::size_t>((k + 1) % 3)];
            const int b = t[static_cast<std::size_t>((k + 2) % 3)];
            if (v < 0 || v >= n || v == a || v == b || a == b) {
                return "triangle with a bad or repeated corner at " + std::to_string(v);
            }
            if (++directed[{v, a}] > 1) {
                return "edge " + std::to_string(v) + "-" + std::to_string(a) + " used twice";
            }
            if (!fan[static_cast<std::size_t>(v)].emplace(a, b).second) {
                return "two triangles leave corner " + std::to_string(v) + " towards " +
                       std::to_string(a);
            }
        }
    }
    for (const auto& [edge, uses] : directed) {
        const bool side = edge.second == (edge.first + 1) % n;
        const bool reversedSide = edge.first == (edge.second + 1) % n;
        if (reversedSide || (!side && directed.count({edge.second, edge.first}) == 0)) {
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " has no opposite use";
        }
    }
    for (int i = 0; i < n; ++i) {
        if (directed.count({i, (i + 1) % n}) == 0) {
            return "side " + std::to_string(i) + " is in no triangle";
        }
        const std::map<int, int>& around = fan[static_cast<std::size_t>(i)];
        int at = (i + 1) % n;
        std::size_t steps = 0;
        while (steps < around.size() && around.count(at) != 0) {
            at = around.at(at);
            ++steps;
        }
        if (steps != around.size() || at != (i + n - 1) % n) {
            return "corner " + std::to_string(i) + " is not one fan (non-manifold vertex)";
        }
    }
    return {};
}

}  // namespace host_test
