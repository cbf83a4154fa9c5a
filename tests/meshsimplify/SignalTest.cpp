// Signals: SIGTERM and SIGHUP end the program promptly even while the library is in a long call,
// a Ctrl-C before the first contraction writes nothing, and no signal at any moment of a run
// leaves a partial output or a staging folder behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HtmlReport.h"
#include "MeshFiles.h"
#include "ToolFixture.h"

namespace tooltest {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::set<std::string> FilesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

struct EndingSignal {
    const char* label;
    int signal;
    int exitCode;
    const char* message;
};

class EndingSignalTest : public ToolTest, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(EndingSignalTest, EndsPromptlyDuringTheLibrarysSetUpAndLeavesNothing)
{
    const EndingSignal& c = GetParam();
    const pid_t pid =
        StartTool({"--ratio", "0.001", "-o", "never.obj"}, dir_, Path("stdout"), Path("stderr"));
    ASSERT_GT(pid, 0);
    // The demo's set-up inside the entry point takes about half a second on a quiet machine: the
    // signal comes while the library is busy, in set-up or contraction; either way it must end.
    ASSERT_TRUE(WaitForText(Path("stderr"), "built-in demo mesh", std::chrono::seconds(120)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto sent = Clock::now();
    kill(pid, c.signal);
    const int exitCode = WaitTool(pid);
    const double seconds = SecondsSince(sent);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_LT(seconds, 5.0) << "the program did not end on " << c.label;
    RecordProperty("seconds_to_end", std::to_string(seconds));
    EXPECT_NE(ReadFile(Path("stderr")).find(c.message), std::string::npos)
        << ReadFile(Path("stderr"));
    EXPECT_FALSE(Exists("never.obj"));
    EXPECT_TRUE(LeftoverStaging().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(EndingSignal{"SIGTERM", SIGTERM, 143, "terminated"},
                                           EndingSignal{"SIGHUP", SIGHUP, 129, "hang-up"}),
                         [](const ::testing::TestParamInfo<EndingSignal>& param) {
                             return std::string(param.param.label);
                         });

TEST_F(ToolTest, HangUpIgnoredByTheParentStaysIgnored)
{
    // As under nohup: the program inherits SIGHUP ignored and must not take it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGHUP, &ignore, &previous);
    const pid_t pid =
        StartTool({"--ratio", "0.001", "-o", "never.obj"}, dir_, Path("stdout"), Path("stderr"));
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForText(Path("stderr"), "built-in demo mesh", std::chrono::seconds(120)));
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended on an ignored SIGHUP";
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitTool(pid), 143);
}

class InterruptEarlyTest : public ToolTest, public ::testing::WithParamInterface<int> {};

// Right after the demo mesh is built, and a little later, while the library sets up (on a fast
// machine possibly already contracting). Either way the run ends promptly, and writes nothing
// unless at least one triangle was removed.
TEST_P(InterruptEarlyTest, EndsPromptlyAndWritesNothingBeforeTheFirstContraction)
{
    const pid_t pid = StartTool({"--ratio", "0.001", "-o", "early.obj", "--json"}, dir_,
                                Path("stdout"), Path("stderr"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForText(Path("stderr"), "built-in demo mesh", std::chrono::seconds(120)));
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    const auto sent = Clock::now();
    kill(pid, SIGINT);
    EXPECT_EQ(WaitTool(pid), 130);
    const double seconds = SecondsSince(sent);
    EXPECT_LT(seconds, 5.0);
    RecordProperty("seconds_to_end", std::to_string(seconds));
    const std::string err = ReadFile(Path("stderr"));
    const std::string out = ReadFile(Path("stdout"));
    EXPECT_EQ(JsonValue(out, "interrupted"), "true") << out;
    EXPECT_TRUE(LeftoverStaging().empty());
    if (JsonValue(out, "ok") == "true") {
        EXPECT_LT(std::stoll(JsonValue(out, "output_triangles")), 200000) << out;
        EXPECT_TRUE(Exists("early.obj"));
    } else {
        EXPECT_NE(err.find("interrupted during set-up, before any triangle was removed; "
                           "nothing written"),
                  std::string::npos)
            << err;
        EXPECT_FALSE(Exists("early.obj"));
    }
}

INSTANTIATE_TEST_SUITE_P(MillisecondsAfterTheDemoIsBuilt, InterruptEarlyTest,
                         ::testing::Values(0, 300));

// When to send the first signal: delay after the start, or after the staging folder appeared
// (the writing has begun), which a fixed delay hits only by luck.
struct Moment {
    bool afterStaging;
    std::chrono::microseconds delay;

    std::string Describe() const
    {
        return std::to_string(delay.count() / 1000) + " ms after " +
               (afterStaging ? "the staging folder appeared" : "the start");
    }
};

// Moments over a reference run of runSeconds: spread over it, and in the first milliseconds of
// the write (which takes longer than that for the test's mesh).
std::vector<Moment> Moments(double runSeconds)
{
    std::vector<Moment> moments;
    auto add = [&](bool afterStaging, double seconds) {
        moments.push_back({afterStaging, std::chrono::microseconds(static_cast<long long>(
                                             std::max(0.0, seconds) * 1e6))});
    };
    for (int k = 0; k <= 3; ++k)
        add(false, runSeconds * k / 3);
    for (int k = 0; k < 4; ++k)
        add(true, 0.001 * k);
    return moments;
}

// A run long enough to be hit while reading, setting up and writing, short enough to repeat.
// Ratio 1 keeps every triangle: no contraction, so the run is the part a signal can hit badly.
class SignalAtAnyMomentTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteObj(WavyGrid(64, true), Path("in.obj"));
        inputs_ = FilesIn(dir_);
    }

    // Starts a run and sends the first signal at the moment, the second (if any) gap later;
    // returns the exit code. A run that ends before its moment is not signalled.
    int RunSignalled(const std::vector<std::string>& args, const Moment& moment, int first,
                     int second, std::chrono::milliseconds gap)
    {
        const pid_t pid = StartTool(args, dir_, Path("stdout"), Path("stderr"));
        EXPECT_GT(pid, 0);
        int status = 0;
        auto ended = [&] { return waitpid(pid, &status, WNOHANG) == pid; };
        auto exitCode = [&] {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        };
        if (moment.afterStaging)
            while (LeftoverStaging().empty()) {
                if (ended())
                    return exitCode();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        std::this_thread::sleep_for(moment.delay);
        kill(pid, first);
        if (second != 0) {
            std::this_thread::sleep_for(gap);
            kill(pid, second);
        }
        return WaitTool(pid);
    }

    // The files the program may leave: none of its own but complete outputs. (Its stdout and
    // stderr files are missing when the signal came before it was started.)
    void ExpectOnly(const std::set<std::string>& outputs, const std::string& when)
    {
        std::set<std::string> expected = inputs_;
        expected.insert(outputs.begin(), outputs.end());
        std::set<std::string> found = FilesIn(dir_);
        found.erase("stdout");
        found.erase("stderr");
        EXPECT_EQ(found, expected) << when;
        EXPECT_TRUE(LeftoverStaging().empty()) << when;
    }

    void RemoveOutputs(const std::set<std::string>& outputs)
    {
        for (const std::string& name : outputs)
            std::filesystem::remove(Path(name));
    }

    std::set<std::string> inputs_;
};

TEST_F(SignalAtAnyMomentTest, TerminateLeavesTheWholeOutputOrNothing)
{
    // The reference, written in a folder of its own (an OBJ names its .mtl).
    std::filesystem::create_directory(Path("reference"));
    const auto start = Clock::now();
    ToolRun reference = Run({"in.obj", "-o", "reference/out.obj", "--ratio", "1"});
    const double runSeconds = SecondsSince(start);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    RecordProperty("run_seconds", std::to_string(runSeconds));
    const std::string referenceObj = ReadFile(Path("reference/out.obj"));
    const std::string referenceMtl = ReadFile(Path("reference/out.mtl"));
    std::filesystem::remove_all(Path("reference"));

    int terminated = 0;
    for (const Moment& moment : Moments(runSeconds)) {
        const int exitCode =
            RunSignalled({"in.obj", "-o", "out.obj", "--ratio", "1"}, moment, SIGTERM, 0, {});
        const std::string when = "SIGTERM " + moment.Describe();
        ASSERT_TRUE(exitCode == 143 || exitCode == 0) << when << ": exit " << exitCode;
        terminated += exitCode == 143 ? 1 : 0;
        if (Exists("out.obj") || Exists("out.mtl") || exitCode == 0) {
            // Ended after its last rename, or while the renames were under way: complete.
            ExpectOnly({"out.obj", "out.mtl"}, when);
            EXPECT_TRUE(ReadFile(Path("out.obj")) == referenceObj) << when;
            EXPECT_TRUE(ReadFile(Path("out.mtl")) == referenceMtl) << when;
        } else {
            ExpectOnly({}, when);
        }
        RemoveOutputs({"out.obj", "out.mtl"});
    }
    EXPECT_GT(terminated, 0);
    RecordProperty("terminated_runs", terminated);
}

TEST_F(SignalAtAnyMomentTest, SecondInterruptLeavesACompletePartialResultOrNothing)
{
    std::filesystem::create_directory(Path("reference"));
    const auto start = Clock::now();
    ToolRun reference = Run({"in.obj", "-o", "reference/out.obj", "--ratio", "1"});
    const double runSeconds = SecondsSince(start);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    RecordProperty("run_seconds", std::to_string(runSeconds));
    std::filesystem::remove_all(Path("reference"));

    int stopped = 0;
    int stoppedWhileWriting = 0;
    for (const Moment& moment : Moments(runSeconds)) {
        // The second Ctrl-C soon after the first, or while the result is written (a gap, as two
        // signals pending at once count as one).
        const auto gap = std::chrono::milliseconds(moment.afterStaging ? 1 : 15);
        const int exitCode =
            RunSignalled({"in.obj", "-o", "out.obj", "--ratio", "1"}, moment, SIGINT, SIGINT, gap);
        const std::string when = "two SIGINTs, the first " + moment.Describe();
        ASSERT_TRUE(exitCode == 130 || exitCode == 0) << when << ": exit " << exitCode;
        stopped += exitCode == 130 ? 1 : 0;
        if (moment.afterStaging && exitCode == 130) {
            // While writing, only the second Ctrl-C can have ended the run.
            EXPECT_NE(ReadFile(Path("stderr")).find("interrupted again; stopping without writing"),
                      std::string::npos)
                << when;
            ++stoppedWhileWriting;
        }
        if (Exists("out.obj") || Exists("out.mtl")) {
            // Each file is renamed into place whole; both are there, and the mesh reads.
            ExpectOnly({"out.obj", "out.mtl"}, when);
            EXPECT_FALSE(ReadWithAssimp(Path("out.obj")).triangles.empty()) << when;
        } else {
            EXPECT_NE(exitCode, 0) << when;
            ExpectOnly({}, when);
        }
        RemoveOutputs({"out.obj", "out.mtl"});
    }
    EXPECT_GT(stopped, 0);
    // How many second Ctrl-Cs landed while writing depends on the machine's load (on a busy CI
    // machine possibly none): recorded, not required. What was left behind is checked above
    // for every run.
    RecordProperty("stopped_runs", stopped);
    RecordProperty("stopped_while_writing", stoppedWhileWriting);
}

// A signal while --error measures (and --html waits for the figures), after the output was
// written: the measurement stops within a moment, the output stays whole, no page is written,
// and the messages say so.
struct MeasuringSignal {
    const char* label;
    int signal;
    int exitCode;
    bool page;
    const char* message;
};

void PrintTo(const MeasuringSignal& c, std::ostream* out)
{
    *out << c.label;
}

class SignalWhileMeasuringTest : public ToolTest,
                                 public ::testing::WithParamInterface<MeasuringSignal> {};

TEST_P(SignalWhileMeasuringTest, StopsPromptlyAndSaysWhatWasWritten)
{
    const MeasuringSignal& c = GetParam();
    if (c.page && !HtmlReportAvailable())
        GTEST_SKIP() << HtmlReportUnavailableReason();
    WriteObj(WavyGrid(16, false), Path("in.obj"));
    // A billion samples per direction: minutes of measuring, so the signal finds it busy.
    std::vector<std::string> args{"in.obj",          "-o",        "out.obj", "--json",
                                  "--error-samples", "1000000000"};
    if (c.page)
        args.insert(args.end(), {"--html", "page.html"});
    const pid_t pid = StartTool(args, dir_, Path("stdout"), Path("stderr"));
    ASSERT_GT(pid, 0);
    const auto start = Clock::now();
    while (!Exists("out.obj") && SecondsSince(start) < 120.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Exists("out.obj")) << ReadFile(Path("stderr"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto sent = Clock::now();
    kill(pid, c.signal);
    const int exitCode = WaitTool(pid);
    const double seconds = SecondsSince(sent);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_LT(seconds, 5.0) << "the measurement did not stop on " << c.label;
    RecordProperty("seconds_to_end", std::to_string(seconds));
    const std::string err = ReadFile(Path("stderr"));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("stopping without writing\n"), std::string::npos) << err;
    EXPECT_FALSE(ReadWithAssimp(Path("out.obj")).triangles.empty());
    EXPECT_FALSE(Exists("page.html"));
    EXPECT_TRUE(LeftoverStaging().empty());
    if (c.signal == SIGINT) {
        const std::string out = ReadFile(Path("stdout"));
        EXPECT_EQ(JsonValue(out, "ok"), "true") << out;
        EXPECT_EQ(JsonValue(out, "interrupted"), "true") << out;
        EXPECT_EQ(JsonValue(out, "stop_reason"), "\"target_reached\"") << out;
        EXPECT_NE(out.find("interrupted while measuring"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalWhileMeasuringTest,
    ::testing::Values(
        MeasuringSignal{"interrupt", SIGINT, 130, false,
                        "interrupted while measuring the error; the simplified result was "
                        "written whole to out.obj before; no page written"},
        MeasuringSignal{"interrupt_with_page", SIGINT, 130, true,
                        "written whole to out.obj before; no page written"},
        MeasuringSignal{"terminate", SIGTERM, 143, false,
                        "terminated (SIGTERM); stopping without writing more; out.obj was "
                        "written whole before and stays"},
        MeasuringSignal{"hang_up_with_page", SIGHUP, 129, true,
                        "hang-up (SIGHUP); stopping without writing more; out.obj was written "
                        "whole before and stays"}),
    [](const ::testing::TestParamInfo<MeasuringSignal>& param) {
        return std::string(param.param.label);
    });

}  // namespace
}  // namespace tooltest
