#include "SimplifyJob.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "BlockSimplifier.h"
#include "ErrorReport.h"
#include "Interrupt.h"
#include "MeshCheck.h"
#include "MeshFormat.h"
#include "MeshReader.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "MeshWriter.h"
#include "Polykern/Polykern.h"
#include "ProgressReporter.h"
#include "SimplifyTarget.h"
#include "StagedOutput.h"
#include "SurfaceConversion.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

JobResult Failed(JobResult result, const std::string& file, const std::string& problem)
{
    result.ok = false;
    result.error = file + ": " + problem;
    return result;
}

JobResult InterruptedInSetUp(JobResult result)
{
    result.interrupted = true;
    return Failed(result, result.input,
                  "interrupted during set-up, before any triangle was removed; nothing written "
                  "(there is no partial result yet)");
}

// For a single run (endIfInterruptedInSetUp set): until the first contraction there is nothing
// to write, so a Ctrl-C ends the run at once from the signal thread with the armed report,
// instead of waiting for the reader or the library to return.
class SetUpInterruptAction {
public:
    explicit SetUpInterruptAction(const JobSettings& settings) : settings_(settings) {}
    ~SetUpInterruptAction() { Clear(); }
    SetUpInterruptAction(const SetUpInterruptAction&) = delete;
    SetUpInterruptAction& operator=(const SetUpInterruptAction&) = delete;

    // (Re)arms with the report of result as it stands.
    void Arm(const JobResult& result)
    {
        if (!settings_.endIfInterruptedInSetUp)
            return;
        armed_ = true;
        SetFirstInterruptAction([end = settings_.endIfInterruptedInSetUp,
                                 stopped = InterruptedInSetUp(result)] { end(stopped); });
    }

    void Clear()
    {
        if (armed_)
            SetFirstInterruptAction(nullptr);
        armed_ = false;
    }

private:
    const JobSettings& settings_;
    bool armed_ = false;
};

// Status 0: the library found a triangle with a side from a vertex to itself. The reader and the
// check split faces that come back to a corner, so this is a fault of ours, not of the file.
std::string RefusedMeshProblem()
{
    return "the simplifier refused the mesh: after its polygons were split into triangles, a "
           "triangle had two corners at the same vertex, which the program's own checks should "
           "have prevented; please report it with this file";
}

// Checks the output before any work, so that a long run does not end in a refusal.
std::string CheckOutput(const std::string& output)
{
    if (!FormatOfPath(output)) {
        const std::string ext = ExtensionOf(output);
        return (ext.empty() ? std::string("has no file extension")
                            : "has an unsupported file type '" + ext + "'") +
               " (supported: " + SupportedExtensions() + ")";
    }
    return StagedOutput::CheckWritable(output);
}

// Checks and cleans the input, recording its counts and warnings; a message when it cannot be
// simplified.
std::optional<std::string> CheckInput(JobResult& result, PolygonMesh& mesh)
{
    MeshCheckResult check = CheckAndCleanMesh(mesh);
    if (!check.error.empty())
        return check.error;
    result.droppedFaces = check.droppedFaces;
    if (!check.warning.empty())
        result.warning += (result.warning.empty() ? result.input + ": " : "; ") + check.warning;
    result.inputVertices = static_cast<long long>(mesh.positions.size());
    result.inputFaces = static_cast<long long>(mesh.FaceCount());
    result.inputTriangles = mesh.TriangleCount();
    if (result.inputTriangles > INT_MAX)
        return std::string("has more triangles than the library can take");
    return std::nullopt;
}

// The phase times and counts the progress reporter saw during the call.
void TakeReport(JobResult& result, const ProgressReporter& reporter)
{
    result.prepareSeconds = reporter.PrepareSeconds();
    result.contractSeconds = reporter.ContractSeconds();
    result.buildSeconds = reporter.BuildSeconds();
    result.target = reporter.Target();
    result.interrupted = reporter.Cancelled();
    if (reporter.StartTriangles() >= 0)
        result.inputTriangles = reporter.StartTriangles();
}

// Why the library gave no surface to write.
std::string NoSurfaceProblem(const JobResult& result)
{
    if (result.status == 0)
        return RefusedMeshProblem();
    // The library builds no surface only when no triangle is left, and it removes only flat
    // triangles outright.
    return "all " + std::to_string(result.inputTriangles) +
           " triangles are flat (their corners lie on one line, so they have no area) and were "
           "removed, leaving no surface to write; check that this is the intended file and that "
           "its shape was not flattened on export";
}

// Nothing was simplified into a result: the job's status is "failed", whatever word the library
// gave with its empty hands.
JobResult FailedWithoutSurface(JobResult& result)
{
    const std::string problem = NoSurfaceProblem(result);
    result.status = 0;
    return Failed(result, result.input, problem);
}

// Writes the simplified surface to the output, staged so that a failure leaves nothing, and
// measures it against the input when asked.
JobResult WriteResult(JobResult result, PolygonMesh out, Clock::time_point writeStart,
                      bool doubleCoordinates, const CompactMesh* inputCopy,
                      const JobSettings& settings)
{
    out.doubleCoordinates = doubleCoordinates;
    if (doubleCoordinates && StoresFloatCoordinates(*FormatOfPath(result.output)))
        result.warning += (result.warning.empty() ? "" : "; ") + result.output +
                          std::string(": coordinates rounded to 32-bit floats, as this format "
                                      "stores them (the input has finer ones; write .obj, "
                                      ".ply or .off to keep them)");
    result.outputVertices = static_cast<long long>(out.positions.size());
    result.outputTriangles = static_cast<long long>(out.FaceCount());
    result.stoppedAboveTarget =
        !result.interrupted && result.target >= 0 && result.outputTriangles > result.target;
    StagedOutput staged(result.output);
    if (!staged.Error().empty())
        return Failed(result, result.output, staged.Error());
    std::string error = WriteMesh(out, staged.StagingPath());
    if (error.empty())
        staged.Commit(error);
    if (!error.empty())
        return Failed(result, result.output, error);
    result.writeSeconds = SecondsSince(writeStart);
    result.ok = true;
    if (settings.measureError)
        MeasureAndReport(result, inputCopy, out, settings);
    return result;
}

// The first pass's figures, and the settings of both passes.
BlockRunSettings BlockRun(JobResult& result, const EntryPointTarget& target,
                          long long blockTriangles, const JobSettings& settings,
                          BlockProgress& progress)
{
    BlockRunSettings run;
    run.blockTriangles = blockTriangles;
    run.workers = settings.blockWorkers;
    run.call.qslimType = settings.qslimType;
    run.call.quality = settings.best ? QSLIM_QUALITY_BEST : QSLIM_QUALITY_STANDARD;
    run.call.target = target;
    run.call.percent = settings.percent;
    run.finalTarget = FinalTarget(run.call, result.inputTriangles);
    run.progress = &progress;
    result.target = run.finalTarget;
    return run;
}

// The second pass: the stitched mesh once through the entry point with the user's border mode
// and the final target. Skipped after an interrupt: the stitched mesh is the partial result.
CallOutcome SecondPass(JobResult& result, FirstPassResult& first, const BlockRunSettings& run,
                       BlockProgress& progress)
{
    const auto start = Clock::now();
    CallOutcome second;
    if (progress.Interrupted()) {
        second.status = first.status;
        second.built = first.stitched.FaceCount() > 0;
        second.out = std::move(first.stitched);
        return second;
    }
    progress.SetCurrent(first.stitched.TriangleCount());
    BlockProgress::Lane lane(progress);
    second = SimplifyStitched(first.stitched, run, first.status, &lane);
    result.prepareSeconds = lane.PrepareSeconds();
    result.contractSeconds = lane.ContractSeconds();
    result.buildSeconds = lane.BuildSeconds();
    result.secondPassSeconds = SecondsSince(start);
    return second;
}

// As SimplifyAndWrite's call of the entry point, in blocks (BlockSimplifier.h): the input stays
// in its compact arrays until the first pass is done, then only the stitched mesh is left.
JobResult SimplifyInBlocksAndWrite(JobResult result, PolygonMesh mesh,
                                   const EntryPointTarget& target, long long blockTriangles,
                                   const JobSettings& settings, SetUpInterruptAction& setUpAction)
{
    BlockProgress progress(settings.cancel, settings.bar);
    progress.OnFirstStep([&setUpAction] { setUpAction.Clear(); });
    const BlockRunSettings run = BlockRun(result, target, blockTriangles, settings, progress);
    const bool doubleCoordinates = mesh.doubleCoordinates;
    std::unique_ptr<CompactMesh> inputCopy;
    CallOutcome second;
    const auto simplifyStart = Clock::now();
    progress.Start(result.inputTriangles, run.finalTarget);
    try {
        FirstPassResult first = SimplifyInBlocks(mesh, run);
        result.blocks = static_cast<long long>(first.blocks);
        result.blockWorkers = first.workers;
        result.partitionSeconds = first.partitionSeconds;
        result.firstPassSeconds = first.passSeconds;
        result.stitchSeconds = first.stitchSeconds;
        if (settings.measureError && !progress.Interrupted())
            inputCopy = std::make_unique<CompactMesh>(CompactMeshFromPolygons(mesh));
        mesh = PolygonMesh();  // only the stitched mesh is needed from here on
        second = SecondPass(result, first, run, progress);
    } catch (const std::bad_alloc&) {
        progress.Finish();
        return Failed(result, result.input, "out of memory while simplifying");
    } catch (const std::exception& e) {
        progress.Finish();
        return Failed(result, result.input, std::string("simplification failed: ") + e.what());
    }
    progress.Finish();
    setUpAction.Clear();
    result.simplifySeconds = SecondsSince(simplifyStart);
    result.status = second.status;
    result.interrupted = progress.Interrupted();
    if (result.interrupted && progress.Steps() == 0)
        return InterruptedInSetUp(result);
    if (!second.built)
        return FailedWithoutSurface(result);
    return WriteResult(result, std::move(second.out), Clock::now(), doubleCoordinates,
                       inputCopy.get(), settings);
}

JobResult SimplifyAndWrite(JobResult result, PolygonMesh mesh, const JobSettings& settings,
                           SetUpInterruptAction& setUpAction)
{
    const auto checkStart = Clock::now();
    if (std::optional<std::string> problem = CheckInput(result, mesh))
        return Failed(result, result.input, *problem);
    const bool doubleCoordinates = mesh.doubleCoordinates;
    const EntryPointTarget target = TargetFor(settings.targetKind, settings.ratio,
                                              settings.targetTriangles, result.inputTriangles);

    // Armed before the flag is read, so that an interrupt is either seen here or runs the action.
    setUpAction.Arm(result);
    if (settings.cancel && settings.cancel->load())
        return InterruptedInSetUp(result);

    const long long blockTriangles = BlockTrianglesFor(settings.blocks, result.inputTriangles);
    if (blockTriangles > 0) {
        result.loadSeconds += SecondsSince(checkStart);
        return SimplifyInBlocksAndWrite(result, std::move(mesh), target, blockTriangles, settings,
                                        setUpAction);
    }

    ProgressReporter reporter(settings.cancel, settings.bar);
    reporter.OnFirstStep([&setUpAction] { setUpAction.Clear(); });
    if (settings.endIfInterruptedInSetUp)
        reporter.OnInterruptBeforeFirstStep([&result, &reporter, &settings] {
            JobResult stopped = result;
            stopped.target = reporter.Target();
            stopped.prepareSeconds = reporter.PrepareSeconds();
            settings.endIfInterruptedInSetUp(InterruptedInSetUp(stopped));
        });
    std::unique_ptr<G3Surface> simplified;
    std::unique_ptr<CompactMesh> inputCopy;  // --error: the input as the simplifier saw it
    auto simplifyStart = Clock::now();
    try {
        std::unique_ptr<G3Surface> source = MakeSurface(mesh);
        mesh = PolygonMesh();  // the surface has it now; free the copy
        // Checking and building the surface count as loading.
        result.loadSeconds += SecondsSince(checkStart);
        simplifyStart = Clock::now();
        const QSlimSettings quality{static_cast<int>(sizeof(QSlimSettings)),
                                    settings.best ? QSLIM_QUALITY_BEST : QSLIM_QUALITY_STANDARD};
        simplified.reset(QSlimSimplifierAdapterWithSettings(
            source.get(), settings.qslimType, &result.status, target.targetTriangles,
            settings.percent, target.percentMode, CHECK_LEVEL_TOPOLOGY, &reporter, &quality));
        // The call triangulated the source surface: keep a compact copy of those triangles.
        if (settings.measureError && simplified && !reporter.Cancelled())
            inputCopy = std::make_unique<CompactMesh>(CompactMeshFromSurface(*source));
    } catch (const std::bad_alloc&) {
        return Failed(result, result.input, "out of memory while simplifying");
    } catch (const std::exception& e) {
        return Failed(result, result.input, std::string("simplification failed: ") + e.what());
    }
    setUpAction.Clear();
    result.simplifySeconds = SecondsSince(simplifyStart);
    TakeReport(result, reporter);
    // The library hands back its untouched mesh when stopped before the first contraction;
    // writing that as a "partial result" would only copy the input.
    if (result.interrupted && reporter.Steps() == 0)
        return InterruptedInSetUp(result);
    if (!simplified)
        return FailedWithoutSurface(result);
    const auto writeStart = Clock::now();
    PolygonMesh out = SurfaceToMesh(*simplified);
    simplified.reset();
    return WriteResult(result, std::move(out), writeStart, doubleCoordinates, inputCopy.get(),
                       settings);
}

}  // namespace

JobSettings SettingsFrom(const Options& options)
{
    JobSettings settings;
    settings.targetKind = options.targetKind;
    settings.ratio = options.ratio;
    settings.percent = options.percent;
    settings.targetTriangles = options.targetTriangles;
    settings.qslimType = options.qslimType;
    settings.best = options.quality == "best";
    settings.weld = options.weld;
    settings.blocks = options.blocks;
    settings.blockWorkers = options.jobs;
    settings.measureError = options.error;
    settings.errorSamples = options.errorSamples;
    // A batch (inputs and an output folder) takes --html as a folder of pages.
    if (options.inputs.empty() || options.outputDir.empty())
        settings.page = options.html;
    else
        settings.pageDir = options.html;
    return settings;
}

JobResult RunFileJob(const std::string& input, const std::string& output,
                     const JobSettings& settings)
{
    JobResult result;
    result.input = input;
    result.output = output;
    try {
        std::string problem = CheckOutput(output);
        if (!problem.empty())
            return Failed(result, output, problem);
        SetUpInterruptAction setUpAction(settings);
        setUpAction.Arm(result);
        if (settings.cancel && settings.cancel->load())
            return InterruptedInSetUp(result);
        const auto loadStart = Clock::now();
        ReadResult read = ReadMesh(input, settings.weld);
        if (!read.error.empty())
            return Failed(result, input, read.error);
        if (!read.warning.empty())
            result.warning = input + ": " + read.warning;
        result.loadSeconds = SecondsSince(loadStart);
        return SimplifyAndWrite(result, std::move(read.mesh), settings, setUpAction);
    } catch (const std::bad_alloc&) {
        return Failed(result, input, "out of memory");
    } catch (const std::exception& e) {
        return Failed(result, input, e.what());
    }
}

JobResult RunMeshJob(const std::string& label, PolygonMesh mesh, double loadSeconds,
                     const std::string& output, const JobSettings& settings)
{
    JobResult result;
    result.input = label;
    result.output = output;
    result.loadSeconds = loadSeconds;
    try {
        std::string problem = CheckOutput(output);
        if (!problem.empty())
            return Failed(result, output, problem);
        SetUpInterruptAction setUpAction(settings);
        setUpAction.Arm(result);
        return SimplifyAndWrite(result, std::move(mesh), settings, setUpAction);
    } catch (const std::bad_alloc&) {
        return Failed(result, label, "out of memory");
    } catch (const std::exception& e) {
        return Failed(result, label, e.what());
    }
}
