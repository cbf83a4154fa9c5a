// Simplifies a fixed set of generated surfaces in every mode through the exported entry point
// of the library loaded at run time, checks each result, and writes all results in canonical
// byte form, so that the outputs of two platforms can be compared byte for byte.
//
//   crosscheck OUTPUT [LIBRARY] [--pinned FILE [--update]]
//
// LIBRARY defaults to the platform's file name of the simplifier library. With --pinned, each
// case's fingerprint is compared with the pinned one in FILE (a difference fails the run), or,
// with --update, FILE is rewritten with this run's fingerprints. Exit status 0 when every result
// passed its checks (and matched its pin), 1 when one did not, 2 on bad usage or a loader
// failure.

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CanonicalWriter.h"
#include "CrossCheckMeshes.h"
#include "LoadEntryPoint.h"
#include "PinnedResults.h"
#include "Polykern/G3Facet.h"
#include "Polykern/G3Surface.h"
#include "Polykern/G3Vertex.h"

namespace {

#if defined(_WIN32)
const char* const kDefaultLibrary = "MeshSimplifier.dll";
#else
const char* const kDefaultLibrary = "libMeshSimplifier.so";
#endif

constexpr int kModes[] = {1, 2, 4};
constexpr double kPercent = 30.0;

// Everything that must hold for a result, as readable failure texts (empty: all good).
std::vector<std::string> CheckResult(const crosscheck::CrossCheckMesh& mesh, int status,
                                     const G3Surface* result, int sourceTriangles, int target)
{
    std::vector<std::string> failures;
    const int expectedStatus = mesh.hasDefects ? 2 : 1;
    if (status != expectedStatus)
        failures.push_back("status " + std::to_string(status) + ", expected " +
                           std::to_string(expectedStatus));
    if (!result) {
        failures.push_back("no result surface");
        return failures;
    }
    const GArrayCollection* vertices = result->GetVertexList();
    for (int i = 0; i < vertices->GetCount(); ++i) {
        const auto* vertex = dynamic_cast<const G3Vertex*>(vertices->get(i));
        if (!vertex)
            continue;
        const double* coo = vertex->GetCoo();
        if (!std::isfinite(coo[0]) || !std::isfinite(coo[1]) || !std::isfinite(coo[2]))
            failures.push_back("vertex " + std::to_string(i) + " is not finite");
    }
    const GArrayCollection* facets = result->GetFacetList();
    const int polygons = static_cast<int>(mesh.surface.facets.size());
    for (int i = 0; i < facets->GetCount(); ++i) {
        const auto* facet = dynamic_cast<const G3Facet*>(facets->get(i));
        if (!facet)
            continue;
        std::set<const G3Vertex*> corners;
        for (int k = 0; k < facet->GetVertexCount(); ++k) {
            const G3Vertex* vertex = facet->GetVertex(k);
            if (vertex && vertex->GetShell() == result)
                corners.insert(vertex);
        }
        if (facet->GetVertexCount() != 3 || corners.size() != 3)
            failures.push_back("facet " + std::to_string(i) +
                               " is not a triangle of three distinct vertices of the result");
        const int material = facet->GetExData().materialId;
        if (material < 0 || material >= polygons)
            failures.push_back("facet " + std::to_string(i) + " carries material " +
                               std::to_string(material) + ", not one of a source facet");
    }
    const int triangles = result->GetFacetCount();
    if (triangles >= sourceTriangles)
        failures.push_back("nothing was contracted");
    // Without a border no mode holds anything back, so the target must be reached.
    if (mesh.closed && !mesh.hasDefects && triangles > target)
        failures.push_back(std::to_string(triangles) + " triangles, target " +
                           std::to_string(target));
    return failures;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

struct Tally {
    int cases = 0;
    int failed = 0;
};

// Simplifies every mesh in every mode through the loaded entry point, records each result and
// its fingerprint, checks it and prints a line per case.
Tally RunCases(crosscheck::EntryPoint simplify, crosscheck::CanonicalWriter& writer,
               crosscheck::PinnedResults& results)
{
    Tally tally;
    for (const crosscheck::CrossCheckMesh& mesh : crosscheck::MakeCrossCheckMeshes()) {
        for (int mode : kModes) {
            std::unique_ptr<G3Surface> source = crosscheck::MakeHostSurface(mesh.surface);
            int status = -1;
            std::unique_ptr<G3Surface> result(simplify(source.get(), mode, &status, 0, kPercent, 1,
                                                       CHECK_LEVEL_TOPOLOGY, nullptr));
            // The entry point triangulated the source in place.
            const int sourceTriangles = source->GetFacetCount();
            const int target = static_cast<int>(sourceTriangles * 0.01 * kPercent);
            const std::size_t recordStart = writer.Bytes().size();
            writer.Record(mesh.name, mode, status, result.get());
            results.Add(mesh.name, mode,
                        crosscheck::Fingerprint(writer.Bytes().data() + recordStart,
                                                writer.Bytes().size() - recordStart));

            const std::vector<std::string> failures =
                CheckResult(mesh, status, result.get(), sourceTriangles, target);
            ++tally.cases;
            if (!failures.empty())
                ++tally.failed;
            std::printf("%-26s mode %d: status %d, %d -> %d triangles (target %d)%s\n",
                        mesh.name.c_str(), mode, status, sourceTriangles,
                        result ? result->GetFacetCount() : -1, target,
                        failures.empty() ? "" : "  FAILED");
            for (const std::string& failure : failures)
                std::printf("    %s\n", failure.c_str());
        }
    }
    return tally;
}

// Rewrites the pins (update) or compares the results with them: 0 when they match or were
// rewritten (or no pin file is given), 1 when a result differs, 2 when the file fails.
int HandlePins(const crosscheck::PinnedResults& results, const std::string& pinnedPath,
               bool updatePins)
{
    if (updatePins) {
        if (!results.Save(pinnedPath)) {
            std::fprintf(stderr, "cannot write %s\n", pinnedPath.c_str());
            return 2;
        }
        std::printf("crosscheck: pins rewritten in %s\n", pinnedPath.c_str());
        return 0;
    }
    if (pinnedPath.empty())
        return 0;
    crosscheck::PinnedResults pinned;
    std::string error;
    if (!pinned.Load(pinnedPath, error)) {
        std::fprintf(stderr, "crosscheck: %s\n", error.c_str());
        return 2;
    }
    const std::vector<std::string> differences = results.Compare(pinned);
    for (const std::string& difference : differences)
        std::printf("PINNED RESULT CHANGED: %s\n", difference.c_str());
    std::printf("crosscheck: %s\n", differences.empty() ? "every result matches its pin"
                                                        : "results differ from the pins");
    return differences.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::string pinnedPath;
    bool updatePins = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pinned" && i + 1 < argc)
            pinnedPath = argv[++i];
        else if (arg == "--update")
            updatePins = true;
        else
            positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2 || (updatePins && pinnedPath.empty())) {
        std::fprintf(stderr, "usage: %s OUTPUT [LIBRARY] [--pinned FILE [--update]]\n", argv[0]);
        return 2;
    }
    const std::string outputPath = positional[0];
    const std::string libraryPath = positional.size() == 2 ? positional[1] : kDefaultLibrary;

    try {
        const crosscheck::EntryPoint simplify = crosscheck::LoadEntryPoint(libraryPath);
        crosscheck::CanonicalWriter writer;
        crosscheck::PinnedResults results;
        const Tally tally = RunCases(simplify, writer, results);
        if (!WriteFile(outputPath, writer.Bytes())) {
            std::fprintf(stderr, "cannot write %s\n", outputPath.c_str());
            return 2;
        }
        std::printf("crosscheck: %d cases, %d failed; %zu bytes written to %s\n", tally.cases,
                    tally.failed, writer.Bytes().size(), outputPath.c_str());
        const int pins = HandlePins(results, pinnedPath, updatePins);
        if (pins == 2)
            return 2;
        return tally.failed == 0 && pins == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crosscheck: %s\n", e.what());
        return 2;
    }
}
