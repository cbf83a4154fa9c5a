/*
 * Builds the command line with CLI11, binding each option straight to a field of Options, and
 * parses argv. It then derives the fields that depend on what was given: the target kind, the
 * qslimType number from --border, the block size from --blocks and the error flag. Validators
 * check each value on its own, and CombinationProblem then checks what is wrong only in
 * combination. Every outcome is a ParsedOptions: either run set with the options, or an exit code
 * after help, version or a one-line usage error.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

#include "HtmlReport.h"
#include "MeshReader.h"

#ifndef MESHSIMPLIFY_VERSION
// Used for --version when the build supplies no version.
#define MESHSIMPLIFY_VERSION "unknown"
#endif

namespace {

// Shown at the end of --help as the footer that DeclareOptions sets.
const char* const kExamples = R"(
Examples:
  meshsimplify bunny.obj -o bunny-half.obj               keep half of the triangles
  meshsimplify scan.ply -o scan-small.glb --ratio 0.1    keep 10 %, write binary glTF
  meshsimplify part.stl -o part.stl --target 5000        down to 5,000 triangles, in place
  meshsimplify sheet.off -o sheet.obj --border lock      never move the open border
  meshsimplify *.obj --output-dir small -j 4 --json      a batch on 4 workers, JSON summary
  meshsimplify scan.ply -o small.ply --ratio 0.1 --error --html report.html
                                                         measure how far the result moved and
                                                         write a before/after page
  meshsimplify                                           simplify the built-in demo mesh

Formats (by extension): writes .obj (with .mtl materials), .ply (binary; face colours),
.off (face colours), .stl (binary), .gltf and .glb (glTF 2.0). OBJ, OFF and PLY keep every
digit of every coordinate and their own vertex numbering (--weld merges vertices at one
position); STL, glTF and GLB hold 32-bit floats, and their vertices at one position are
always merged. Texture coordinates, normals and vertex colours are not carried through.
Exit codes: 0 success, 1 a file failed, 2 usage error, 130 interrupted (Ctrl-C; a second
Ctrl-C stops without writing).)";

// A number check that, unlike a plain range, also turns away NaN.
CLI::Validator FiniteRange(double low, double high)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            // strtod rather than stod: stod refuses subnormal numbers such as 1e-320, which
            // are numbers (ERANGE then only means that precision was lost).
            char* end = nullptr;
            errno = 0;
            const double value = std::strtod(text.c_str(), &end);
            // strtod skips leading whitespace itself, so the front check is what refuses " 0.5",
            // and end must reach the end of text, so "0.5x" is refused.
            if (text.empty() || end != text.c_str() + text.size() ||
                std::isspace(static_cast<unsigned char>(text.front())))
                return "'" + text + "' is not a number";
            // NaN fails both comparisons, so the isfinite test is what turns "nan" away; it
            // refuses "inf" as well.
            if (!std::isfinite(value) || value < low || value > high)
                return "'" + text + "' is out of range (" + CLI::detail::to_string(low) + " to " +
                       CLI::detail::to_string(high) + ")";
            return {};
        },
        "NUMBER in [" + CLI::detail::to_string(low) + " - " + CLI::detail::to_string(high) + "]");
}

// --blocks: "auto", "off" or a whole number of triangles per block.
CLI::Validator BlocksSetting()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "auto" || text == "off")
                return {};
            char* end = nullptr;
            errno = 0;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            // Requiring a leading digit refuses "-3", "+3" and " 3", all of which strtoll would
            // take. ERANGE catches values beyond long long and the INT_MAX bound catches the rest,
            // so the std::stoll in ParseOptions only sees text that fits.
            if (text.empty() || end != text.c_str() + text.size() ||
                !std::isdigit(static_cast<unsigned char>(text.front())) || errno == ERANGE ||
                value < 1 || value > INT_MAX)
                return "'" + text + "' is not auto, off or a number of triangles per block (1 to " +
                       std::to_string(INT_MAX) + ")";
            return {};
        },
        "auto|off|N");
}

// The words of text in lines of at most 90 characters.
std::string Wrapped(const std::string& text)
{
    std::string out;
    std::size_t lineStart = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        // Starts a new line when a space and the next word would pass 90 characters. For example,
        // a line of 85 characters and a 6-letter word give 85 + 1 + 6 = 92, so the word moves
        // down. The first word on a line is never moved, so a word over 90 characters still stands
        // alone on its line.
        if (out.size() > lineStart && out.size() - lineStart + 1 + (end - pos) > 90) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out.append(text, pos, end - pos);
        // Steps over the space; after the last word, pos passes the end of text and the loop
        // stops.
        pos = end + 1;
    }
    return out;
}

ParsedOptions UsageError(const std::string& message)
{
    std::cerr << "meshsimplify: error: " << message << "\n"
              << "Run with --help for more information.\n";
    ParsedOptions parsed;
    // run stays false, so the caller exits with code 2 without doing any work.
    parsed.exitCode = kUsageExitCode;
    return parsed;
}

// The options whose presence matters after parsing.
struct DeclaredOptions {
    // Kept so that ParseOptions can ask count() after parsing whether each of these options was
    // given.
    CLI::Option* percent;
    CLI::Option* target;
    CLI::Option* errorSamples;
    CLI::Option* html;
};

DeclaredOptions DeclareOptions(CLI::App& app, Options& options)
{
    app.footer(std::string(kExamples) + "\n\n" +
               Wrapped("Reads (by extension): " + ReadableExtensions() +
                       " (formats other than OBJ, OFF, PLY, STL, glTF and GLB are read through "
                       "the Assimp library: geometry and materials only)."));
    app.set_version_flag("--version", std::string("meshsimplify ") + MESHSIMPLIFY_VERSION);
    app.add_option("inputs", options.inputs, "Mesh files to simplify");
    auto* output = app.add_option("-o,--output", options.output,
                                  "Output file; its extension chooses the format");
    auto* outputDir = app.add_option("--output-dir", options.outputDir,
                                     "Folder for the outputs of several inputs (same file names)");
    // CLI11 turns down a command line that gives both of these options.
    output->excludes(outputDir);

    auto* ratio =
        app.add_option("--ratio", options.ratio, "Fraction of the triangles to keep (default 0.5)")
            ->check(FiniteRange(0.0, 1.0));
    auto* percent = app.add_option("--percent", options.percent,
                                   "Percentage of the triangles to keep, computed by the library")
                        ->check(FiniteRange(0.0, 100.0));
    auto* target =
        app.add_option("--target", options.targetTriangles, "Number of triangles to stop at")
            ->check(CLI::Range(0, INT_MAX));
    // The three ways of setting the target are mutually exclusive. --ratio needs no pointer later,
    // because Ratio is the default kind.
    ratio->excludes(percent)->excludes(target);
    percent->excludes(target);

    app.add_option("--border", options.border,
                   "Open borders: free (like any vertex), keep (held near their line, default) "
                   "or lock (never moved)")
        ->check(CLI::IsMember({"free", "keep", "lock"}));
    app.add_option("--quality", options.quality,
                   "standard (default) or best: closer to the input at the same triangle count")
        ->check(CLI::IsMember({"standard", "best"}));
    app.add_flag("--weld", options.weld,
                 "Merge vertices at one position in OBJ, OFF and PLY inputs (other formats "
                 "always are)");
    app.add_option("--blocks", options.blocksText,
                   "Simplify in blocks of about N triangles on -j threads, then once over the "
                   "seams: auto (default: from 1,000,000 triangles up), off, or N")
        ->check(BlocksSetting());
    app.add_flag("-q,--quiet", options.quiet, "Print nothing but errors");
    app.add_flag("--json", options.json, "Print the summary as JSON on standard output");
    app.add_flag("--trace", options.trace, "Print the library's diagnostic trace lines");
    app.add_option("-j,--jobs", options.jobs,
                   "Files simplified at once, or a file's blocks (default: CPU cores)")
        ->check(CLI::Range(1, 256));
    app.add_flag("--error", options.error,
                 "Measure how far the result is from the input: Hausdorff, mean and RMS "
                 "distances both ways");
    auto* errorSamples =
        app.add_option("--error-samples", options.errorSamples,
                       "Surface samples per direction for --error (default: 20 per triangle, "
                       "100,000 to 1,000,000)")
            ->check(CLI::Range(1LL, 1000000000LL))
            ->type_name("N");
    auto* html = app.add_option("--html", options.html,
                                "Write a before/after page with the error figures (implies "
                                "--error); in a batch, a folder for one page per file")
                     ->type_name("FILE");
    return {percent, target, errorSamples, html};
}

// Why options that parsed one by one cannot go together, or empty.
std::string CombinationProblem(const Options& options, bool htmlGiven)
{
    // Checked in this order so that the most specific message wins, for example the batch message
    // that mentions --html before the general one.
    if (htmlGiven && options.html.empty())
        return "--html needs a file name";
    if (htmlGiven && !HtmlReportAvailable())
        return HtmlReportUnavailableReason();
    if (options.inputs.size() > 1 && options.outputDir.empty() && htmlGiven)
        return "several input files need --output-dir DIR; --html then names a folder for one "
               "page per file";
    if (options.inputs.size() > 1 && options.outputDir.empty())
        return "several input files need --output-dir DIR";
    // With no inputs the demo runs and needs neither option, so only a single input is checked
    // here.
    if (options.inputs.size() == 1 && options.output.empty() && options.outputDir.empty())
        return "give the output file with -o FILE (or a folder with --output-dir DIR)";
    return {};
}

}  // namespace

ParsedOptions ParseOptions(int argc, char** argv)
{
    Options options;
    // hardware_concurrency may return 0 when the count is unknown. The value is set before parsing
    // so that -j only overrides it.
    const unsigned cores = std::thread::hardware_concurrency();
    options.jobs = cores > 0 ? static_cast<int>(cores) : 1;

    CLI::App app{"Reduces the triangle count of mesh files while keeping their shape.\n"
                 "Without an input file, simplifies a built-in demo mesh.",
                 "meshsimplify"};
    const DeclaredOptions declared = DeclareOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        ParsedOptions parsed;
        parsed.exitCode = app.exit(e);
        return parsed;
    } catch (const CLI::CallForVersion& e) {
        ParsedOptions parsed;
        parsed.exitCode = app.exit(e);
        return parsed;
    } catch (const CLI::ParseError& e) {
        return UsageError(e.what());
    }

    // When neither option was given, targetKind keeps its Ratio default.
    if (declared.percent->count() > 0)
        options.targetKind = TargetKind::Percent;
    else if (declared.target->count() > 0)
        options.targetKind = TargetKind::Triangles;
    const std::map<std::string, int> borderTypes{{"free", 1}, {"keep", 2}, {"lock", 4}};
    // at cannot throw here, because IsMember limits --border to these three keys and the default
    // is "keep".
    options.qslimType = borderTypes.at(options.border);
    // std::stoll is safe here, because BlocksSetting let through only "auto", "off" or digits
    // within 1 to INT_MAX.
    options.blocks = options.blocksText == "auto"  ? -1
                     : options.blocksText == "off" ? 0
                                                   : std::stoll(options.blocksText);
    const bool htmlGiven = declared.html->count() > 0;
    // --error-samples and --html both need the measurement, so either one turns --error on.
    if (declared.errorSamples->count() > 0 || htmlGiven)
        options.error = true;
    // Runs after the derived fields are set, because the check reads them along with whether
    // --html was given.
    const std::string problem = CombinationProblem(options, htmlGiven);
    if (!problem.empty())
        return UsageError(problem);

    ParsedOptions parsed;
    parsed.run = true;
    parsed.options = options;
    return parsed;
}
