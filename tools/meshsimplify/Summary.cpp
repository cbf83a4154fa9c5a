/*
 * Turns JobResult values into the program's three report forms: a multi-line summary, a one-line
 * batch entry and JSON. JobJson builds one job's object field by field, and PrintJson either
 * prints it bare for a single run or wraps every job's object in a "files" array with totals.
 * StopNote supplies the same stop explanation to the summary, the batch line's caller and the JSON
 * "stop_note" field. Peak memory is read from getrusage at the moment each report is printed, so
 * it covers all the work done so far.
 */
#include "Summary.h"

#include <sys/resource.h>

#include <cinttypes>

#include "ErrorReport.h"
#include "JsonText.h"
#include "ProgressBar.h"

namespace {

std::string Count(long long value)
{
    // FormatCount is given the buffer's size, and the result is copied into a std::string when the
    // function returns.
    char buffer[32];
    FormatCount(buffer, sizeof buffer, value);
    return buffer;
}

std::string JsonNumber(double value)
{
    char buffer[32];
    // Fixed notation with six decimals, so 1.5 becomes "1.500000" and a value never appears in
    // exponent form.
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

// extra: further "name": value pairs, already formatted, for the end of the object.
std::string JobJson(const JobResult& r, const std::string& border, const std::string& indent,
                    const std::string& extra = "")
{
    // Each field goes on its own line, indented by indent plus two spaces, and the closing brace
    // is written at indent alone; PrintJson passes four spaces so that the objects nest inside
    // "files".
    std::string j = "{\n";
    // JSON forbids a trailing comma, so exactly one field, the final one written, must pass last
    // as true.
    auto field = [&](const char* name, const std::string& value, bool last = false) {
        j += indent + "  " + JsonString(name) + ": " + value + (last ? "\n" : ",\n");
    };
    field("input", JsonString(r.input));
    field("output", JsonString(r.output));
    field("ok", r.ok ? "true" : "false");
    if (!r.ok)
        field("error", JsonString(r.error));
    if (!r.warning.empty())
        field("warning", JsonString(r.warning));
    // This is true when either the simplification or the later error measurement was interrupted.
    field("interrupted", r.interrupted || r.distance.interrupted ? "true" : "false");
    if (r.ok) {
        // Interruption is tested first, so an interrupted run that also stopped above its target
        // reports "interrupted" and gets no stop_note.
        field("stop_reason", JsonString(r.interrupted          ? "interrupted"
                                        : r.stoppedAboveTarget ? "no_valid_contraction"
                                                               : "target_reached"));
        if (r.stoppedAboveTarget)
            field("stop_note", JsonString(StopNote(r, border)));
    }
    field("status", std::to_string(r.status));
    field("status_text", JsonString(StatusText(r.status)));
    field("border", JsonString(border));
    field("input_vertices", std::to_string(r.inputVertices));
    field("input_faces", std::to_string(r.inputFaces));
    field("input_triangles", std::to_string(r.inputTriangles));
    field("dropped_faces", std::to_string(r.droppedFaces));
    field("target", std::to_string(r.target));
    field("output_vertices", std::to_string(r.outputVertices));
    field("output_triangles", std::to_string(r.outputTriangles));
    // This text is appended as is, between the fixed count fields and "seconds".
    j += ErrorJsonFields(r, indent);
    // "seconds" closes the object only when neither "blocks" nor an extra pair follows it.
    field("seconds",
          "{\"load\": " + JsonNumber(r.loadSeconds) + ", \"simplify\": " +
              JsonNumber(r.simplifySeconds) + ", \"prepare\": " + JsonNumber(r.prepareSeconds) +
              ", \"contract\": " + JsonNumber(r.contractSeconds) + ", \"build\": " +
              JsonNumber(r.buildSeconds) + ", \"write\": " + JsonNumber(r.writeSeconds) + "}",
          extra.empty() && r.blocks == 0);
    if (r.blocks > 0)
        field("blocks",
              "{\"count\": " + std::to_string(r.blocks) +
                  ", \"workers\": " + std::to_string(r.blockWorkers) +
                  ", \"seconds\": {\"partition\": " + JsonNumber(r.partitionSeconds) +
                  ", \"first_pass\": " + JsonNumber(r.firstPassSeconds) +
                  ", \"stitch\": " + JsonNumber(r.stitchSeconds) +
                  ", \"second_pass\": " + JsonNumber(r.secondPassSeconds) + "}}",
              extra.empty());
    // extra is written without a trailing comma, so it is the object's final pair; PrintJson
    // passes only "peak_memory_mib" here.
    if (!extra.empty())
        j += indent + "  " + extra + "\n";
    return j + indent + "}";
}

}  // namespace

std::string StopNote(const JobResult& r, const std::string& border)
{
    // An empty note means a failed run or one that reached its target.
    if (!r.ok || !r.stoppedAboveTarget)
        return {};
    std::string note = "stopped at " + Count(r.outputTriangles) +
                       " triangles, above the target of " + Count(r.target);
    if (r.outputTriangles == r.inputTriangles)
        note += " (not reduced at all)";
    note += ": no further contraction keeps the surface valid; each would change its topology";
    // "lock" is tested twice so that the option hint comes after the status clause. For example,
    // lock with status 2 gives "...topology or move its locked border or move a vertex kept fixed
    // at a defect (--border keep or free allows more)".
    if (border == "lock")
        note += " or move its locked border";
    if (r.status == 2)
        note += " or move a vertex kept fixed at a defect";
    if (border == "lock")
        note += " (--border keep or free allows more)";
    return note;
}

double PeakMemoryMiB()
{
    // The struct is zeroed, and getrusage's return value is ignored, so a failed call reports 0
    // MiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // For example, a ru_maxrss of 524288 KiB gives 512 MiB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void PrintSummary(std::FILE* out, const JobResult& r, const std::string& border)
{
    std::fprintf(out, "%s -> %s\n", r.input.c_str(), r.output.c_str());
    std::fprintf(out, "  input   %12s vertices %12s triangles", Count(r.inputVertices).c_str(),
                 Count(r.inputTriangles).c_str());
    // The face count is shown only when it differs from the triangle count.
    if (r.inputFaces != r.inputTriangles)
        std::fprintf(out, " (from %s faces)", Count(r.inputFaces).c_str());
    std::fputc('\n', out);
    std::fprintf(out, "  output  %12s vertices %12s triangles (target %s, border %s)\n",
                 Count(r.outputVertices).c_str(), Count(r.outputTriangles).c_str(),
                 Count(r.target).c_str(), border.c_str());
    if (r.droppedFaces > 0)
        std::fprintf(out, "  note    %d input faces without three distinct corners were dropped\n",
                     r.droppedFaces);
    std::fprintf(out, "  status  %d: %s\n", r.status, StatusText(r.status).c_str());
    if (r.interrupted)
        std::fprintf(out, "  note    interrupted: the output is a partial result\n");
    if (r.stoppedAboveTarget)
        std::fprintf(out, "  note    %s\n", StopNote(r, border).c_str());
    // Prepare, contract and build are printed as the parts of simplify, not as extra time.
    std::fprintf(out,
                 "  time    load %.2f s, simplify %.2f s (prepare %.2f, contract %.2f, build "
                 "%.2f), write %.2f s\n",
                 r.loadSeconds, r.simplifySeconds, r.prepareSeconds, r.contractSeconds,
                 r.buildSeconds, r.writeSeconds);
    // The blocks line appears only for block runs; "worker" takes an s for any count other than 1.
    if (r.blocks > 0)
        std::fprintf(out,
                     "  blocks  %lld on %d worker%s: partition %.2f s, first pass %.2f s, stitch "
                     "%.2f s, second pass %.2f s (prepare, contract and build above)\n",
                     r.blocks, r.blockWorkers, r.blockWorkers == 1 ? "" : "s", r.partitionSeconds,
                     r.firstPassSeconds, r.stitchSeconds, r.secondPassSeconds);
    PrintErrorSummary(out, r);
    std::fprintf(out, "  memory  peak %.0f MiB\n", PeakMemoryMiB());
}

std::string BatchLine(const JobResult& r)
{
    // A failure line holds only "FAILED " and the error text, with no paths or counts.
    if (!r.ok)
        return "FAILED " + r.error;
    char times[64];
    // The total is load + simplify + write, and simplify already includes prepare, contract and
    // build.
    std::snprintf(times, sizeof times, "%.2f s",
                  r.loadSeconds + r.simplifySeconds + r.writeSeconds);
    return std::string(r.interrupted ? "PARTIAL " : "ok     ") + r.input + " -> " + r.output +
           "  " + Count(r.inputTriangles) + " -> " + Count(r.outputTriangles) +
           " triangles  status " + std::to_string(r.status) + "  " + times +
           (r.stoppedAboveTarget ? "  (stopped above the target of " + Count(r.target) + ")" : "") +
           ErrorBatchText(r);
}

void PrintJson(std::FILE* out, const std::vector<JobResult>& results, bool batch,
               const std::string& border)
{
    // Only a non-batch run with exactly one result prints a bare job object, with peak memory as
    // its last pair; every other case is wrapped in "files".
    if (!batch && results.size() == 1) {
        const std::string j =
            JobJson(results[0], border, "", "\"peak_memory_mib\": " + JsonNumber(PeakMemoryMiB()));
        std::fprintf(out, "%s\n", j.c_str());
        return;
    }
    int succeeded = 0;
    for (const JobResult& r : results)
        succeeded += r.ok ? 1 : 0;
    std::fprintf(out, "{\n  \"files\": [");
    // A comma comes before every object except the first, which keeps the array valid for any
    // count, including zero.
    for (std::size_t i = 0; i < results.size(); ++i)
        std::fprintf(out, "%s\n    %s", i ? "," : "", JobJson(results[i], border, "    ").c_str());
    // The failed count is derived as size minus succeeded, so the two always add up to the number
    // of results.
    std::fprintf(out,
                 "\n  ],\n  \"succeeded\": %d,\n  \"failed\": %d,\n  \"peak_memory_mib\": %s\n}\n",
                 succeeded, static_cast<int>(results.size()) - succeeded,
                 JsonNumber(PeakMemoryMiB()).c_str());
}
