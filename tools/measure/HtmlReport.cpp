/*
 * Writes the --html page in order: the prebuilt head, a JSON block of the run's facts, five base64
 * arrays of meshes and distances, then the prebuilt tail. Everything that needs ReportPage.h is
 * compiled only when MESHSIMPLIFY_HTML_REPORT is defined. Without it, HtmlReportAvailable is false
 * and WriteHtmlReport returns the reason before touching the stream. WriteHtmlReport also checks
 * that there is one distance per output triangle before WritePage writes anything.
 */
#include "HtmlReport.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "ReportJson.h"
#include "StatusText.h"
#ifdef MESHSIMPLIFY_HTML_REPORT
#include "ReportPage.h"
#endif

namespace {

#ifdef MESHSIMPLIFY_HTML_REPORT
// Standard base64 with '=' padding. Example: 5 bytes give one group of 4 digits, then 3 digits and
// '=' for the last 2 bytes; 4 bytes end in 2 digits and "==".
std::string Base64(const void* data, std::size_t size)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    // The condition i + 2 < size ensures a full group of three bytes remains.
    for (; i + 2 < size; i += 3) {
        const std::uint32_t n =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    if (i < size) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < size)
            n |= std::uint32_t{bytes[i + 1]} << 8;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        // With only one leftover byte the third digit would hold zero bits alone, so it becomes
        // '='.
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

template <typename T>
void WriteArray(std::ostream& out, const char* id, const std::vector<T>& values)
{
    static_assert(sizeof(T) == 4, "the page reads 32-bit arrays");
    out << "<script type=\"application/octet-stream\" id=\"" << id << "\">";
    // In pieces, so that a large mesh never needs its whole text at once.
    constexpr std::size_t kPiece = 3 * 65536;
    // The values' bytes go out in memory order, four per value.
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    const std::size_t size = values.size() * sizeof(T);
    // Each piece is a multiple of three bytes, so only the last can carry '=' padding, and the
    // joined pieces equal the encoding of the whole array.
    for (std::size_t at = 0; at < size; at += kPiece)
        out << Base64(bytes + at, std::min(kPiece, size - at));
    out << "</script>\n";
}

// legendMax in model units; unitScale: what the page's arrays (positions and distances) are
// multiplied by (a power of two, 1 for meshes near unit size).
std::string PageData(const PageFacts& r, double legendMax, double unitScale)
{
    // Every field ends in ",\n"; the last two are written by hand so that the object has no
    // trailing comma.
    auto field = [](const char* name, const std::string& value) {
        return std::string("  \"") + name + "\": " + value + ",\n";
    };
    std::string j = "{\n";
    j += field("input", ReportJsonText(r.input));
    j += field("output", ReportJsonText(r.output));
    j += field("border", ReportJsonText(r.border));
    // status goes out as its number, and status_text as its words.
    j += field("status", std::to_string(r.status));
    j += field("status_text", ReportJsonText(StatusText(r.status)));
    j += field("interrupted", r.interrupted ? "true" : "false");
    j += field("input_vertices", std::to_string(r.inputVertices));
    j += field("input_faces", std::to_string(r.inputFaces));
    j += field("input_triangles", std::to_string(r.inputTriangles));
    j += field("dropped_faces", std::to_string(r.droppedFaces));
    j += field("target", std::to_string(r.target));
    j += field("output_vertices", std::to_string(r.outputVertices));
    j += field("output_triangles", std::to_string(r.outputTriangles));
    j += field("seconds", "{\"load\": " + ReportJsonNumber(r.loadSeconds) +
                              ", \"simplify\": " + ReportJsonNumber(r.simplifySeconds) +
                              ", \"prepare\": " + ReportJsonNumber(r.prepareSeconds) +
                              ", \"contract\": " + ReportJsonNumber(r.contractSeconds) +
                              ", \"build\": " + ReportJsonNumber(r.buildSeconds) +
                              ", \"write\": " + ReportJsonNumber(r.writeSeconds) + "}");
    j += field("distance", DistanceJson(r.distance, "  "));
    j += "  \"legend_max\": " + ReportJsonNumber(legendMax) + ",\n";
    j += "  \"unit_scale\": " + ReportJsonNumber(unitScale) + "\n}";
    // '<' occurs only inside JSON strings; escaped, no text can end the script element.
    std::string safe;
    safe.reserve(j.size());
    for (char c : j) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

#endif  // MESHSIMPLIFY_HTML_REPORT

}  // namespace

bool HtmlReportAvailable()
{
#ifdef MESHSIMPLIFY_HTML_REPORT
    return true;
#else
    return false;
#endif
}

std::string HtmlReportUnavailableReason()
{
    return "--html is not available in this build: npm was not found when it was configured, "
           "so three.js could not be embedded into the page. Install nodejs and npm (scripts/"
           "run.sh does), then configure and build again";
}

namespace {

void WritePage(std::ostream& out, const PageFacts& facts, const CompactMesh& input,
               const CompactMesh& output, const std::vector<float>& triangleDistance)
{
#ifdef MESHSIMPLIFY_HTML_REPORT
    // Distances are never below 0, so 0 is the start, and an empty list gives a legend of 0.
    float legendMax = 0.0f;
    for (float d : triangleDistance)
        legendMax = std::max(legendMax, d);
    out << ReportPageHead();
    out << "<script type=\"application/json\" id=\"ms-report\">\n"
        << PageData(facts, legendMax / output.scale, output.scale) << "\n</script>\n";
    WriteArray(out, "ms-input-positions", input.positions);
    WriteArray(out, "ms-input-triangles", input.triangles);
    WriteArray(out, "ms-output-positions", output.positions);
    WriteArray(out, "ms-output-triangles", output.triangles);
    WriteArray(out, "ms-output-distance", triangleDistance);
    out << ReportPageTail();
#else
    (void)out;
    (void)facts;
    (void)input;
    (void)output;
    (void)triangleDistance;
#endif
}

}  // namespace

std::string WriteHtmlReport(std::ostream& out, const PageFacts& facts, const CompactMesh& input,
                            const CompactMesh& output, const std::vector<float>& triangleDistance)
{
    if (!HtmlReportAvailable())
        return HtmlReportUnavailableReason();
    // Checked before any output, so that a mismatch leaves the stream as it was.
    if (triangleDistance.size() != output.TriangleCount())
        return "the page needs one distance per result triangle";
    WritePage(out, facts, input, output, triangleDistance);
    return {};
}
