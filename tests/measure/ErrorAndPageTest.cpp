// --error and --html end to end: the figures the program prints and writes, the page it
// writes, and the combinations it refuses before any work.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "HtmlReport.h"
#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// The value of key inside the JSON object that follows "object" (first occurrence).
std::string Nested(const std::string& json, const std::string& object, const std::string& key)
{
    // Looks for the quoted object name, then reads key from the text from that point on, so the
    // value returned is that of the first such key after the name; when the name does not appear
    // at all the result is an empty string.
    const auto at = json.find("\"" + object + "\"");
    return at == std::string::npos ? std::string() : JsonValue(json.substr(at), key);
}

// Turns a JSON figure into a double; an empty text fails the expectation and gives NaN, so the
// comparisons that follow fail too, instead of std::stod throwing std::invalid_argument and ending
// the test.
double Number(const std::string& text)
{
    EXPECT_FALSE(text.empty());
    return text.empty() ? NAN : std::stod(text);
}

// The JSON without its times, for comparing two runs.
std::string WithoutTimes(std::string json)
{
    // Each time, memory and per-step timing value is blanked so two runs can be compared byte for
    // byte: "seconds": 0.25, becomes "seconds": , and the rest of the text stays as it was.
    for (const char* key :
         {"\"seconds\": ", "\"page_seconds\": ", "\"peak_memory_mib\": ", "\"load\": ",
          "\"simplify\": ", "\"prepare\": ", "\"contract\": ", "\"build\": ", "\"write\": "}) {
        // Every occurrence of the key is handled; the search resumes one past the key just seen,
        // which stays correct after an erase because the key itself is kept.
        for (auto at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
            // The value ends at the next comma, closing brace or line end.
            const auto end = json.find_first_of(",}\n", at + std::string(key).size());
            // A key whose value opens an object names a group, not a time, and is left as it is.
            if (json[at + std::string(key).size()] != '{')
                json.erase(at + std::string(key).size(), end - at - std::string(key).size());
        }
    }
    return json;
}

// Every test starts with wavy.obj in its folder, a 16-by-16 wavy grid: 17 x 17 = 289 vertices and
// 512 triangles.
class ErrorTest : public ToolTest {
protected:
    void SetUp() override
    {
        // The base fixture's own set-up runs before the file is written.
        ToolTest::SetUp();
        WriteObj(WavyGrid(16, false), Path("wavy.obj"));
    }
};

TEST_F(ErrorTest, SummaryShowsTheFigures)
{
    // --error adds a summary block with the Hausdorff figure, each direction's maximum and the
    // sample count; no --html was given, so no page line appears.
    ToolRun run = Run({"wavy.obj", "-o", "out.obj", "--ratio", "0.25", "--error"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  error   Hausdorff "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("of the bounding-box diagonal"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("input to output: max "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("output to input: max "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("surface samples per direction"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("  page "), std::string::npos) << run.out;
}

TEST_F(ErrorTest, NoFiguresWithoutTheOption)
{
    // Without --error the JSON holds no "distance" object.
    ToolRun run = Run({"wavy.obj", "-o", "out.obj", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("\"distance\""), std::string::npos) << run.out;
}

// A mesh 1e-300 or 1e300 across is simplified and measured as at unit size: the target reached
// as there (a contraction removes one or two triangles), and figures relative to the diagonal
// within 5 % of unit size's (the scaled positions differ in their last digits, so the
// contractions may too).
TEST_F(ErrorTest, ExtremeScalesAreSimplifiedAndMeasuredAsAtUnitSize)
{
    const TestMesh grid = WavyGrid(16, false);
    // Writes the grid scaled by scale into scaled.obj, simplifies it to a quarter and returns its
    // Hausdorff distance relative to the diagonal.
    auto relativeFigures = [&](double scale) {
        {
            std::ofstream obj(Path("scaled.obj"));
            // 17 significant digits let every scaled double be read back exactly as written, so
            // the file differs from the unit grid only by the scaling.
            obj.precision(17);
            for (const Position& p : grid.positions)
                obj << "v " << p[0] * scale << ' ' << p[1] * scale << ' ' << p[2] * scale << "\n";
            for (const std::vector<int>& face : grid.faces) {
                obj << 'f';
                // OBJ corners count from 1, the grid's from 0.
                for (int v : face)
                    obj << ' ' << v + 1;
                obj << "\n";
            }
        }
        ToolRun run = Run({"scaled.obj", "-o", "out.obj", "--ratio", "0.25", "--error", "--json"});
        EXPECT_EQ(run.exitCode, 0) << scale << ": " << run.err;
        EXPECT_EQ(JsonValue(run.out, "status"), "1") << scale;
        const int target = std::stoi(JsonValue(run.out, "target"));
        const int triangles = std::stoi(JsonValue(run.out, "output_triangles"));
        // One contraction removes one or two triangles, so the result may land up to 2 below the
        // target but never above it.
        EXPECT_LE(triangles, target) << scale;
        EXPECT_GE(triangles, target - 2) << scale;
        return Number(Nested(run.out, "distance", "hausdorff_relative"));
    };
    // The unit-size run is the reference each scale is held to, within a factor of 1.05 either
    // way.
    const double unit = relativeFigures(1.0);
    ASSERT_GT(unit, 0.0);
    for (double scale : {1e-300, 1e-150, 1e-120, 1e-100, 1e-40, 1e40, 1e150, 1e300}) {
        const double hausdorff = relativeFigures(scale);
        EXPECT_LE(hausdorff, 1.05 * unit) << scale;
        EXPECT_GE(hausdorff, unit / 1.05) << scale;
    }
}

TEST_F(ErrorTest, JsonFiguresAreConsistent)
{
    ToolRun run = Run({"wavy.obj", "-o", "out.obj", "--ratio", "0.25", "--error", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& j = run.out;
    const double hausdorff = Number(Nested(j, "distance", "hausdorff"));
    const double forwardMax = Number(Nested(j, "input_to_output", "max"));
    const double backwardMax = Number(Nested(j, "output_to_input", "max"));
    EXPECT_GT(hausdorff, 0.0);
    // The Hausdorff distance is the larger of the two one-sided maxima, compared exactly rather
    // than within a tolerance.
    EXPECT_EQ(hausdorff, std::max(forwardMax, backwardMax));
    // The wave is 0.1 high on a unit square: the error is small but not nothing.
    EXPECT_LT(hausdorff, 0.05);

    // The diagonal of the input's bounding box, from the file's own positions.
    const TestMesh mesh = WavyGrid(16, false);
    // The bounding box is taken from the same positions that were written to wavy.obj.
    Position low = mesh.positions[0];
    Position high = low;
    for (const Position& p : mesh.positions)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    const double diagonal =
        std::sqrt(std::pow(high[0] - low[0], 2) + std::pow(high[1] - low[1], 2) +
                  std::pow(high[2] - low[2], 2));
    EXPECT_NEAR(Number(Nested(j, "distance", "diagonal")), diagonal, 1e-6);
    // Relative figures are the absolute ones divided by that diagonal.
    EXPECT_NEAR(Number(Nested(j, "distance", "hausdorff_relative")), hausdorff / diagonal, 1e-8);
    for (const char* side : {"input_to_output", "output_to_input"}) {
        const double max = Number(Nested(j, side, "max"));
        const double mean = Number(Nested(j, side, "mean"));
        const double rms = Number(Nested(j, side, "rms"));
        // For any set of distances the mean is at most the RMS, which is at most the maximum.
        EXPECT_LE(mean, rms) << side;
        EXPECT_LE(rms, max) << side;
        EXPECT_NEAR(Number(Nested(j, side, "max_relative")), max / diagonal, 1e-8) << side;
        EXPECT_EQ(Nested(j, side, "area_samples"), "100000")
            << side;  // the default for small meshes
    }
    // 289 is the 17 x 17 vertices of the grid, each measured once.
    EXPECT_EQ(Nested(j, "input_to_output", "vertex_samples"), "289");
    EXPECT_EQ(Nested(j, "distance", "samples_per_direction"), "100000");
}

TEST_F(ErrorTest, KeepingEveryTriangleMovesNothing)
{
    // At --ratio 1 every triangle stays, so both distances should be zero up to float rounding.
    ToolRun run = Run({"wavy.obj", "-o", "out.obj", "--ratio", "1", "--error", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(Number(Nested(run.out, "distance", "hausdorff")), 1e-6) << run.out;
    EXPECT_LT(Number(Nested(run.out, "input_to_output", "mean")), 1e-7) << run.out;
}

// A flat sheet simplified with its border locked stays the same square: nothing moves off it.
TEST_F(ErrorTest, AFlatSheetStaysOnItself)
{
    TestMesh sheet = WavyGrid(16, false);
    // Zeroing every height turns the wavy grid into a flat square.
    for (Position& p : sheet.positions)
        p[2] = 0.0f;
    WriteObj(sheet, Path("flat.obj"));
    ToolRun run = Run(
        {"flat.obj", "-o", "out.obj", "--ratio", "0.1", "--border", "lock", "--error", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 512 is 2 triangles for each of the 16 x 16 cells; below 128 shows the sheet was really
    // simplified.
    EXPECT_LT(std::stoi(JsonValue(run.out, "output_triangles")), 128) << run.out;  // of 512
    EXPECT_LT(Number(Nested(run.out, "distance", "hausdorff")), 1e-6) << run.out;
}

TEST_F(ErrorTest, TheSampleCountIsAnOptionAndTheFiguresRepeat)
{
    // --error-samples alone, without --error, is enough for the distance figures to appear.
    ToolRun first =
        Run({"wavy.obj", "-o", "a.obj", "--ratio", "0.3", "--error-samples", "5000", "--json"});
    // The same run on one thread; once WithoutTimes has blanked the timings, the two JSON texts
    // must match exactly, figures included.
    ToolRun second = Run({"wavy.obj", "-o", "a.obj", "--ratio", "0.3", "--error-samples", "5000",
                          "--json", "-j", "1"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Nested(first.out, "distance", "samples_per_direction"), "5000");
    EXPECT_EQ(Nested(first.out, "input_to_output", "area_samples"), "5000");
    EXPECT_EQ(WithoutTimes(first.out), WithoutTimes(second.out));
}

TEST_F(ErrorTest, BatchReportsEachFile)
{
    WritePly(WavyGrid(8, false), Path("b.ply"), true, false);
    // Two inputs into an output folder: each file gets its own Hausdorff line, two in all.
    ToolRun run = Run({"wavy.obj", "b.ply", "--output-dir", "out", "--error", "-j", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t lines = 0;
    // Counts occurrences; the search resumes one past each hit.
    for (auto at = run.out.find("  Hausdorff "); at != std::string::npos;
         at = run.out.find("  Hausdorff ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << run.out;

    ToolRun json = Run({"wavy.obj", "b.ply", "--output-dir", "out", "--error", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // In JSON each file likewise carries its own "distance" object.
    const auto first = json.out.find("\"distance\"");
    ASSERT_NE(first, std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"distance\"", first + 1), std::string::npos) << json.out;
}

TEST_F(ErrorTest, HtmlWritesOnePageAndImpliesError)
{
    // The page needs the HTML report support; without it the test is skipped with the reason that
    // support gives.
    if (!HtmlReportAvailable())
        GTEST_SKIP() << HtmlReportUnavailableReason();
    // --html without --error still prints the error block, and a page line naming the file.
    ToolRun run = Run({"wavy.obj", "-o", "out.obj", "--ratio", "0.25", "--html", "report.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  error   Hausdorff "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  page    report.html"), std::string::npos) << run.out;
    const std::string page = ReadFile(Path("report.html"));
    ASSERT_FALSE(page.empty());
    // rfind from position 0 checks that the page begins with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // Self-contained: no script, style or image is loaded from elsewhere.
    EXPECT_EQ(page.find("<script src"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    // The elements that hold the page's data, each looked for by its id attribute.
    for (const char* id : {"ms-report", "ms-input-positions", "ms-input-triangles",
                           "ms-output-positions", "ms-output-triangles", "ms-output-distance"})
        EXPECT_NE(page.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    // LeftoverStaging() must find nothing once the page is written.
    EXPECT_TRUE(LeftoverStaging().empty());
}

TEST_F(ErrorTest, HtmlInABatchWritesAPagePerFile)
{
    if (!HtmlReportAvailable())
        GTEST_SKIP() << HtmlReportUnavailableReason();
    WritePly(WavyGrid(8, false), Path("b.ply"), true, false);
    // In a batch --html names a folder; each page is named after its input with .html added.
    ToolRun run = Run({"wavy.obj", "b.ply", "--output-dir", "out", "--html", "pages", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Exists("pages/wavy.obj.html"));
    EXPECT_TRUE(Exists("pages/b.ply.html"));
    EXPECT_NE(run.out.find("\"page\": \"pages/wavy.obj.html\""), std::string::npos) << run.out;
}

// Not skipped without HTML support: the run is expected to end with the usage error either way.
TEST_F(ErrorTest, HtmlWithSeveralInputsNeedsAnOutputFolder)
{
    WriteObj(WavyGrid(4, false), Path("b.obj"));
    // Two inputs with a single page path and no --output-dir is a usage error, exit 2, naming both
    // options; report.html is not created.
    ToolRun run = Run({"wavy.obj", "b.obj", "--html", "report.html"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--output-dir"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--html"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("report.html"));
}

TEST_F(ErrorTest, HtmlInABatchIsAFolderNotAPage)
{
    if (!HtmlReportAvailable())
        GTEST_SKIP() << HtmlReportUnavailableReason();
    // A single input with --output-dir is still a batch, where --html must be a folder; naming a
    // page is refused and neither the output nor the page is written.
    ToolRun run = Run({"wavy.obj", "--output-dir", "out", "--html", "report.html"});
    EXPECT_EQ(run.exitCode, 2);  // options that cannot go together: a usage error
    EXPECT_NE(run.err.find("report.html: in a batch"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("out/wavy.obj"));
    EXPECT_FALSE(Exists("report.html"));
}

TEST_F(ErrorTest, AnUnwritablePageIsRefusedBeforeAnyWork)
{
    if (!HtmlReportAvailable())
        GTEST_SKIP() << HtmlReportUnavailableReason();
    // A page in a folder that does not exist is refused with exit 1 and one line of error, before
    // anything is simplified.
    ToolRun run = Run({"wavy.obj", "-o", "out.obj", "--html", "missing/report.html"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("missing/report.html: the page cannot be written"), std::string::npos)
        << run.err;
    // Exactly one line on stderr: the refusal alone.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(Exists("out.obj"));  // nothing was simplified

    // A folder whose name looks like a page is refused too.
    std::filesystem::create_directory(Path("folder.html"));
    run = Run({"wavy.obj", "-o", "out.obj", "--html", "folder.html"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("folder.html: the page is a folder"), std::string::npos) << run.err;

    // A page path equal to the -o output is a usage error, exit 2, and again out.obj is not
    // written.
    run = Run({"wavy.obj", "-o", "out.obj", "--html", "out.obj"});
    EXPECT_EQ(run.exitCode, 2);  // options that cannot go together: a usage error
    EXPECT_NE(run.err.find("would overwrite the output"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("out.obj"));
}

}  // namespace
}  // namespace tooltest
