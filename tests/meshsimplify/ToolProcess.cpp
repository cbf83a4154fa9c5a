/*
 * Launches the meshsimplify executable as a forked child with stdin read from /dev/null and stdout
 * and stderr redirected into files, then collects its exit status and output. RunTool chains
 * StartTool, WaitTool and ReadFile through two hidden files in the working folder and deletes them
 * afterwards. StartTool and WaitTool can also be used apart, with WaitForText polling a redirected
 * output file while the child is still running.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace tooltest {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Rereads the whole file every 20 ms, so text written in several pieces is found once it is
    // complete; returns false once the deadline passes without a match.
    while (std::chrono::steady_clock::now() < until) {
        if (ReadFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

pid_t StartTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::string& outFile, const std::string& errFile)
{
    std::vector<std::string> argv{MESHSIMPLIFY_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers point into argv's own strings, so argv must stay alive and unchanged until
    // execv; the trailing null ends the list as execv requires.
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        // A child that cannot open its files or enter cwd exits with 127, the same code as a
        // failed execv, so WaitTool reports 127 for either case.
        if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    return pid;
}

int WaitTool(pid_t pid)
{
    int status = 0;
    // A failed wait or a status that is neither an exit nor a signal gives -1, the same value as
    // ToolRun's default.
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd)
{
    const std::string outFile = cwd + "/.tool-stdout";
    const std::string errFile = cwd + "/.tool-stderr";
    ToolRun run;
    run.exitCode = WaitTool(StartTool(args, cwd, outFile, errFile));
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    unlink(outFile.c_str());
    unlink(errFile.c_str());
    return run;
}

}  // namespace tooltest
