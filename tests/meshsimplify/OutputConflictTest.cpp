// Careless commands: a file the run would write (an output, its companion .mtl or .bin, a page)
// that names an input or another file of the run is refused before any work, as a usage error
// (exit 2), and every file stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

struct Conflict {
    const char* label;
    std::vector<std::string> args;          // run in a folder holding in.obj and b.obj
    // Run in the test's folder, where in.obj, b.obj, sub/in.obj and out/in.obj.html already exist,
    // so every input these commands name is real.
    std::vector<std::string> messageParts;  // each must appear in the single error line
    std::vector<std::string> neverWritten;  // files that must not appear
};

// Lets gtest print a failing case by its label alone instead of dumping the struct's bytes.
void PrintTo(const Conflict& c, std::ostream* out)
{
    *out << c.label;
}

std::vector<Conflict> Conflicts()
{
    // The "sub/../out.obj" case checks that the output path is resolved before comparing, so its
    // companion is found to be out.mtl. The demo case has no input; the page collides with the
    // demo's own output name. The batch-output case lists nothing under neverWritten because
    // sub/in.obj already exists; the content comparison below catches an overwrite instead.
    return {
        {"page_names_the_input",
         {"in.obj", "-o", "out.obj", "--html", "in.obj"},
         {"in.obj: the page would overwrite the input file in.obj"},
         {"out.obj"}},
        {"page_names_the_output",
         {"in.obj", "-o", "out.obj", "--html", "out.obj"},
         {"out.obj: the page would overwrite the output out.obj"},
         {"out.obj"}},
        {"page_names_the_gltf_buffer",
         {"in.obj", "-o", "out.gltf", "--html", "out.bin"},
         {"out.bin: the page would overwrite the output's companion file out.bin"},
         {"out.gltf", "out.bin"}},
        {"page_names_the_obj_materials",
         {"in.obj", "-o", "sub/../out.obj", "--html", "out.mtl"},
         {"out.mtl: the page would overwrite the output's companion file"},
         {"out.obj", "out.mtl"}},
        {"page_names_the_demo_output",
         {"--html", "meshsimplify-demo-keep.obj"},
         {"the page would overwrite the output meshsimplify-demo-keep.obj"},
         {"meshsimplify-demo-keep.obj"}},
        {"batch_page_folder_is_a_page",
         {"in.obj", "b.obj", "--output-dir", "out", "--html", "pages.html"},
         {"pages.html: in a batch (--output-dir), --html names a folder"},
         {"out/in.obj", "pages.html"}},
        {"batch_output_names_another_input",
         {"in.obj", "sub/in.obj", "--output-dir", "sub"},
         {"sub/in.obj: the output would overwrite the input file sub/in.obj"},
         {}},
        {"batch_page_names_an_input",
         {"in.obj", "out/in.obj.html", "--output-dir", "out", "--html", "out"},
         {"out/in.obj.html: the page would overwrite"},
         {"out/in.obj"}},
    };
}

class OutputConflictTest : public ToolTest, public ::testing::WithParamInterface<Conflict> {};

TEST_P(OutputConflictTest, RefusedBeforeAnyWorkAsAUsageError)
{
    const Conflict& c = GetParam();
    // Cases naming --html are skipped when the page writer is unavailable, since the error could
    // not come from it.
    if (std::count(c.args.begin(), c.args.end(), "--html") > 0 && !HtmlReportAvailable())
        GTEST_SKIP() << HtmlReportUnavailableReason();
    // The grids differ in size, so in.obj and b.obj differ. This makes sub/in.obj, a copy of
    // b.obj, distinguishable from any output made from in.obj.
    WriteObj(WavyGrid(4, false), Path("in.obj"));
    WriteObj(WavyGrid(5, false), Path("b.obj"));
    // Folders for the batch cases: sub as an output folder holding an input, and out holding an
    // input named like a page.
    std::filesystem::create_directory(Path("sub"));
    std::filesystem::create_directory(Path("out"));
    // An input the batch case names (its extension matters only to the reader).
    std::filesystem::copy_file(Path("in.obj"), Path("out/in.obj.html"));
    std::filesystem::copy_file(Path("b.obj"), Path("sub/in.obj"));
    // Both inputs are read before the run so an overwrite shows up as changed contents.
    const std::string otherInputBefore = ReadFile(Path("sub/in.obj"));
    const std::string inputBefore = ReadFile(Path("in.obj"));

    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // rfind with position 0 matches only at the start, so this checks that the error line begins
    // with the prefix.
    EXPECT_EQ(run.err.rfind("meshsimplify: error: ", 0), 0u) << run.err;
    // Exactly one newline: the refusal is the only thing printed to stderr.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const std::string& part : c.messageParts)
        EXPECT_NE(run.err.find(part), std::string::npos)
            << "missing '" << part << "' in: " << run.err;
    for (const std::string& name : c.neverWritten)
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(ReadFile(Path("in.obj")), inputBefore);
    EXPECT_EQ(ReadFile(Path("sub/in.obj")), otherInputBefore);
    // No staging folder remains, so the refusal came before any writing began.
    EXPECT_TRUE(LeftoverStaging().empty());
}

// Test names come from the labels, which therefore must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, OutputConflictTest, ::testing::ValuesIn(Conflicts()),
                         [](const ::testing::TestParamInfo<Conflict>& param) {
                             return std::string(param.param.label);
                         });

TEST_F(ToolTest, SimplifyingInPlaceStaysAllowed)
{
    WriteObj(WavyGrid(4, false), Path("in.obj"));
    // Naming the input as its own output is not one of the refused conflicts.
    ToolRun run = Run({"in.obj", "-o", "in.obj", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "ok"), "true") << run.out;
}

}  // namespace
}  // namespace tooltest
