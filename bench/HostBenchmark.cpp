// The host stand-in's own costs: triangulating one large polygon, and rebuilding the edges of a
// large triangle surface.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PolygonShapes.h"
#include "Polykern/Polykern.h"

namespace {

using host_test::P2;

// Builds one facet over the whole outline, with its corners in outline order on the plane z = 0.
std::unique_ptr<G3Surface> PolygonSurface(const std::vector<P2>& outline)
{
    auto surface = std::make_unique<G3Surface>();
    std::vector<G3Vertex*> corners;
    for (const P2& p : outline) {
        corners.push_back(surface->AddVertex(p[0], p[1], 0.0, 0));
    }
    surface->AddFacet(static_cast<int>(corners.size()), corners.data(), 0, nullptr, nullptr);
    return surface;
}

// One polygon of state.range(0) corners of the given shape, split by Triangulate.
template <class MakeOutline>
void TriangulateOne(benchmark::State& state, MakeOutline make)
{
    const std::vector<P2> outline = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Building the surface is excluded from timing, so only Triangulate is measured. Each
        // iteration starts from a fresh, untriangulated polygon.
        state.PauseTiming();
        auto surface = PolygonSurface(outline);
        state.ResumeTiming();
        // DoNotOptimize holds the return value, so the call cannot be dropped.
        benchmark::DoNotOptimize(surface->Triangulate(4, 0));
    }
    // A rate counter: corners times iterations over timed seconds. For example, 20,000 corners at
    // 100 iterations in 2 s gives 1,000,000 corners/s.
    state.counters["corners/s"] = benchmark::Counter(static_cast<double>(outline.size()) *
                                                         static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

void BM_TriangulateConvex(benchmark::State& state)
{
    TriangulateOne(state, [](int n) { return host_test::ConvexOutline(n); });
}
void BM_TriangulateStar(benchmark::State& state)
{
    // Star and comb outlines are built from n / 2 and n / 4. corners/s still counts
    // outline.size(), the number of corners actually made.
    TriangulateOne(state, [](int n) { return host_test::StarOutline(n / 2, 1.0, 0.6); });
}
void BM_TriangulateStarShaped(benchmark::State& state)
{
    TriangulateOne(state, [](int n) { return host_test::RandomStarOutline(n, 7); });
}
void BM_TriangulateComb(benchmark::State& state)
{
    TriangulateOne(state, [](int n) { return host_test::CombOutline(n / 4); });
}
void BM_TriangulateSpiral(benchmark::State& state)
{
    TriangulateOne(state, [](int n) { return host_test::SpiralOutline(n); });
}
void BM_TriangulateSaw(benchmark::State& state)
{
    TriangulateOne(state, [](int n) { return host_test::SawOutline(n, 0.5); });
}
BENCHMARK(BM_TriangulateConvex)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateStar)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateStarShaped)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateComb)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateSpiral)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateSaw)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Update on a grid of 2 * side^2 triangles (state.range(0) = side) at the check level of
// state.range(1).
void BM_UpdateEdges(benchmark::State& state)
{
    // There are side + 1 vertices per row. For side 708, that is 709^2 = 502,681 vertices and 2 *
    // 708^2 = 1,002,528 triangles.
    const int side = static_cast<int>(state.range(0));
    G3Surface surface;
    std::vector<G3Vertex*> v;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            v.push_back(surface.AddVertex(x, y, 0.0, 0));
        }
    }
    // Row-major lookup: (x, y) sits at y * (side + 1) + x.
    auto at = [&](int x, int y) { return v[static_cast<std::size_t>(y * (side + 1) + x)]; };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Each square is split along its (x, y) to (x + 1, y + 1) diagonal into two triangles
            // with the same winding.
            G3Vertex* lower[3] = {at(x, y), at(x + 1, y), at(x + 1, y + 1)};
            G3Vertex* upper[3] = {at(x, y), at(x + 1, y + 1), at(x, y + 1)};
            surface.AddFacet(3, lower, 0, nullptr, nullptr);
            surface.AddFacet(3, upper, 0, nullptr, nullptr);
        }
    }
    // The grid is built once; every iteration calls Update on that same surface, and only Update
    // is timed.
    for (auto _ : state) {
        surface.Update(static_cast<CHECK_LEVEL>(state.range(1)));
    }
    // Counted after the loop, from the surface as it stands then.
    state.counters["triangles"] = surface.GetFacetCount();
    state.counters["tris/s"] = benchmark::Counter(static_cast<double>(surface.GetFacetCount()) *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
// Two grid sizes, plus the larger size at both check levels, to show what the full check adds.
BENCHMARK(BM_UpdateEdges)
    ->Args({100, CHECK_LEVEL_NONE})
    ->Args({708, CHECK_LEVEL_NONE})
    ->Args({708, CHECK_LEVEL_FULL})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
