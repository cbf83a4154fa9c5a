#include "Interrupt.h"

#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int)
{
    // Only async-signal-safe operations here: a lock-free exchange, write and _exit.
    if (requested.exchange(true)) {
        static const char message[] = "\nmeshsimplify: interrupted again; stopping without writing\n";
        ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        _exit(kInterruptedExitCode);
    }
}

}  // namespace

void InstallInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>& InterruptRequested()
{
    return requested;
}
