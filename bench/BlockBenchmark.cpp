// Simplifying in blocks against one call of the entry point, on the smooth closed blobs of
// LargeMeshBenchmark simplified to a tenth with free borders: the whole simplification's time,
// its phases, the peak memory, and the distance of the result from the input (the program's own
// --error measurement, relative to the input's bounding-box diagonal). Run one case per process
// to read its peak memory:
//
//   build/bin/BlockBenchmark --benchmark_filter='Blocks/1200'
//   build/bin/BlockBenchmark --benchmark_filter='SingleCall/1200'

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "BlockSimplifier.h"
#include "MeshFixtures.h"
#include "SurfaceDistance.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the system time do not bend the measured seconds.
double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Peak resident set of the whole process so far, not of one case. ru_maxrss never drops, which is
// why each case needs its own process.
double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

// About n thousand triangles: the blob has 8 k^2.
PolygonMesh Blob(long long thousands)
{
    // k = round(sqrt(thousands * 125)), so 8 k^2 is about thousands * 1000. For 300: sqrt(37500) ≈
    // 193.6, which rounds to 194, and 8 * 194^2 = 301,088 triangles.
    const int k = static_cast<int>(std::lround(std::sqrt(static_cast<double>(thousands) * 125.0)));
    const mstest::IndexedMesh blob = mstest::MakeSmoothBlob(k);
    PolygonMesh mesh;
    // Drops w and keeps x, y, z.
    for (const MO::Vec4& p : blob.positions)
        mesh.positions.push_back({p.x, p.y, p.z});
    for (const auto& t : blob.triangles)
        mesh.AddFace(t.data(), 3, -1);
    return mesh;
}

void ReportDistance(benchmark::State& state, const PolygonMesh& input, const PolygonMesh& out)
{
    const CompactMesh from = CompactMeshFromPolygons(input);
    const CompactMesh to = CompactMeshFromPolygons(out, from);
    const SurfaceDistance d = MeasureSurfaceDistance(from, to, SurfaceDistanceOptions{});
    // A failed measurement marks the case as errored and sets no distance counters. The timing
    // counters set in the loop stay.
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    // Dividing by the bounding-box diagonal makes sizes comparable: a Hausdorff distance of 0.02
    // on a diagonal of 4 reports 0.005.
    state.counters["hausdorff_rel"] = d.hausdorff / d.diagonal;
    // Symmetric RMS is the root of the mean of both directions' squared RMS. For example, 0.3 and
    // 0.4 give sqrt(0.5 * (0.09 + 0.16)) ≈ 0.354.
    const double rms = std::sqrt(0.5 * (d.fromTo.rms * d.fromTo.rms + d.toFrom.rms * d.toFrom.rms));
    state.counters["rms_rel"] = rms / d.diagonal;
    state.counters["rms_in_to_out_rel"] = d.fromTo.rms / d.diagonal;
    state.counters["output_tris"] = static_cast<double>(out.FaceCount());
}

void BM_Blocks(benchmark::State& state)
{
    // The input is built once, before the timed loop.
    const PolygonMesh input = Blob(state.range(0));
    const long long triangles = input.TriangleCount();
    PolygonMesh out;
    for (auto _ : state) {
        const auto start = Clock::now();
        BlockProgress progress(nullptr, nullptr);
        BlockRunSettings settings;
        settings.blockTriangles = kAutoBlockTriangles;
        // One worker per hardware thread. hardware_concurrency returns 0 when it cannot tell, and
        // that 0 is passed on as is.
        settings.workers = static_cast<int>(std::thread::hardware_concurrency());
        settings.call.qslimType = 1;
        // The final and per-call targets are both a tenth, by integer division: 301,088 triangles
        // give 30,108.
        settings.finalTarget = static_cast<int>(triangles / 10);
        settings.call.target.targetTriangles = settings.finalTarget;
        settings.progress = &progress;
        FirstPassResult first = SimplifyInBlocks(input, settings);
        // The second pass is timed from here, so second_pass_s leaves out the first pass while
        // simplify_s covers both.
        const auto second = Clock::now();
        CallOutcome result = SimplifyStitched(first.stitched, settings, first.status, nullptr);
        state.counters["partition_s"] = first.partitionSeconds;
        state.counters["first_pass_s"] = first.passSeconds;
        state.counters["stitch_s"] = first.stitchSeconds;
        state.counters["second_pass_s"] = Seconds(second);
        state.counters["simplify_s"] = Seconds(start);
        state.counters["blocks"] = static_cast<double>(first.blocks);
        // Reports the worker count taken from the first pass's result, not the requested setting.
        state.counters["workers"] = first.workers;
        // Only the last iteration's output is kept for the distance measurement. With
        // Iterations(1), that is the only one.
        out = std::move(result.out);
    }
    // Read after the loop, so the value includes the input build and the whole run.
    state.counters["peak_MiB"] = PeakMiB();
    state.counters["input_tris"] = static_cast<double>(triangles);
    // Measured outside the timed loop, so the distance computation adds nothing to the reported
    // times.
    ReportDistance(state, input, out);
}
BENCHMARK(BM_Blocks)->Arg(300)->Arg(1200)->Arg(4800)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SingleCall(benchmark::State& state)
{
    const PolygonMesh input = Blob(state.range(0));
    const long long triangles = input.TriangleCount();
    PolygonMesh out;
    for (auto _ : state) {
        const auto start = Clock::now();
        EntryPointCall call;
        call.qslimType = 1;
        call.target.targetTriangles = static_cast<int>(triangles / 10);
        // One call on the whole mesh, with the result's vertices ordered by first use.
        CallOutcome result = CallEntryPoint(input, call, nullptr, ResultVertexOrder::FirstUse);
        state.counters["simplify_s"] = Seconds(start);
        out = std::move(result.out);
    }
    state.counters["peak_MiB"] = PeakMiB();
    state.counters["input_tris"] = static_cast<double>(triangles);
    ReportDistance(state, input, out);
}
BENCHMARK(BM_SingleCall)->Arg(300)->Arg(1200)->Arg(4800)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
