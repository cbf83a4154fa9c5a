// The JSON summary is valid JSON whatever the file names hold: checked on the escaping itself
// and, end to end, with an independent JSON reader (Python's json module).

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "JsonText.h"
#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

// text is the input bytes. json is JsonString's full expected result, quotes included.
struct EscapeCase {
    const char* label;
    std::string text;
    std::string json;
};

class JsonStringTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonStringTest, Escapes)
{
    EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringTest,
    ::testing::Values(
        EscapeCase{"plain", "mesh.obj", "\"mesh.obj\""},
        EscapeCase{"quote_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        EscapeCase{"controls", std::string("a\nb\tc\x01", 6) + std::string(1, '\0'),
                   "\"a\\nb\\tc\\u0001\\u0000\""},
        EscapeCase{"utf8_kept",
                   "m\xC3\xBC"
                   "de \xE2\x82\xAC \xF0\x9F\x98\x80",
                   "\"m\xC3\xBC"
                   "de \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        EscapeCase{"latin1_bytes", "gr\xE9\xFF.obj", "\"gr\\u00e9\\u00ff.obj\""},
        EscapeCase{"lone_continuation", "\x80x", "\"\\u0080x\""},
        EscapeCase{"truncated_sequence", "a\xE2\x82", "\"a\\u00e2\\u0082\""},
        EscapeCase{"overlong_slash", "\xC0\xAF", "\"\\u00c0\\u00af\""},
        EscapeCase{"overlong_three_bytes", "\xE0\x80\xAF", "\"\\u00e0\\u0080\\u00af\""},
        EscapeCase{"surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
        EscapeCase{"above_unicode", "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
        EscapeCase{"last_code_point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""}),
    [](const ::testing::TestParamInfo<EscapeCase>& param) {
        return std::string(param.param.label);
    });

// The names Python reads from the JSON document in file (ascii() of "input" and "output" of each
// job, one per line), or the reader's error.
std::string ReadWithPython(const std::string& file)
{
    // json.loads fails on invalid JSON, and strict decode fails on bytes that are not UTF-8.
    // d.get('files', [d]) reads a batch document's array, or a single document as one job. ascii()
    // prints each non-ASCII character as a backslash escape, so the expected strings stay plain
    // ASCII.
    const std::string script = "import json, sys\n"
                               "d = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'))\n"
                               "for job in d.get('files', [d]):\n"
                               "    print(ascii(job['input']), ascii(job['output']))\n";
    // The script travels in an environment variable, so it needs no shell quoting. The file name
    // is single-quoted, and 2>&1 sends Python's error text back in place of the names.
    const std::string command = "/usr/bin/python3 -c \"$MS_SCRIPT\" '" + file + "' 2>&1";
    // The variable is set before popen so the shell started by popen inherits it.
    setenv("MS_SCRIPT", script.c_str(), 1);
    std::string out;
    // If popen fails, the result is empty and the caller's comparison fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST_F(ToolTest, JsonWithNamesThatAreNotUtf8IsValid)
{
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "the test reads JSON with python3";
    const std::string latin1 = "gr\xE9-\xFF.obj";  // not UTF-8
    const std::string utf8 = "m\xC3\xBC"
                             "de.obj";
    WriteObj(WavyGrid(2, false), Path(latin1));
    WriteObj(WavyGrid(2, false), Path(utf8));

    ToolRun single = Run({latin1, "-o", "out-" + latin1, "--json"});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    std::ofstream(Path("single.json"), std::ios::binary) << single.out;
    EXPECT_EQ(ReadWithPython(Path("single.json")), "'gr\\xe9-\\xff.obj' 'out-gr\\xe9-\\xff.obj'\n");

    // In batch mode each input becomes one job, written under small with its own name.
    ToolRun batch = Run({latin1, utf8, "--output-dir", "small", "--json"});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    std::ofstream(Path("batch.json"), std::ios::binary) << batch.out;
    EXPECT_EQ(ReadWithPython(Path("batch.json")), "'gr\\xe9-\\xff.obj' 'small/gr\\xe9-\\xff.obj'\n"
                                                  "'m\\xfcde.obj' 'small/m\\xfcde.obj'\n");

    // A failure message names the file too.
    ToolRun failed = Run({"missing-\xE9.obj", "-o", "out.obj", "--json"});
    // Even a failed run writes a JSON summary that names the file it could not read.
    EXPECT_EQ(failed.exitCode, 1);
    std::ofstream(Path("failed.json"), std::ios::binary) << failed.out;
    EXPECT_EQ(ReadWithPython(Path("failed.json")), "'missing-\\xe9.obj' 'out.obj'\n");
}

}  // namespace
}  // namespace tooltest
