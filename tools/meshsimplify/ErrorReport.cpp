/*
 * Turns a finished job into error figures and, when asked, a page. MeasureAndReport converts the
 * written polygon result back into a compact triangle mesh and samples its distance against the
 * compact input copy. It stores the figures in the job's result, then hands both meshes and the
 * per-triangle distances to the HTML writer through a staged file. Interrupts are checked after
 * measuring and again before the page, so an interrupted run keeps its written output but gets a
 * note instead of figures or a page. PrintErrorSummary, ErrorBatchText and ErrorJsonFields only
 * read the result afterwards, giving distances with four significant digits and as a percentage of
 * the bounding-box diagonal.
 */
#include "ErrorReport.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "HtmlReport.h"
#include "ProgressBar.h"
#include "ReportJson.h"
#include "StagedOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time on the steady clock, which does not jump when the system clock is reset, in fractional
// seconds.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A distance for people: four significant digits.
std::string Distance(double value)
{
    char buffer[32];
    // %.4g keeps four significant digits and switches to exponent form for very small or large
    // values: 0.012345 prints as 0.01235.
    std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return buffer;
}

// A distance relative to the diagonal, in per cent.
std::string Percent(double value, double diagonal)
{
    char buffer[32];
    // With a diagonal of 200, a distance of 0.5 gives 100 * 0.5 / 200 = 0.25, printed "0.25 %". A
    // zero or negative diagonal prints "0 %" rather than dividing by it. The doubled percent sign
    // is snprintf's literal percent.
    std::snprintf(buffer, sizeof buffer, "%.3g %%",
                  diagonal > 0.0 ? 100.0 * value / diagonal : 0.0);
    return buffer;
}

// Copies the counts, times and distance figures out of the job's result and adds the border name,
// which the result itself does not hold.
PageFacts FactsOf(const JobResult& r, const std::string& border)
{
    PageFacts f;
    f.input = r.input;
    f.output = r.output;
    f.border = border;
    f.status = r.status;
    f.interrupted = r.interrupted;
    f.inputVertices = r.inputVertices;
    f.inputFaces = r.inputFaces;
    f.inputTriangles = r.inputTriangles;
    f.droppedFaces = r.droppedFaces;
    f.target = r.target;
    f.outputVertices = r.outputVertices;
    f.outputTriangles = r.outputTriangles;
    f.loadSeconds = r.loadSeconds;
    f.simplifySeconds = r.simplifySeconds;
    f.prepareSeconds = r.prepareSeconds;
    f.contractSeconds = r.contractSeconds;
    f.buildSeconds = r.buildSeconds;
    f.writeSeconds = r.writeSeconds;
    f.distance = r.distance;
    return f;
}

// Writes the page staged, so that it is never left half-written.
std::string WritePage(const std::string& path, const JobResult& result, const std::string& border,
                      const CompactMesh& input, const CompactMesh& output,
                      const std::vector<float>& triangleDistance)
{
    // Checked first, so that a build without page support reports why before any staging file is
    // created.
    if (!HtmlReportAvailable())
        return HtmlReportUnavailableReason();
    StagedOutput staged(path);
    if (!staged.Error().empty())
        return staged.Error();
    {
        // The inner scope ends the stream before Commit, so the staged file is complete when it is
        // moved into place. An early return on a write problem skips committing.
        std::ofstream out(staged.StagingPath(), std::ios::binary);
        const std::string problem =
            WriteHtmlReport(out, FactsOf(result, border), input, output, triangleDistance);
        if (!problem.empty())
            return problem;
        out.close();
        // close flushes the buffer, so a failed write shows up here even when the report writer
        // itself returned no problem.
        if (!out)
            return "cannot be written: " + std::string(std::strerror(errno));
    }
    std::string error;
    if (!staged.Commit(error))
        return error;
    return {};
}

// An interrupt came while measuring: the output stays as written, whole; nothing else is.
void NoteInterrupted(JobResult& result, const JobSettings& settings)
{
    // Resetting to a default MeasuredError drops any figures a cancelled measurement may have
    // left, so measured stays false and no partial figures are printed.
    result.distance = MeasuredError();
    result.distance.interrupted = true;
    result.distance.note = settings.page.empty()
                               ? "not measured: interrupted while measuring (the output was "
                                 "written whole before)"
                               : "not measured, and no page written: interrupted while "
                                 "measuring (the output was written whole before)";
}

}  // namespace

std::string BorderName(int qslimType)
{
    // Any type other than 1 and 4, including 2, is reported as keep.
    switch (qslimType) {
    case 1:
        return "free";
    case 4:
        return "lock";
    default:
        return "keep";
    }
}

void MeasureAndReport(JobResult& result, const CompactMesh* inputCopy, const PolygonMesh& output,
                      const JobSettings& settings)
{
    // A null copy means there is no input to measure against. The note depends on whether a page
    // was asked for, and no measuring time is recorded.
    if (!inputCopy) {
        result.distance.note = settings.page.empty()
                                   ? "not measured: the run was interrupted"
                                   : "not measured, and no page written: the run was interrupted";
        return;
    }
    const CompactMesh& input = *inputCopy;
    const auto start = Clock::now();
#ifdef __GLIBC__
    // The simplifier's memory is free by now but still held by the heap; hand it back first,
    // so that Embree's hierarchies (allocated apart from the heap) do not raise the peak.
    malloc_trim(0);
#endif
    SurfaceDistance measured;
    CompactMesh outputCopy;
    try {
        // A result with no triangles returns from inside the try, so its seconds stay 0 and the
        // job's ok is left as it was.
        outputCopy = CompactMeshFromPolygons(output, input);
        if (outputCopy.TriangleCount() == 0) {
            result.distance.note = settings.page.empty()
                                       ? "not measured: the result has no triangles"
                                       : "not measured, and no page written: the result has "
                                         "no triangles";
            return;
        }
        SurfaceDistanceOptions options;
        options.samples = settings.errorSamples;
        options.threads = settings.errorThreads;
        // Per-triangle distances are only used to colour the page, so they are asked for only when
        // a page is to be written.
        options.perTriangle = !settings.page.empty();
        options.cancel = settings.cancel;
        measured = MeasureSurfaceDistance(input, outputCopy, options);
        // Either the measurement reports that it stopped, or the flag was set just as it finished.
        // Both cases discard the figures.
        if (measured.cancelled || (settings.cancel && settings.cancel->load())) {
            NoteInterrupted(result, settings);
            return;
        }
        // Figures are copied only on success. An error leaves distance.measured false and becomes
        // a job failure below.
        if (measured.error.empty()) {
            MeasuredError& d = result.distance;
            d.measured = true;
            d.inputToOutput = measured.fromTo;
            d.outputToInput = measured.toFrom;
            d.hausdorff = measured.hausdorff;
            d.diagonal = measured.diagonal;
            d.samples = measured.fromTo.areaSamples;
            d.seed = options.seed;
        }
    } catch (const std::bad_alloc&) {
        measured.error = "out of memory";
    }
    // Covers the trim, the conversion and the measurement, and is reached on success and on error
    // alike.
    result.distance.seconds = SecondsSince(start);
    if (!measured.error.empty()) {
        result.ok = false;
        result.error =
            result.input + ": could not measure the distance to the result: " + measured.error;
        return;
    }
    if (settings.page.empty())
        return;
    // A second check: an interrupt that comes after measuring keeps the figures but skips the
    // page.
    if (settings.cancel && settings.cancel->load()) {
        result.distance.interrupted = true;
        result.distance.note = "measured, but no page written: interrupted before the page";
        return;
    }

    const auto pageStart = Clock::now();
    const std::string problem = WritePage(settings.page, result, BorderName(settings.qslimType),
                                          input, outputCopy, measured.toTriangles);
    // Page time is kept apart from measurement time and is recorded even when writing fails.
    result.pageSeconds = SecondsSince(pageStart);
    if (!problem.empty()) {
        result.ok = false;
        result.error = settings.page + ": " + problem;
        return;
    }
    // Only a committed page is named in the result, and that name is what the summary and the JSON
    // test for.
    result.page = settings.page;
}

void PrintErrorSummary(std::FILE* out, const JobResult& r)
{
    const MeasuredError& d = r.distance;
    // A note and figures can both appear: an interrupt before the page leaves measured true and
    // sets a note.
    if (!d.note.empty())
        std::fprintf(out, "  error   %s\n", d.note.c_str());
    if (d.measured) {
        std::fprintf(out, "  error   Hausdorff %s (%s of the bounding-box diagonal %s)\n",
                     Distance(d.hausdorff).c_str(), Percent(d.hausdorff, d.diagonal).c_str(),
                     Distance(d.diagonal).c_str());
        // Each entry refers into d, so both directions are printed by one format string without
        // copying the figures.
        const struct {
            const char* name;
            const OneSidedDistance& side;
        } sides[] = {{"input to output", d.inputToOutput}, {"output to input", d.outputToInput}};
        for (const auto& s : sides)
            std::fprintf(out, "          %s: max %s (%s), mean %s (%s), RMS %s (%s)\n", s.name,
                         Distance(s.side.max).c_str(), Percent(s.side.max, d.diagonal).c_str(),
                         Distance(s.side.mean).c_str(), Percent(s.side.mean, d.diagonal).c_str(),
                         Distance(s.side.rms).c_str(), Percent(s.side.rms, d.diagonal).c_str());
        char samples[32];
        FormatCount(samples, sizeof samples, d.samples);
        std::fprintf(out, "          %s surface samples per direction and every vertex, %.2f s\n",
                     samples, d.seconds);
    }
    if (!r.page.empty())
        std::fprintf(out, "  page    %s (%.2f s)\n", r.page.c_str(), r.pageSeconds);
}

std::string ErrorBatchText(const JobResult& r)
{
    // Empty when nothing was measured, so the batch line then ends with no tail.
    if (!r.distance.measured)
        return {};
    return "  Hausdorff " + Distance(r.distance.hausdorff) + " (" +
           Percent(r.distance.hausdorff, r.distance.diagonal) + ")";
}

std::string ErrorJsonFields(const JobResult& r, const std::string& indent)
{
    const std::string lead = indent + "  ";
    const MeasuredError& d = r.distance;
    std::string j;
    if (d.measured)
        j += lead + "\"distance\": " + DistanceJson(d, lead) + ",\n";
    if (!d.note.empty())
        j += lead + "\"distance_note\": " + ReportJsonText(d.note) + ",\n";
    // Both page fields appear only when a page was committed, so a failed or skipped page leaves
    // out the two of them together.
    if (!r.page.empty()) {
        j += lead + "\"page\": " + ReportJsonText(r.page) + ",\n";
        j += lead + "\"page_seconds\": " + ReportJsonNumber(r.pageSeconds) + ",\n";
    }
    return j;
}
