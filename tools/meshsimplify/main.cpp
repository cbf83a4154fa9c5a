// meshsimplify: the command-line host of the simplifier library. Reads mesh files into host
// surfaces, simplifies them through the library's one entry point and writes the results.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "BatchRunner.h"
#include "DemoMesh.h"
#include "Interrupt.h"
#include "Options.h"
#include "OutputConflicts.h"
#include "PageDestination.h"
#include "ProgressBar.h"
#include "SimplifyJob.h"
#include "Summary.h"
#include "TraceOutput.h"

namespace {

// Exit code 1 marks a failed job or setup; the usage and interrupted codes are defined elsewhere.
constexpr int kFailureExitCode = 1;

void PrintError(const std::string& message)
{
    std::fprintf(stderr, "meshsimplify: error: %s\n", message.c_str());
}

// Reports a single run (a file or the demo) and gives the exit code.
int ReportSingle(const JobResult& result, const Options& options)
{
    // quiet suppresses warnings but never errors.
    if (!result.warning.empty() && !options.quiet)
        std::fprintf(stderr, "meshsimplify: warning: %s\n", result.warning.c_str());
    if (!result.ok)
        PrintError(result.error);
    // JSON is printed whether or not the run succeeded, while the human summary appears only on
    // success and without quiet.
    if (options.json)
        PrintJson(stdout, {result}, false, options.border);
    else if (result.ok && !options.quiet)
        PrintSummary(stdout, result, options.border);
    if (result.ok && result.interrupted) {
        char now[32];
        char target[32];
        FormatCount(now, sizeof now, result.outputTriangles);
        FormatCount(target, sizeof target, result.target);
        std::fprintf(stderr,
                     "meshsimplify: interrupted at %s triangles (target %s); wrote the partial "
                     "result to %s\n",
                     now, target, result.output.c_str());
    }
    if (result.ok && result.distance.interrupted)
        std::fprintf(stderr,
                     "meshsimplify: interrupted while measuring the error; the simplified result "
                     "was written whole to %s before%s\n",
                     result.output.c_str(), result.page.empty() ? "; no page written" : "");
    // Interruption outranks both success and failure in the exit code, even when a partial result
    // was written.
    if (result.interrupted || result.distance.interrupted)
        return kInterruptedExitCode;
    return result.ok ? 0 : kFailureExitCode;
}

// A single run interrupted before its first contraction has nothing to write: report it and end
// at once rather than wait for the library to finish the run.
void EndInterruptedSingleRun(JobSettings& settings, const Options& options, ProgressBar* bar)
{
    // The callback ends the process with _exit, which skips destructors and stdio flushing, so the
    // bar is cleared and both streams are flushed by hand first. options is captured by reference
    // and must stay alive for the whole run.
    settings.endIfInterruptedInSetUp = [&options, bar](const JobResult& result) {
        if (bar)
            bar->Clear();
        const int code = ReportSingle(result, options);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    };
}

int RunSingle(const Options& options, JobSettings settings)
{
    std::unique_ptr<ProgressBar> bar;
    // The progress bar is drawn only when stderr is a terminal and quiet is off.
    if (!options.quiet && isatty(STDERR_FILENO))
        bar = std::make_unique<ProgressBar>(stderr);
    settings.bar = bar.get();
    EndInterruptedSingleRun(settings, options, bar.get());
    // A single run uses only the first input.
    return ReportSingle(RunFileJob(options.inputs.front(), options.output, settings), options);
}

int RunDemo(const Options& options, JobSettings settings)
{
    const std::string output = DemoOutputPath(options);

    // Building the demo mesh is timed and passed to RunMeshJob in place of a file's load time.
    const auto start = std::chrono::steady_clock::now();
    PolygonMesh mesh = BuildDemoMesh();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.quiet) {
        char triangles[32];
        FormatCount(triangles, sizeof triangles, mesh.TriangleCount());
        std::fprintf(stderr,
                     "meshsimplify: no input file given; simplifying the built-in demo mesh "
                     "(%s triangles, border %s)\n",
                     triangles, options.border.c_str());
    }

    std::unique_ptr<ProgressBar> bar;
    if (!options.quiet && isatty(STDERR_FILENO))
        bar = std::make_unique<ProgressBar>(stderr);
    settings.bar = bar.get();
    EndInterruptedSingleRun(settings, options, bar.get());
    JobResult result =
        RunMeshJob("(built-in demo mesh)", std::move(mesh), seconds, output, settings);
    const int code = ReportSingle(result, options);
    if (result.ok && !options.quiet && !options.json)
        std::printf("The simplified demo mesh is in %s\n", output.c_str());
    return code;
}

int RunBatchMode(const Options& options, const JobSettings& settings)
{
    std::error_code ec;
    // A folder that already exists is no error; ec is set only on a real failure.
    std::filesystem::create_directories(options.outputDir, ec);
    if (ec) {
        PrintError(options.outputDir + ": cannot create the output folder: " + ec.message());
        return kFailureExitCode;
    }
    // This is called once per finished job; each stdout flush makes batch lines appear as jobs end
    // rather than at exit.
    auto onDone = [&options](const JobResult& result) {
        if (!result.warning.empty() && !options.quiet)
            std::fprintf(stderr, "meshsimplify: warning: %s\n", result.warning.c_str());
        if (!result.ok)
            PrintError(result.error);
        else if (!options.quiet && !options.json)
            std::printf("%s\n", BatchLine(result).c_str());
        std::fflush(stdout);
    };
    const std::vector<JobResult> results =
        RunBatch(options.inputs, options.outputDir, settings, options.jobs, onDone);

    int failed = 0;
    bool interrupted = false;
    for (const JobResult& result : results) {
        failed += result.ok ? 0 : 1;
        // Any interrupted job, whether during simplification or error measurement, makes the whole
        // batch exit as interrupted.
        interrupted = interrupted || result.interrupted || result.distance.interrupted;
    }
    if (options.json)
        PrintJson(stdout, results, true, options.border);
    else if (!options.quiet)
        std::printf("%zu of %zu files simplified%s\n",
                    results.size() - static_cast<std::size_t>(failed), results.size(),
                    interrupted ? " (interrupted)" : "");
    if (interrupted)
        return kInterruptedExitCode;
    return failed == 0 ? 0 : kFailureExitCode;
}

}  // namespace

int main(int argc, char** argv)
{
    // When parsing decides not to run, its exit code is returned unchanged.
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.run)
        return parsed.exitCode;
    const Options& options = parsed.options;

    // A file the run writes over one it reads or writes is a usage error, refused before any
    // work; so is a page that cannot be written.
    const std::string conflict = OutputConflict(options);
    // A conflict exits with the usage code, while a page that cannot be prepared exits with the
    // failure code; both are checked before any work starts.
    if (!conflict.empty()) {
        PrintError(conflict);
        return kUsageExitCode;
    }
    const std::string pageProblem = PreparePageDestination(options);
    if (!pageProblem.empty()) {
        PrintError(pageProblem);
        return kFailureExitCode;
    }

    // The handler is installed before any work, and settings.cancel points at its flag, so every
    // job sees an interrupt.
    InstallInterruptHandler();
    ConfigureTrace(options.trace);
    JobSettings settings = SettingsFrom(options);
    settings.cancel = &InterruptRequested();
    // Only a batch with several inputs and more than one job limits each job to one error thread
    // and one block worker. For example, with 3 inputs and jobs 4, every job runs single-threaded
    // internally.
    if (!options.outputDir.empty() && options.inputs.size() > 1 && options.jobs > 1) {
        settings.errorThreads = 1;  // the workers already share the cores
        settings.blockWorkers = 1;
    }

    // No inputs runs the demo; an output folder means batch mode, even for a single input;
    // anything else is a single run.
    if (options.inputs.empty())
        return RunDemo(options, settings);
    if (!options.outputDir.empty())
        return RunBatchMode(options, settings);
    return RunSingle(options, settings);
}
