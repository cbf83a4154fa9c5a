#include "ErrorReport.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cmath>
#include <new>

#include "HtmlReport.h"
#include "ProgressBar.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A distance for people: four significant digits.
std::string Distance(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return buffer;
}

// A distance relative to the diagonal, in per cent.
std::string Percent(double value, double diagonal)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g %%",
                  diagonal > 0.0 ? 100.0 * value / diagonal : 0.0);
    return buffer;
}

}  // namespace

std::string ReportJsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string ReportJsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

std::string OneSidedJson(const OneSidedDistance& d, double diagonal)
{
    auto relative = [diagonal](double value) {
        return ReportJsonNumber(diagonal > 0.0 ? value / diagonal : 0.0);
    };
    return "{\"max\": " + ReportJsonNumber(d.max) + ", \"mean\": " + ReportJsonNumber(d.mean) +
           ", \"rms\": " + ReportJsonNumber(d.rms) + ", \"max_relative\": " + relative(d.max) +
           ", \"mean_relative\": " + relative(d.mean) + ", \"rms_relative\": " + relative(d.rms) +
           ", \"area_samples\": " + std::to_string(d.areaSamples) +
           ", \"vertex_samples\": " + std::to_string(d.vertexSamples) + "}";
}

}  // namespace

std::string BorderName(int qslimType)
{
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
        outputCopy = CompactMeshFromPolygons(output, input.origin);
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
        options.perTriangle = !settings.page.empty();
        measured = MeasureSurfaceDistance(input, outputCopy, options);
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
    result.distance.seconds = SecondsSince(start);
    if (!measured.error.empty()) {
        result.ok = false;
        result.error =
            result.input + ": could not measure the distance to the result: " + measured.error;
        return;
    }
    if (settings.page.empty())
        return;

    const auto pageStart = Clock::now();
    const std::string problem =
        WriteHtmlReport(settings.page, result, BorderName(settings.qslimType), input, outputCopy,
                        measured.toTriangles);
    result.pageSeconds = SecondsSince(pageStart);
    if (!problem.empty()) {
        result.ok = false;
        result.error = settings.page + ": " + problem;
        return;
    }
    result.page = settings.page;
}

void PrintErrorSummary(std::FILE* out, const JobResult& r)
{
    const MeasuredError& d = r.distance;
    if (!d.note.empty())
        std::fprintf(out, "  error   %s\n", d.note.c_str());
    if (d.measured) {
        std::fprintf(out, "  error   Hausdorff %s (%s of the bounding-box diagonal %s)\n",
                     Distance(d.hausdorff).c_str(), Percent(d.hausdorff, d.diagonal).c_str(),
                     Distance(d.diagonal).c_str());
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
    if (!r.distance.measured)
        return {};
    return "  Hausdorff " + Distance(r.distance.hausdorff) + " (" +
           Percent(r.distance.hausdorff, r.distance.diagonal) + ")";
}

std::string DistanceJson(const MeasuredError& d, const std::string& indent)
{
    const std::string inner = indent + "  ";
    std::string j = "{\n";
    j += inner + "\"hausdorff\": " + ReportJsonNumber(d.hausdorff) + ",\n";
    j += inner + "\"hausdorff_relative\": " +
         ReportJsonNumber(d.diagonal > 0.0 ? d.hausdorff / d.diagonal : 0.0) + ",\n";
    j += inner + "\"diagonal\": " + ReportJsonNumber(d.diagonal) + ",\n";
    j += inner + "\"input_to_output\": " + OneSidedJson(d.inputToOutput, d.diagonal) + ",\n";
    j += inner + "\"output_to_input\": " + OneSidedJson(d.outputToInput, d.diagonal) + ",\n";
    j += inner + "\"samples_per_direction\": " + std::to_string(d.samples) + ",\n";
    j += inner + "\"seed\": " + std::to_string(d.seed) + ",\n";
    j += inner + "\"seconds\": " + ReportJsonNumber(d.seconds) + "\n";
    return j + indent + "}";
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
    if (!r.page.empty()) {
        j += lead + "\"page\": " + ReportJsonText(r.page) + ",\n";
        j += lead + "\"page_seconds\": " + ReportJsonNumber(r.pageSeconds) + ",\n";
    }
    return j;
}
