// Whole simplification runs through the entry point, and the priority queue on its own.

#include <benchmark/benchmark.h>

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
