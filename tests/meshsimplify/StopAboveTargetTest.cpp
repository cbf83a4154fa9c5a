// A run that cannot reach its target, because no contraction left keeps the surface valid, says
// so with the count it reached, in the summary, the JSON and the batch line; a run that reaches
// its target does not.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// The smallest triangulated torus: 7 vertices, 14 triangles, every vertex joined to every
// other. Any contraction would pinch it, so it cannot be reduced at all.
TestMesh SevenVertexTorus()
{
    TestMesh mesh;
    // acos(-1) is pi.
    const double pi = std::acos(-1.0);
    // Vertex i sits at angle a around the main circle and b = 3a around the tube, on a torus of
    // radii 2 and 1. For example, i = 1 gives a = 2π/7 and b = 6π/7.
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * pi * i / 7;
        const double b = 2 * pi * 3 * i / 7;
        mesh.positions.push_back({static_cast<float>((2 + std::cos(b)) * std::cos(a)),
                                  static_cast<float>((2 + std::cos(b)) * std::sin(a)),
                                  static_cast<float>(std::sin(b))});
    }
    for (int i = 0; i < 7; ++i) {
        // Two triangles per i, giving 14 in all. For i = 0 they are {0,1,3} and {0,3,2}.
        mesh.faces.push_back({i, (i + 1) % 7, (i + 3) % 7});
        mesh.faces.push_back({i, (i + 3) % 7, (i + 2) % 7});
        // Two -1 entries per loop keep faceMaterial one entry per face, with no material.
        mesh.faceMaterial.insert(mesh.faceMaterial.end(), 2, -1);
    }
    return mesh;
}

struct StopCase {
    const char* label;
    // A function rather than a mesh, so each case builds its mesh only when it runs.
    std::function<TestMesh()> mesh;
    std::vector<std::string> options;
    const char* stopReason;
    int reached;                         // output triangles; -1: not fixed here
    std::vector<std::string> noteParts;  // each in the summary's note; none when reached
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.label;
}

class StopAboveTargetTest : public ToolTest, public ::testing::WithParamInterface<StopCase> {};

// Each case runs the tool three times: with --json, with the plain summary, and as a batch. The
// JSON run supplies the numbers the other two are checked against.
TEST_P(StopAboveTargetTest, SaysWhereItStoppedAndWhy)
{
    const StopCase& c = GetParam();
    WriteObj(c.mesh(), Path("in.obj"));
    std::vector<std::string> args{"in.obj", "-o", "out.obj"};
    args.insert(args.end(), c.options.begin(), c.options.end());

    std::vector<std::string> jsonArgs = args;
    jsonArgs.push_back("--json");
    ToolRun json = Run(jsonArgs);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // reached and target come from the JSON so that cases with reached = -1 can still build the
    // exact expected texts.
    const int reached = std::stoi(JsonValue(json.out, "output_triangles"));
    const int target = std::stoi(JsonValue(json.out, "target"));
    // The triangle count reported in the JSON must match the triangles actually written.
    EXPECT_EQ(static_cast<int>(ReadWithAssimp(Path("out.obj")).triangles.size()), reached);
    // JsonValue returns the raw text after the colon, quotes included, so the expected value is
    // quoted.
    EXPECT_EQ(JsonValue(json.out, "stop_reason"), std::string("\"") + c.stopReason + "\"");
    if (c.reached >= 0) {
        EXPECT_EQ(reached, c.reached);
    }

    ToolRun summary = Run(args);
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    // The batch run writes into the batch folder instead of taking -o, so its line is checked
    // separately.
    std::vector<std::string> batchArgs{"in.obj", "--output-dir", "batch"};
    batchArgs.insert(batchArgs.end(), c.options.begin(), c.options.end());
    ToolRun batch = Run(batchArgs);
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    const std::string above = "stopped above the target of " + std::to_string(target);
    // Cases with no note parts must reach the target and mention no stop anywhere.
    if (c.noteParts.empty()) {
        EXPECT_LE(reached, target);
        EXPECT_EQ(summary.out.find("stopped at"), std::string::npos) << summary.out;
        EXPECT_EQ(batch.out.find("stopped above"), std::string::npos) << batch.out;
        EXPECT_EQ(json.out.find("stop_note"), std::string::npos) << json.out;
        return;
    }
    EXPECT_GT(reached, target);
    // For the cube, target 0 and reached 4 give "stopped at 4 triangles, above the target of 0".
    const std::string stoppedAt = "stopped at " + std::to_string(reached) +
                                  " triangles, above the target of " + std::to_string(target);
    // In the summary the sentence follows the "note" label and its four spaces.
    EXPECT_NE(summary.out.find("note    " + stoppedAt), std::string::npos) << summary.out;
    EXPECT_NE(batch.out.find(std::to_string(reached) + " triangles"), std::string::npos);
    EXPECT_NE(batch.out.find("(" + above + ")"), std::string::npos) << batch.out;
    EXPECT_NE(json.out.find("\"stop_note\": \"" + stoppedAt), std::string::npos) << json.out;
    for (const std::string& part : c.noteParts)
        EXPECT_NE(summary.out.find(part), std::string::npos)
            << "missing '" << part << "' in " << summary.out;
    // A stop above the target must not be reported as an interrupt.
    EXPECT_EQ(summary.out.find("interrupted"), std::string::npos) << summary.out;
}

std::vector<StopCase> Cases()
{
    // An 8 x 8 grid of quads with an open border. Its final count depends on the contractions
    // made, so its cases leave reached at -1.
    const auto grid = [] { return WavyGrid(8, false); };
    return {
        {"torus_not_reduced_at_all",
         SevenVertexTorus,
         {"--ratio", "0.5"},
         "no_valid_contraction",
         14,
         {"(not reduced at all)", "each would change its topology"}},
        {"closed_cube_to_nothing",
         Cube,
         {"--target", "0"},
         "no_valid_contraction",
         4,
         {"each would change its topology"}},
        {"locked_border_to_nothing",
         grid,
         {"--target", "0", "--border", "lock"},
         "no_valid_contraction",
         -1,
         {"or move its locked border", "--border keep or free"}},
        {"target_reached", grid, {"--target", "40"}, "target_reached", -1, {}},
    };
}

// Test names are the labels, as in the other suites.
INSTANTIATE_TEST_SUITE_P(Cases, StopAboveTargetTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StopCase>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
}  // namespace tooltest
