// Whole simplification runs through the entry point, and the priority queue on its own.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "HostSurfaces.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "framework/PriorityQueue.h"

namespace {

// Simplifies a sphere of about state.range(0) triangles to a tenth, in the given border mode.
void BM_SimplifySphere(benchmark::State& state)
{
    const int rings = static_cast<int>(state.range(0));
    const mstest::IndexedMesh sphere = mstest::MakeSphere(rings, 2 * rings);
    const int triangles = static_cast<int>(sphere.triangles.size());
    for (auto _ : state) {
        state.PauseTiming();
        auto surface = mstest::MakeSurface(sphere);
        state.ResumeTiming();
        int status = 0;
        std::unique_ptr<G3Surface> result(
            QSlimSimplifierAdapter(surface.get(), static_cast<int>(state.range(1)), &status,
                                   triangles / 10, 0.0, 0, 0, nullptr));
        benchmark::DoNotOptimize(result.get());
    }
    state.counters["triangles"] = triangles;
    state.counters["tris/s"] = benchmark::Counter(
        static_cast<double>(triangles) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimplifySphere)
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({200, 1})
    ->Args({100, 2})
    ->Unit(benchmark::kMillisecond);

// state.range(0) copies of one triangle: nothing can be removed (its corners are locked at the
// defect), and the run must still end in time about linear in the copies.
void BM_SimplifyCopiesOfOneTriangle(benchmark::State& state)
{
    mstest::IndexedMesh copies;
    copies.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    copies.triangles.assign(static_cast<std::size_t>(state.range(0)), {0, 1, 2});
    for (auto _ : state) {
        state.PauseTiming();
        auto surface = mstest::MakeSurface(copies);
        state.ResumeTiming();
        int status = 0;
        std::unique_ptr<G3Surface> result(QSlimSimplifierAdapter(
            surface.get(), 2, &status, static_cast<int>(state.range(0)) / 2, 0.0, 0, 0, nullptr));
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_SimplifyCopiesOfOneTriangle)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// One flat polygon of state.range(0) corners on a circle, triangulated by the host and
// simplified to half.
void BM_SimplifyCirclePolygon(benchmark::State& state)
{
    const int corners = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto surface = std::make_unique<G3Surface>();
        std::vector<G3Vertex*> ring;
        for (int i = 0; i < corners; ++i) {
            const double angle = 6.283185307179586 * i / corners;
            ring.push_back(surface->AddVertex(std::cos(angle), std::sin(angle), 0.0, 0));
        }
        surface->AddFacet(corners, ring.data(), 0, nullptr, nullptr);
        state.ResumeTiming();
        int status = 0;
        std::unique_ptr<G3Surface> result(QSlimSimplifierAdapter(
            surface.get(), 2, &status, (corners - 2) / 2, 0.0, 0, 0, nullptr));
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_SimplifyCirclePolygon)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_QueueInsertExtract(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<MO::PriorityQueue::Node> nodes(count);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> keys(-1.0, 0.0);
    for (auto _ : state) {
        MO::PriorityQueue queue;
        for (auto& node : nodes) {
            node.parent = node.left = node.right = nullptr;
            node.descendants = 0;
            node.key = keys(rng);
            queue.Insert(&node);
        }
        while (queue.ExtractMax())
            ;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(count) * state.iterations());
}
BENCHMARK(BM_QueueInsertExtract)->Arg(1 << 12)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
