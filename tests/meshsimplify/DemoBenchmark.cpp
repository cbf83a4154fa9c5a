// A timed run of the program on its demo mesh (default settings: half of 200,000 triangles).
// Reports wall time and peak memory as test properties and on stdout; asserts only that the
// run succeeds, never a speed.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

TEST_F(ToolTest, DemoTimedRun)
{
    const auto start = std::chrono::steady_clock::now();
    ToolRun run = Run({"--json", "-o", "demo.obj"});
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "status"), "1");
    EXPECT_EQ(JsonValue(run.out, "target"), "100000");

    const double peakMiB = static_cast<double>(children.ru_maxrss) / 1024.0;
    std::printf("demo run: wall %.2f s, peak memory %.0f MiB, phases load %s s, simplify %s s, "
                "write %s s\n",
                wall, peakMiB, JsonValue(run.out, "load").c_str(),
                JsonValue(run.out, "simplify").c_str(), JsonValue(run.out, "write").c_str());
    RecordProperty("wall_seconds", std::to_string(wall));
    RecordProperty("peak_memory_mib", std::to_string(peakMiB));
}

}  // namespace
}  // namespace tooltest
