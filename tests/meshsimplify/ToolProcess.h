#pragma once
// Runs the meshsimplify binary (path from the build: MESHSIMPLIFY_EXE) as a child process with
// its output captured in files.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int exitCode = -1;  // 128 + signal number when killed by a signal
    std::string out;
    std::string err;
};

// Runs the program with args in folder cwd and waits for it.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd);

// Starts the program without waiting; stdout and stderr go to the given files.
pid_t StartTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::string& outFile, const std::string& errFile);
// Waits for a started program; its exit code as in ToolRun.
int WaitTool(pid_t pid);

std::string ReadFile(const std::string& path);

// Waits until the file contains text (a started program's output); false after timeout.
bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds timeout);

}  // namespace tooltest
