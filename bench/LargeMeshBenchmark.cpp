// Large closed meshes simplified to a tenth through the exported entry point, phase by phase:
// set-up (update, triangulation, conversion and the simplifier's own preparation, up to the
// first contraction), contraction, and building the result surface. Run one size per process
// to read its peak memory:
//
//   build/bin/LargeMeshBenchmark --benchmark_filter='Blob/1200'
//
// Sizes: Blob/300, /1200, /4800 are about 0.3 M, 1.2 M and 4.8 M triangles; FanCylinder has two
// caps that are fans of 20,000 triangles around one vertex each.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "HostSurfaces.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "MeshSimplifierAdapter/SimplifierProgress.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records when each phase starts; the first Step marks the end of set-up.
class PhaseClock : public SimplifierProgress {
public:
    void BeforeUpdate() override { start_ = Clock::now(); }
    void AfterTriangulate() override {}
    void BeforeSimplify(int, int) override {}
    bool Step(int) override
    {
        if (!stepped_) {
            firstStep_ = Clock::now();
            stepped_ = true;
        }
        return true;
    }
    void AfterSimplify() override
    {
        afterSimplify_ = Clock::now();
        if (!stepped_)
            firstStep_ = afterSimplify_;
    }
    void BeforeBuild() override {}
    void AfterBuild() override { afterBuild_ = Clock::now(); }

    double SetUp() const { return Seconds(start_, firstStep_); }
    double Contraction() const { return Seconds(firstStep_, afterSimplify_); }
    double Build() const { return Seconds(afterSimplify_, afterBuild_); }

private:
    static double Seconds(Clock::time_point a, Clock::time_point b)
    {
        return std::chrono::duration<double>(b - a).count();
    }
    Clock::time_point start_, firstStep_, afterSimplify_, afterBuild_;
    bool stepped_ = false;
};

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

void Simplify(benchmark::State& state, const mstest::IndexedMesh& mesh, int qslimType)
{
    const int triangles = static_cast<int>(mesh.triangles.size());
    double setUp = 0.0, contraction = 0.0, build = 0.0;
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto surface = mstest::MakeSurface(mesh);
        PhaseClock clock;
        state.ResumeTiming();
        int status = 0;
        std::unique_ptr<G3Surface> result(QSlimSimplifierAdapter(
            surface.get(), qslimType, &status, triangles / 10, 0.0, 0, 0, &clock));
        state.PauseTiming();
        kept = result ? result->GetFacetCount() : -1;
        setUp += clock.SetUp();
        contraction += clock.Contraction();
        build += clock.Build();
        result.reset();
        surface.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["input_tris"] = triangles;
    state.counters["output_tris"] = kept;
    state.counters["setup_s"] = setUp / runs;
    state.counters["contract_s"] = contraction / runs;
    state.counters["build_s"] = build / runs;
    state.counters["tris_per_s"] =
        benchmark::Counter(static_cast<double>(triangles) * runs, benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = PeakMiB();
}

// range(0): lattice size in thousands of triangles (n = sqrt(k * 1000 / 8)).
void BM_Blob(benchmark::State& state)
{
    const int n = static_cast<int>(std::lround(std::sqrt(state.range(0) * 1000.0 / 8.0)));
    Simplify(state, mstest::MakeSmoothBlob(n), 1);
}
BENCHMARK(BM_Blob)->Arg(300)->Arg(1200)->Arg(4800)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FanCylinder(benchmark::State& state)
{
    Simplify(state, mstest::MakeFanCylinder(static_cast<int>(state.range(0))), 1);
}
BENCHMARK(BM_FanCylinder)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
