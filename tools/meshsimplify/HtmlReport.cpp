/*
 * Builds the --html page and checks where it may go. When the build embeds the viewer, the page
 * consists of the embedded head, a JSON block of the job's counts, times and distances, five
 * base64 script blocks and the embedded tail. The five blocks hold the input and output positions
 * and triangles and the per-triangle distances. Without the viewer, the page writer produces
 * nothing, and callers learn why from HtmlReportUnavailableReason. PreparePageDestination runs
 * before any work and treats a single run's page as a file and a batch's as a folder.
 * WriteHtmlReport streams the page to a staging path and commits it only after the stream closed
 * without error.
 */
#include "HtmlReport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "ErrorReport.h"
#include "StagedOutput.h"
#include "StatusText.h"
#ifdef MESHSIMPLIFY_HTML_REPORT
#include "ReportPage.h"
#endif

namespace fs = std::filesystem;

namespace {

#ifdef MESHSIMPLIFY_HTML_REPORT
std::string Base64(const void* data, std::size_t size)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    // Every started group of three bytes becomes four characters, so 4 bytes reserve (4 + 2) / 3 *
    // 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    // Whole groups of three: 24 bits split into four 6-bit indices, most significant first.
    for (; i + 2 < size; i += 3) {
        const std::uint32_t n =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    // One or two bytes remain; missing bytes count as zero and their places are padded. With 4
    // bytes the loop stops at i = 3, one byte is left, and the text ends in two digits and "==";
    // with 5 bytes it ends in three digits and "=".
    if (i < size) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < size)
            n |= std::uint32_t{bytes[i + 1]} << 8;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

template <typename T>
void WriteArray(std::ostream& out, const char* id, const std::vector<T>& values)
{
    // The bytes go out in the host's memory order, four per element, with no per-element
    // conversion.
    static_assert(sizeof(T) == 4, "the page reads 32-bit arrays");
    out << "<script type=\"application/octet-stream\" id=\"" << id << "\">";
    // In pieces, so that a large mesh never needs its whole text at once.
    constexpr std::size_t kPiece = 3 * 65536;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    const std::size_t size = values.size() * sizeof(T);
    // An empty vector writes an empty script element.
    for (std::size_t at = 0; at < size; at += kPiece)
        out << Base64(bytes + at, std::min(kPiece, size - at));
    out << "</script>\n";
}

// legendMax tops the colour legend. The fields follow JobResult's names in snake_case, the phase
// times are nested in one object, and the last field carries no trailing comma.
std::string PageData(const JobResult& r, const std::string& border, double legendMax)
{
    auto field = [](const char* name, const std::string& value) {
        return std::string("  \"") + name + "\": " + value + ",\n";
    };
    std::string j = "{\n";
    j += field("input", ReportJsonText(r.input));
    j += field("output", ReportJsonText(r.output));
    j += field("border", ReportJsonText(border));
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
    j += "  \"legend_max\": " + ReportJsonNumber(legendMax) + "\n}";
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

bool LooksLikePage(const fs::path& path)
{
    std::string ext = path.extension().string();
    // Lowercased first, so "page.HTML" also counts as a page name.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".html" || ext == ".htm";
}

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

std::string PreparePageDestination(const Options& options)
{
    if (options.html.empty())
        return {};
    // A batch needs both input files and an output folder; anything else is checked as a single
    // page file.
    const bool batch = !options.inputs.empty() && !options.outputDir.empty();
    if (!batch) {
        const std::string problem = StagedOutput::CheckWritable(options.html);
        if (!problem.empty())
            return options.html + ": the page " + problem;
        std::error_code ec;
        const std::string output = options.output;
        // weakly_canonical resolves both paths even when they do not exist yet, so "./out.html"
        // and "out.html" are caught as the same file.
        if (!output.empty() &&
            fs::weakly_canonical(options.html, ec) == fs::weakly_canonical(output, ec))
            return options.html + ": the page would overwrite the output file";
        return {};
    }
    const fs::path dir(options.html);
    if (LooksLikePage(dir))
        return options.html + ": in a batch (--output-dir), --html names a folder for one page "
                              "per input file, not a page";
    std::error_code ec;
    // A path that exists but is not a folder is refused here; a missing one is created next,
    // together with any missing parents.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return options.html + ": --html in a batch needs a folder, and this is a file";
    fs::create_directories(dir, ec);
    if (ec)
        return options.html + ": cannot create the folder for the pages: " + ec.message();
    // Creating the folder does not show it can be written, for example when it already existed, so
    // write permission is checked now rather than at the first page.
    if (access(dir.c_str(), W_OK) != 0)
        return options.html +
               ": the folder for the pages cannot be written: " + std::strerror(errno);
    return {};
}

std::string BatchPagePath(const std::string& input, const std::string& pageDir)
{
    // Only the file name is used, so a/x.obj gives pageDir/x.obj.html, and two inputs with the
    // same name in different folders get the same page path.
    return (fs::path(pageDir) / (fs::path(input).filename().string() + ".html")).string();
}

namespace {

void WritePage(std::ostream& out, const JobResult& result, const std::string& border,
               const CompactMesh& input, const CompactMesh& output,
               const std::vector<float>& triangleDistance)
{
#ifdef MESHSIMPLIFY_HTML_REPORT
    // Starts at 0, so an empty distance list gives a legend up to 0.
    float legendMax = 0.0f;
    for (float d : triangleDistance)
        legendMax = std::max(legendMax, d);
    out << ReportPageHead();
    out << "<script type=\"application/json\" id=\"ms-report\">\n"
        << PageData(result, border, legendMax) << "\n</script>\n";
    WriteArray(out, "ms-input-positions", input.positions);
    WriteArray(out, "ms-input-triangles", input.triangles);
    WriteArray(out, "ms-output-positions", output.positions);
    WriteArray(out, "ms-output-triangles", output.triangles);
    // Output triangles and these distances line up one to one, which WriteHtmlReport checks before
    // calling this.
    WriteArray(out, "ms-output-distance", triangleDistance);
    out << ReportPageTail();
#else
    (void)out;
    (void)result;
    (void)border;
    (void)input;
    (void)output;
    (void)triangleDistance;
#endif
}

}  // namespace

std::string HtmlReportText(const JobResult& result, const std::string& border,
                           const CompactMesh& input, const CompactMesh& output,
                           const std::vector<float>& triangleDistance)
{
    // Builds the whole page in memory, where WriteHtmlReport streams it to a file. With the page
    // support compiled out, the text is empty.
    std::ostringstream text;
    WritePage(text, result, border, input, output, triangleDistance);
    return text.str();
}

std::string WriteHtmlReport(const std::string& path, const JobResult& result,
                            const std::string& border, const CompactMesh& input,
                            const CompactMesh& output, const std::vector<float>& triangleDistance)
{
    if (!HtmlReportAvailable())
        return HtmlReportUnavailableReason();
    // Checked before staging, so a mismatch never leaves a staged file behind.
    if (triangleDistance.size() != output.TriangleCount())
        return "the page needs one distance per result triangle";
    StagedOutput staged(path);
    if (!staged.Error().empty())
        return staged.Error();
    {
        std::ofstream out(staged.StagingPath(), std::ios::binary);
        WritePage(out, result, border, input, output, triangleDistance);
        // Closing flushes, and the stream's state afterwards catches write failures that the page
        // writer itself never reports.
        out.close();
        if (!out)
            return "cannot be written: " + std::string(std::strerror(errno));
    }
    std::string error;
    if (!staged.Commit(error))
        return error;
    return {};
}
