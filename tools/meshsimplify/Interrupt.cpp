#include "Interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StagedOutput.h"

namespace {

std::atomic<bool> requested{false};

// Never destroyed: the signal thread may use them while the process exits.
std::mutex& ActionMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::function<void()>& FirstInterruptAction()
{
    static auto* action = new std::function<void()>;
    return *action;
}

void Say(const char* text)
{
    // Straight to the descriptor: stderr's stream may be held by a thread drawing the bar.
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// "stopping without writing", or what was written before and stays.
std::string StoppingText(const std::vector<std::string>& written)
{
    if (written.empty())
        return "stopping without writing";
    if (written.size() == 1)
        return "stopping without writing more; " + written.front() +
               " was written whole before and stays";
    return "stopping without writing more; the " + std::to_string(written.size()) +
           " files written whole before stay";
}

[[noreturn]] void EndNow(int exitCode, const char* what)
{
    const std::vector<std::string> written = StagedOutput::RemoveAllAndHold();
    const std::string message =
        "\nmeshsimplify: " + std::string(what) + "; " + StoppingText(written) + "\n";
    Say(message.c_str());
    _exit(exitCode);
}

void TakeSignals(sigset_t signals)
{
    for (;;) {
        int number = 0;
        if (sigwait(&signals, &number) != 0)
            continue;
        switch (number) {
        case SIGINT:
            if (requested.exchange(true))
                EndNow(kInterruptedExitCode, "interrupted again");
            {
                std::lock_guard<std::mutex> lock(ActionMutex());
                if (FirstInterruptAction())
                    FirstInterruptAction()();
            }
            break;
        case SIGTERM:
            EndNow(kTerminatedExitCode, "terminated (SIGTERM)");
        case SIGHUP:
            EndNow(kHangUpExitCode, "hang-up (SIGHUP)");
        default:
            break;
        }
    }
}

}  // namespace

void InstallInterruptHandler()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        // A blocked signal stays pending even when ignored, and sigwait would take it: leave
        // the ones the parent ignores (nohup, background jobs) unblocked and ignored.
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&signals, number);
    }
    if (sigisemptyset(&signals))
        return;  // nothing to wait for
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Detached: it lives until the process ends, and never touches state that exit destroys.
    std::thread(TakeSignals, signals).detach();
}

void SetFirstInterruptAction(std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(ActionMutex());
    FirstInterruptAction() = std::move(action);
}

const std::atomic<bool>& InterruptRequested()
{
    return requested;
}
